// The scroll-back ring: every byte printed into the command pane, lines
// separated by LF, kept in 16 KB so earlier output can be paged back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace melotax {

inline constexpr std::size_t kScrollbackSize = 16384;

struct ScrollbackRingRecord {
  std::array<char, kScrollbackSize> bytes{};
  std::uint16_t oldest = 0;     // start of the oldest complete line kept
  std::uint16_t write = 0;      // where the next byte goes
  std::uint16_t lineStart = 0;  // start of the line being written (prompt and input)
  std::uint16_t view = 0;       // see anchor
  bool viewAtEnd = true;        // the view follows the end of the output
  std::uint16_t anchor = 0;     // 1: view is the line above the first row; 0: below the last ring row
  std::int32_t viewLine = 0;    // ring line on the pane's last ring row, from 1
  std::int32_t lineCount = 0;   // LF bytes in the ring
};
extern ScrollbackRingRecord ScrollbackRing;

// Empties the ring (at start-up).
void ResetScrollbackRing();
// Appends one console byte (BS takes one back); a byte beyond the screen's
// last column is not kept.
void ScrollbackPutc(char ch);
// Appends without the column check (lines the pane code adds itself).
void RingAppend(char ch);
// n >= 0: forward over n LF bytes, never past the current-line start;
// n < 0: back until |n| LF bytes were met, never past the oldest line, to
// the byte after the last LF met.
std::uint16_t RingMoveLines(int n, std::uint16_t position);

// Copying the bytes of one ring line instead of drawing them (0xFE and 0xFF
// left out, at most 1023 bytes).
struct RingCopyTarget {
  char* buffer = nullptr;
  std::uint16_t count = 0;
};
extern RingCopyTarget RingCopyBuffer;

// Draws the ring line at position into the row (or copies it when
// RingCopyBuffer is set); returns the position after its LF.
std::uint16_t DrawRingLine(int row, std::uint16_t position);

}  // namespace melotax
