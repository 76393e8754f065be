/*
 * Converts between places in the command pane, a source file or a disassembly range and scroll-box
 * positions in thousandths. The functions work on their arguments alone and hold no state.
 * Divisions round down, so a position turned back into a line need not give the line it came from.
 */
#include "kernel/screen/scroll_positions.h"

#include <algorithm>

namespace melotax {

namespace {
constexpr std::uint32_t kOneMegabyte = 0x100000;
constexpr std::uint32_t kEndMargin = 0x30;
}  // namespace

std::uint32_t CommandThumbPosition(std::int32_t viewLine, std::int32_t lineCount, int rows) {
  if (!((viewLine == lineCount || viewLine > rows - 1) && lineCount > rows)) return 0;
  // With 25 rows and 225 lines, viewLine 125 gives 100 * 1000 / 200 = 500, and viewLine 225 gives
  // 1000.
  const std::int64_t above = std::max<std::int64_t>(viewLine - rows, 0);
  return static_cast<std::uint32_t>(above * 1000 / (lineCount - rows));
}

std::int32_t CommandViewLineForThumb(std::uint32_t position, std::int32_t lineCount, int rows) {
  const std::int64_t line = static_cast<std::int64_t>(position) * std::max(lineCount, 0) / 1000;
  return static_cast<std::int32_t>(std::max<std::int64_t>(line, rows - 1));
}

std::uint32_t SourceThumbPosition(std::uint32_t firstLine, std::uint32_t fileLines, int rows) {
  const std::uint64_t shown = static_cast<std::uint64_t>(firstLine) + static_cast<std::uint32_t>(std::max(rows, 0));
  if (shown >= fileLines) return 1000;
  const std::uint64_t above = firstLine == 0 ? 0 : firstLine - 1;
  // The return above leaves only files longer than the pane, so the divisor is not 0.
  return static_cast<std::uint32_t>(above * 1000 / (fileLines - static_cast<std::uint32_t>(rows)));
}

std::uint32_t SourceLineForThumb(std::uint32_t position, std::uint32_t fileLines) {
  const auto line = static_cast<std::uint32_t>(static_cast<std::uint64_t>(position) * fileLines / 1000);
  return line == 0 ? 1 : line;
}

std::uint32_t DisasmThumbPosition(std::uint32_t address, std::uint32_t rangeStart, std::uint32_t rangeLength) {
  const std::uint32_t offset = address - rangeStart;
  if (rangeLength == 0) return 0;
  if (offset < kOneMegabyte) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(offset) * 1000 / rangeLength);
  const std::uint32_t perMille = std::max<std::uint32_t>(rangeLength / 1000, 1);
  // An address just below rangeStart wraps to a huge offset, which the cap holds at 1000.
  return std::min<std::uint32_t>(offset / perMille, 1000);
}

std::uint32_t DisasmAddressForThumb(std::uint32_t position, std::uint32_t rangeStart, std::uint32_t rangeLength,
                                    std::uint32_t rangeEnd) {
  const std::uint64_t offset = rangeLength >= kOneMegabyte ? static_cast<std::uint64_t>(rangeLength / 1000) * position
                                                           : static_cast<std::uint64_t>(position) * rangeLength / 1000;
  const std::uint32_t address = (rangeStart + static_cast<std::uint32_t>(offset)) & ~3u;
  // The sum is taken in 64 bits so that an address near the top of memory cannot wrap and pass the
  // test.
  if (static_cast<std::uint64_t>(address) + kEndMargin > rangeEnd) return rangeEnd - kEndMargin;
  return address;
}

}  // namespace melotax
