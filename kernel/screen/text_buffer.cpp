/*
 * Characters are packed into a caller's area as NUL-ended lines, with one file-wide cursor
 * carrying the position from BeginTextBuffer through each BufferPutc to EndTextBuffer.
 */
#include "kernel/screen/text_buffer.h"

#include "kernel/screen/console.h"

namespace melotax {

namespace {

constexpr int kTabWidth = 8;
// Room kept for a line's end and the empty string after the last line.
constexpr std::size_t kTerminatorRoom = 2;

struct TextBufferCursor {
  char* area = nullptr;
  std::size_t size = 0;
  std::size_t write = 0;
  std::uint16_t lines = 0;
  std::uint16_t column = 0;
} cursor;

void Store(char ch) {
  // With size 10, text stops after index 7, which leaves 8 for the line's end and 9 for the final
  // empty string.
  if (cursor.write + kTerminatorRoom >= cursor.size) return;
  cursor.area[cursor.write++] = ch;
  ++cursor.column;
}

}  // namespace

void BeginTextBuffer(char* area, std::size_t size) {
  cursor = {area, size, 0, 0, 0};
  ConsoleToTextBuffer = area != nullptr && size > kTerminatorRoom ? 1 : 0;
}

std::uint16_t EndTextBuffer() {
  if (ConsoleToTextBuffer) {
    BufferPutc('\n');
    cursor.area[cursor.write] = '\0';
  }
  ConsoleToTextBuffer = 0;
  return cursor.lines;
}

void BufferPutc(char ch) {
  if (cursor.area == nullptr) return;
  if (ch == '\n' || ch == '\r') {
    if (cursor.column == 0) return;
    cursor.area[cursor.write++] = '\0';
    ++cursor.lines;
    cursor.column = 0;
    return;
  }
  if (ch == '\t') {
    // Without room Store no longer advances the column, so the loop must also end on a full area.
    do Store(' ');
    while (cursor.column % kTabWidth != 0 && cursor.write + kTerminatorRoom < cursor.size);
    return;
  }
  Store(ch);
}

}  // namespace melotax
