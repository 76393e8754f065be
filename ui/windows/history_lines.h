#pragma once
// Where the trace-history window stands in the trace. A group of frames
// prints a number of lines that is known only once it is printed, so a
// table keeps each frame's line count, filled as the window moves, and the
// window's top is a frame (TopLine) and a line inside it (TopFrameLine).
// Portable, so that it is tested natively over injected frames; the window
// adds the painting.
#include <cstdint>
#include <memory>
#include <string>

#include "debug/trace/trace_text_buffer.h"
#include "ui/windows/list_position.h"

namespace melotax::ui {

// Frames the table can hold.
inline constexpr std::int32_t kHistoryTableEntries = 0x40000;
inline constexpr std::int32_t kNoFrame = -1;

// The line-count table's entries besides a count of 1 to 0x7FFF.
inline constexpr std::uint16_t kFrameUnread = 0xFFFF;
inline constexpr std::uint16_t kFrameWithoutLines = 0;

// Attributes of HistoryLine (those of the list windows).
enum : std::uint16_t {
  kHistoryEmpty = 0,
  kHistoryHighlight = 3,
  kHistoryNormal = 7,
  kHistoryCursor = 0x70,
  kHistoryNoLine = 0xFFFF,
};

// Modes of ResetHistory.
enum HistoryReset : int { kHistoryKeep = 1, kHistoryRebuild = 2, kHistoryToEnd = 3 };

class HistoryLines {
 public:
  HistoryLines();
  virtual ~HistoryLines() = default;
  HistoryLines(const HistoryLines&) = delete;
  HistoryLines& operator=(const HistoryLines&) = delete;

  // False when the table could not be allocated.
  bool HasTable() const { return table_ != nullptr; }

  // The frame (table index) `delta` lines from the top line (start -1) or
  // from the first line of frame `start`; out, when given, receives the
  // line inside it. -1 past either end (forward with out given: the top of
  // the last page instead, the cursor parked on the last row).
  std::int32_t LocateLine(int delta, std::uint16_t* out, std::int32_t start);

  // The text and attribute of window row `row` (line = TopLine + row).
  std::uint16_t HistoryLine(int row, int line, std::string& text);

  // The line counts taken again (mode kHistoryKeep, kHistoryRebuild or
  // kHistoryToEnd); ends with the window's own reset.
  void ResetHistory(int mode);
  // One page; the result is what the window's reset takes (1).
  int HistoryPageDown();
  int HistoryPageUp();
  // The top at the first frame with lines from frame number `frame` on;
  // false when the window went to the end of the trace instead (a frame
  // outside the trace).
  bool JumpToFrame(std::int32_t frame);
  // The top one line on; false when nothing moved.
  bool AdvanceTop();
  bool RetreatTop();
  // The last line is in view.
  bool AtLastPage() { return LocateLine(Grid().rows - Grid().headerRows, nullptr, kNoFrame) == kNoFrame; }

  std::uint32_t TopFrame = static_cast<std::uint32_t>(kNoFrame);
  std::uint16_t TopFrameLine = 0;
  TextBufferRequest Request;

 protected:
  // What the window gives: its position and grid, and its way of showing.
  virtual ListPosition& Position() = 0;
  virtual ListGrid Grid() const = 0;
  virtual bool Minimised() const = 0;
  // The list-window base's reset (scroll bar, repaint).
  virtual void BaseReset(int keep) = 0;
  virtual void HideScrollBar() = 0;
  // The scroll box at the end of its range, and the whole window repainted.
  virtual void ShowScrolledToEnd() = 0;
  virtual void RepaintAll() = 0;
  // The refresh request of the run control (GUI request 27) is being served.
  virtual bool ServingRefresh() const = 0;

  std::uint16_t Entry(std::int32_t index) const { return table_[static_cast<std::size_t>(index)]; }
  // The sum of the counts of every frame.
  std::uint32_t TotalLines();

 private:
  // The count of frame `index`, read first when unread; false after a
  // failed read (the window then went to the end of the trace).
  bool Count(std::int32_t index, bool backward, std::int32_t& at, std::uint16_t& count);
  std::int32_t LocateForward(int delta, std::uint16_t* out, std::int32_t start);
  std::int32_t LocateBackward(int delta, std::uint16_t* out, std::int32_t start);
  std::int32_t TopOfLastPage(std::uint16_t* out);
  void ClearTable();
  void ParkCursorOnLastRow();
  bool FitsInWindow();

  std::unique_ptr<std::uint16_t[]> table_;
  // A failed read moves to the end; one that fails again while doing so
  // stops there.
  bool movingToEnd_ = false;
  bool readFailed_ = false;
};

}  // namespace melotax::ui
