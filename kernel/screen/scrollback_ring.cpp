/*
 * Printed bytes go into a fixed circular array, and an append that fills it discards the oldest
 * line. RingAppend keeps the line count, the start of the current line and the view line in step
 * with the bytes. The readers walk the same array: RingMoveLines finds where a line starts, and
 * DrawRingLine sends that line to the screen or to RingCopyBuffer.
 */
#include "kernel/screen/scrollback_ring.h"

#include <algorithm>

#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/text_screen.h"

namespace melotax {

ScrollbackRingRecord ScrollbackRing;
RingCopyTarget RingCopyBuffer;

namespace {

constexpr std::uint16_t kLast = static_cast<std::uint16_t>(kScrollbackSize - 1);
constexpr std::uint16_t kCopyMax = 1023;

std::uint16_t Next(std::uint16_t p) { return p == kLast ? 0 : p + 1; }
std::uint16_t Prev(std::uint16_t p) { return p == 0 ? kLast : p - 1; }

void DropOldestLine() {
  auto& ring = ScrollbackRing;
  std::uint16_t p = ring.oldest;
  for (std::size_t n = 0; n < kScrollbackSize; ++n) {
    const bool lf = ring.bytes[p] == '\n';
    p = Next(p);
    if (lf) break;
  }
  ring.oldest = p;
  --ring.lineCount;
  // The view line falls with the count, so it still names the same text once the lines are
  // numbered from a later start.
  --ring.viewLine;
}

}  // namespace

void ResetScrollbackRing() { ScrollbackRing = {}; }

void RingAppend(char ch) {
  auto& ring = ScrollbackRing;
  if (ch == '\b') {
    ring.write = Prev(ring.write);
    if (ring.bytes[ring.write] == '\n') --ring.lineCount;
    return;
  }
  ring.bytes[ring.write] = ch;
  ring.write = Next(ring.write);
  if (ch == '\n') {
    ++ring.lineCount;
    ring.viewAtEnd = true;
    ring.lineStart = ring.write;
    ring.viewLine = ring.lineCount;
  }
  // After an append, write meeting oldest means the ring is full. The drop comes before the thumb
  // update so that the counts are final by then.
  if (ring.write == ring.oldest) DropOldestLine();
  if (ch == '\n') UpdateCommandScrollThumb();
}

void ScrollbackPutc(char ch) {
  if (CursorColumn >= ScreenColumns) return;
  RingAppend(ch);
}

std::uint16_t RingMoveLines(int n, std::uint16_t position) {
  const auto& ring = ScrollbackRing;
  if (n >= 0) {
    while (n > 0 && position != ring.lineStart) {
      if (ring.bytes[position] == '\n') --n;
      position = Next(position);
    }
    return position;
  }
  // Going back from a line's start, the first LF met is the one just before it: -1 returns that
  // same start, and -2 the start of the preceding line.
  for (int left = -n; position != ring.oldest;) {
    position = Prev(position);
    if (ring.bytes[position] == '\n' && --left == 0) return Next(position);
  }
  return position;
}

std::uint16_t DrawRingLine(int row, std::uint16_t position) {
  const auto& ring = ScrollbackRing;
  if (RingCopyBuffer.buffer != nullptr) {
    for (; position != ring.write && ring.bytes[position] != '\n'; position = Next(position)) {
      const auto byte = static_cast<std::uint8_t>(ring.bytes[position]);
      if (byte == 0xFE || byte == 0xFF || RingCopyBuffer.count >= kCopyMax) continue;
      RingCopyBuffer.buffer[RingCopyBuffer.count++] = ring.bytes[position];
    }
    return position == ring.write ? position : Next(position);
  }
  const std::uint16_t savedColumn = CursorColumn, savedRow = CursorRow, savedLead = DbcsLeadPending;
  SetScreenCursor(0, row);
  // A lead byte still held from other output would take the first ring byte as its second half.
  DbcsLeadPending = 0;
  // CR and BS can move the cursor left again, so clearing starts at the furthest column reached.
  int widest = 0;
  for (; position != ring.write && ring.bytes[position] != '\n'; position = Next(position)) {
    ScreenPutc(ring.bytes[position]);
    widest = std::max<int>(widest, CursorColumn);
  }
  ClearToEndOfRow(widest, row);
  SetScreenCursor(savedColumn, savedRow);
  DbcsLeadPending = savedLead;
  TextAttr = AttrNormal;
  return position == ring.write ? position : Next(position);
}

}  // namespace melotax
