// Moving through the code pane while the code window has the keyboard:
// line and page moves in both views, the rows above the first disassembly
// row, the source cursor with its word moves and horizontal scroll, and the
// history of code-view positions.
#pragma once

#include <cstdint>
#include <functional>

namespace melotax {

// Code-pane halves of the pane movements; each returns whether the view or
// the cursor moved. toEnd: page to the top or the end of the file.
bool CodeLineUp();
bool CodeLineDown();
bool CodePageUp(bool toTop = false);
bool CodePageDown(bool toEnd = false);

// The scroll box dragged to a position 0-1000: source view goes to that
// part of the file, disassembly to that part of the memory-map range.
void CodeThumbDrag(std::uint32_t position);

// The address and drawing state of the row n rows above the first
// disassembly row; sets CodeViewAddress and returns the state.
std::uint8_t FindRowsBefore(int n);

// The source cursor (source view with the code window's focus).
bool CodeCursorLeft(bool toStart);
bool CodeCursorRight(bool toEnd);
void CodeCursorWordLeft();
void CodeCursorWordRight();
void MoveCodeCursorWord(int direction);  // 0 left, 1 right
void FitCodeCursor();
// Whether a key-replay file plays (word moves then pass brackets).
extern std::function<bool()> KeyReplayPlaying;

// The history of code-view positions (entry 0 newest).
inline constexpr int kViewHistoryEntries = 32;
inline constexpr std::uint16_t kHistoryDisassembly = 0xFFFE;
inline constexpr std::uint16_t kHistoryEmpty = 0xFFFF;
struct ViewHistoryEntry {
  std::uint16_t module = kHistoryEmpty;
  std::uint32_t first = 0;  // first row's address or line
  std::uint8_t kindAbove = 0;
  std::uint16_t pcBarRow = 0;
};
void ClearViewHistory();
void PushViewHistory();
// direction 0 older, 1 newer; 1 when the view moved.
int StepViewHistory(int direction);
int ViewHistoryIndex();
const ViewHistoryEntry& ViewHistoryAt(int index);

}  // namespace melotax
