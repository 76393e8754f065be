#include "ui/windows/inspect_layout.h"

#include <algorithm>

namespace melotax::ui {

namespace {
constexpr int kMaxColumns = 80;
constexpr std::uint32_t kMaxRows = 20;
}  // namespace

InspectRange ApplyIndexRange(const InspectRange& current, std::int32_t first, std::int32_t end, int rows) {
  InspectRange r;
  if (end != first) {
    r.lineBase = static_cast<std::uint32_t>(first);
    r.lineCount = static_cast<std::uint32_t>(end - first + 1);
    r.topLine = 0;
    return r;
  }
  const std::int64_t shownLast = static_cast<std::int64_t>(current.lineBase) + current.lineCount - 2;
  const std::int64_t newFirst = std::min<std::int64_t>(current.lineBase, first);
  const std::int64_t newLast = std::max<std::int64_t>(shownLast, static_cast<std::int64_t>(first) + rows - 2);
  r.lineBase = static_cast<std::uint32_t>(newFirst);
  r.lineCount = static_cast<std::uint32_t>(newLast - newFirst + 2);
  r.topLine = static_cast<std::uint32_t>(first - newFirst);
  return r;
}

InspectCells InspectOpeningCells(int clientWidth, int cellWidth, std::uint32_t lineCount) {
  InspectCells c;
  c.columns = std::min((clientWidth / std::max(cellWidth, 1)) * 2 / 3 + 1, kMaxColumns);
  c.rows = static_cast<int>(std::clamp<std::uint32_t>(lineCount, 1, kMaxRows));
  return c;
}

InspectPlace KeepInsideClient(int x, int y, int width, int height, int clientWidth, int clientHeight) {
  InspectPlace p{std::max(x, 0), std::max(y, 0)};
  if (p.x + width > clientWidth) p.x = std::max(clientWidth - width, 0);
  if (p.y + height > clientHeight) p.y = std::max(clientHeight - height, 0);
  return p;
}

}  // namespace melotax::ui
