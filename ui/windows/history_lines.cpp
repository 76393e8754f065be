#include "ui/windows/history_lines.h"

#include <cstring>
#include <new>

#include "access/run_access.h"
#include "debug/run/run_control.h"
#include "debug/trace/trace_display.h"
#include "kernel/services/string_table.h"
#include "kernel/task/polling.h"

namespace melotax::ui {

namespace {
// Table values from here up are marks and not line counts; HasLines rejects them along with 0.
constexpr std::uint16_t kCountLimit = 0x8000;
// The display form the window starts in: instructions.
constexpr std::uint16_t kInstructionForm = 2;
// Added to the last frame index when LineCount is an estimate, since the true number of lines is
// known only after the frames are read.
constexpr std::int32_t kLastPageSlack = 16;
constexpr std::uint16_t StrTraceSampling = 729;
constexpr char kHistoryError[] = "History Error";

// Line n (from 0) of a text area: NUL-terminated lines, an empty one last.
std::string AreaLine(const TextBufferRequest& request, std::uint16_t n) {
  const char* at = request.text.data();
  const char* end = at + request.text.size();
  for (; n > 0 && at < end && *at; --n) at += strnlen(at, static_cast<std::size_t>(end - at)) + 1;
  return at < end ? std::string(at, strnlen(at, static_cast<std::size_t>(end - at))) : std::string();
}

bool HasLines(std::uint16_t count) { return count > 0 && count < kCountLimit; }
}  // namespace

HistoryLines::HistoryLines() : table_(new (std::nothrow) std::uint16_t[kHistoryTableEntries]) {
  Request.flags = kInstructionForm;
  // Request only borrows the table, so that counts stored by a read can be looked up through
  // Entry(); table_ remains the owner.
  Request.lineCounts = table_.get();
  if (table_) ClearTable();
}

// Bytes of 0xFF make each 16-bit entry 0xFFFF, which HasLines does not take for a count.
void HistoryLines::ClearTable() { std::memset(table_.get(), 0xFF, sizeof(std::uint16_t) * kHistoryTableEntries); }

void HistoryLines::ParkCursorOnLastRow() {
  ListPosition& p = Position();
  p.ListCursorRow = p.OldListCursorRow = Grid().rows - 1;
}

// Gives a frame's line count and reads the frame first when the table does not have it. The read
// may settle on another frame, so "at" returns the one the count belongs to, and walking callers
// go on from there. Passing the same variable as index and "at" works because index is a copy.
bool HistoryLines::Count(std::int32_t index, bool backward, std::int32_t& at, std::uint16_t& count) {
  at = index;
  count = Entry(index);
  if (count != kFrameUnread) return true;
  const std::uint16_t flags = Request.flags;
  Request.index = index;
  if (backward) Request.flags = static_cast<std::uint16_t>(flags | TraceSearchBackward);
  FillTextBuffer(Request);
  // Restored at once: the backward bit is meant for this one read, and Request.flags also serves
  // the header and later reads.
  Request.flags = flags;
  if (Request.index == kNoFrame) {
    readFailed_ = true;
    // The trace no longer reads as the table has it: show its end. When
    // that fails the same way, stay where the window is.
    if (!movingToEnd_) {
      // ResetHistory comes back here through LocateLine, so without this flag a trace that keeps
      // failing would recurse without end.
      movingToEnd_ = true;
      ResetHistory(kHistoryToEnd);
      movingToEnd_ = false;
    }
    return false;
  }
  at = Request.index;
  count = Entry(at);
  return true;
}

std::int32_t HistoryLines::TopOfLastPage(std::uint16_t* out) {
  ParkCursorOnLastRow();
  return LocateLine(Grid().headerRows - Grid().rows, out, Request.entries);
}

// Finds the frame that lies delta lines away and puts the line inside it in "out". With start
// kNoFrame the walk begins at the view's top line; otherwise it begins at the start frame, forward
// from its first line and backward from behind its last. A delta of 0 gives the first frame from
// the start on that has lines.
std::int32_t HistoryLines::LocateLine(int delta, std::uint16_t* out, std::int32_t start) {
  ListPosition& p = Position();
  if (start != kNoFrame && start >= kHistoryTableEntries) return kNoFrame;
  readFailed_ = false;
  std::int32_t result;
  if (delta > 0) {
    result = LocateForward(delta, out, start);
  } else if (delta < 0) {
    result = LocateBackward(delta, out, start);
  } else {
    result = kNoFrame;
    for (std::int32_t frame = start == kNoFrame ? static_cast<std::int32_t>(p.OldTopLine) : start;
         frame <= Request.entries; ++frame) {
      std::uint16_t count;
      if (!Count(frame, false, frame, count)) return static_cast<std::int32_t>(p.OldTopLine);
      if (HasLines(count)) {
        if (out) *out = count;
        result = frame;
        break;
      }
    }
  }
  if (readFailed_) return static_cast<std::int32_t>(p.OldTopLine);
  // Probes that only ask whether a line exists move this trace position too.
  if (result != kNoFrame) TraceCursor.next = static_cast<std::uint32_t>(Request.baseFrame + result);
  return result;
}

std::int32_t HistoryLines::LocateForward(int delta, std::uint16_t* out, std::int32_t start) {
  ListPosition& p = Position();
  std::int32_t frame = start;
  if (start == kNoFrame) {
    frame = static_cast<std::int32_t>(p.OldTopLine);
    std::int32_t at;
    std::uint16_t count;
    if (!Count(frame, false, at, count)) return kNoFrame;
    if (HasLines(count)) delta -= count - TopFrameLine;
    if (delta >= 0) ++frame;
  }
  std::int32_t candidate = frame;
  std::uint16_t candidateCount = 0;
  if (delta < 0) {
    // The line lies in the top frame itself.
    std::int32_t at;
    Count(frame, false, at, candidateCount);
    if (out) *out = static_cast<std::uint16_t>(delta + candidateCount);
    return frame;
  }
  while (delta >= 0) {
    // A caller that passes "out" wants a place to show and gets the last page; one that passes
    // null is only asking and gets kNoFrame.
    if (frame > Request.entries) return out ? TopOfLastPage(out) : kNoFrame;
    std::uint16_t count;
    if (!Count(frame, false, frame, count)) return kNoFrame;
    if (HasLines(count)) {
      delta -= count;
      candidate = frame;
      candidateCount = count;
    }
    ++frame;
  }
  if (out) *out = static_cast<std::uint16_t>(delta + candidateCount);
  return candidate;
}

std::int32_t HistoryLines::LocateBackward(int delta, std::uint16_t* out, std::int32_t start) {
  ListPosition& p = Position();
  std::int32_t frame = start;
  if (start == kNoFrame) {
    frame = static_cast<std::int32_t>(p.OldTopLine);
    delta += TopFrameLine;
    if (delta < 0) --frame;
  }
  std::int32_t candidate = frame;
  while (delta < 0) {
    if (frame <= 0) {
      // The walk ends on the first frame, whose lines it does not count.
      candidate = 0;
      delta = 0;
      break;
    }
    std::uint16_t count;
    if (!Count(frame, true, frame, count)) return kNoFrame;
    if (HasLines(count)) {
      delta += count;
      candidate = frame;
    }
    --frame;
  }
  if (out) *out = static_cast<std::uint16_t>(delta);
  return candidate;
}

std::uint16_t HistoryLines::HistoryLine(int row, int line, std::string& text) {
  ListPosition& p = Position();
  const ListGrid grid = Grid();
  text.clear();
  if (!IsTraceReadable()) {
    if (line == 0) text = StringText(StrTraceSampling);
    return kHistoryNormal;
  }
  // The row numbered TopLine is the header, so the first trace line below it is TopLine + 1.
  if (line == static_cast<std::int64_t>(p.TopLine)) {
    // The header: the printer's first line for the display form.
    TextBufferRequest header;
    header.flags = Request.flags;
    FillTextBuffer(header);
    text = AreaLine(header, 0);
    if (p.CursorPaintRow == 0) p.CursorPaintRow = static_cast<std::uint16_t>(p.ListCursorRow = 1);
    return kHistoryNormal;
  }
  if (p.LineCount == 1) return kHistoryEmpty;
  // A difference means that OldTopLine was moved elsewhere, so TopFrameLine no longer belongs to
  // the frame and starts again at 0.
  if (TopFrame != p.OldTopLine) {
    TopFrameLine = 0;
    std::int32_t top = LocateLine(0, nullptr, static_cast<std::int32_t>(p.OldTopLine));
    if (top == kNoFrame) {
      ParkCursorOnLastRow();
      top = LocateLine(grid.headerRows - grid.rows, &TopFrameLine, Request.entries);
      line = static_cast<int>(top) + 1;
    }
    p.OldTopLine = p.TopLine = TopFrame = static_cast<std::uint32_t>(top);
  }
  const bool lastCounted = line >= static_cast<std::int64_t>(p.LineCount) - 1;
  std::int64_t k = static_cast<std::int64_t>(line) - p.TopLine - 1;
  std::int32_t frame = static_cast<std::int32_t>(p.TopLine);
  const std::uint16_t topCount = HasLines(Entry(frame)) ? Entry(frame) : 0;
  std::uint16_t lineInFrame;
  if (k < topCount - TopFrameLine) {
    lineInFrame = static_cast<std::uint16_t>(TopFrameLine + k);
  } else {
    k -= topCount - TopFrameLine;
    for (;;) {
      std::uint16_t n = 0;
      const std::int32_t next = LocateLine(0, &n, frame + 1);
      if (next == kNoFrame) {
        // Past the end: the last page, repainted whole.
        ParkCursorOnLastRow();
        p.OldTopLine =
            static_cast<std::uint32_t>(LocateLine(grid.headerRows - grid.rows, &TopFrameLine, Request.entries));
        p.TopLine = TopFrame = p.OldTopLine;
        if (p.OldTopLine == 0) {
          p.ListCursorRow = p.OldListCursorRow = 0;
          // A last page that starts at frame 0 shows the whole trace, so the estimate gives way to
          // the real count plus the header.
          p.LineCount = 1 + TotalLines();
        }
        RepaintAll();
        return kHistoryNoLine;
      }
      frame = next;
      if (k < n) break;
      k -= n;
    }
    lineInFrame = static_cast<std::uint16_t>(k);
  }
  // The estimate grows by one whenever its last line is painted while later frames remain, so
  // scrolling can go on.
  if (lastCounted && frame < Request.lastFrame - Request.baseFrame) ++p.LineCount;
  // The buffer holds the text of one frame, so further lines of that frame are cut from it without
  // a new read.
  if (frame != Request.index) {
    Request.index = frame;
    FillTextBuffer(Request);
  }
  text = Request.index == kNoFrame ? kHistoryError : AreaLine(Request, lineInFrame);
  if (row == p.ListCursorRow && row != 0) return kHistoryCursor;
  return text.empty() || text[0] == ' ' || text[0] == '-' ? kHistoryNormal : kHistoryHighlight;
}

// Unread frames add nothing, so the sum is complete only after a walk has read through to the end.
std::uint32_t HistoryLines::TotalLines() {
  std::uint32_t total = 0;
  for (std::int32_t frame = 0; frame <= Request.entries; ++frame)
    if (HasLines(Entry(frame))) total += Entry(frame);
  return total;
}

bool HistoryLines::FitsInWindow() { return LocateLine(Grid().rows - Grid().headerRows + 1, nullptr, 0) == kNoFrame; }

void HistoryLines::ResetHistory(int mode) {
  ListPosition& p = Position();
  const ListGrid grid = Grid();
  if (!IsTraceReadable()) {
    p.LineCount = 1;
    HistoryRefresh = HistoryRefreshPending;
  } else {
    if ((ServingRefresh() && mode == kHistoryKeep && p.LineCount == 1) || mode == kHistoryRebuild || HistoryRunFlag) {
      ClearTable();
      // The switch that turns the trace off is the settings'.
      Request.flags = static_cast<std::uint16_t>((Request.flags & TraceFormMask) | (HistoryFlags & HistoryTraceOff));
      TopFrameLine = 0;
      // Differs from any real top, which makes the next paint locate the top frame afresh.
      TopFrame = static_cast<std::uint32_t>(kNoFrame);
      p.LineCount = static_cast<std::uint32_t>(PrepareTraceRead(Request));
      // Leaves before HistoryRunFlag is cleared, so a rebuild asked for by that flag is done again
      // on the next reset.
      if (Minimised()) return;
    } else if (mode == kHistoryToEnd) {
      Request.entries = Request.lastFrame - Request.baseFrame;
      p.LineCount = static_cast<std::uint32_t>(Request.entries + kLastPageSlack);
      TopFrameLine = 0;
      p.OldTopLine =
          static_cast<std::uint32_t>(LocateLine(grid.headerRows - grid.rows, &TopFrameLine, Request.entries));
      p.TopLine = TopFrame = p.OldTopLine;
    }
    HistoryRunFlag = 0;
  }
  if (p.LineCount > 1) {
    if (FitsInWindow()) {
      TopFrame = p.OldTopLine = 0;
      TopFrameLine = 0;
      p.ListCursorRow = p.OldListCursorRow = 1;
      HideScrollBar();
      // FitsInWindow has just walked off the end of the trace, so the counts needed for the sum
      // are in the table.
      p.LineCount = 1 + TotalLines();
    } else if (LocateLine(grid.rows - grid.headerRows + 1, nullptr, kNoFrame) == kNoFrame) {
      // Too few lines are left below the top to fill the window, so LineCount must at least reach
      // past the last frame.
      if (p.LineCount < static_cast<std::uint32_t>(Request.entries))
        p.LineCount = static_cast<std::uint32_t>(Request.entries + kLastPageSlack);
      BaseReset(1);
      if (p.OldTopLine != 0) ShowScrolledToEnd();
      return;
    }
  }
  BaseReset(1);
}

int HistoryLines::HistoryPageDown() {
  ListPosition& p = Position();
  const int page = Grid().rows - Grid().headerRows;
  // Looks two pages ahead, so that a full page remains after a move by one. With 20 rows and 1
  // header row that is 38 lines; if they run past the end, the second call goes to the last page
  // instead.
  if (LocateLine(2 * page, nullptr, kNoFrame) != kNoFrame)
    p.OldTopLine = static_cast<std::uint32_t>(LocateLine(page, &TopFrameLine, kNoFrame));
  else
    p.OldTopLine = static_cast<std::uint32_t>(LocateLine(2 * page, &TopFrameLine, kNoFrame));
  p.TopLine = TopFrame = p.OldTopLine;
  return 1;
}

int HistoryLines::HistoryPageUp() {
  ListPosition& p = Position();
  // Already at the first line of the trace; 0 reports that nothing moved.
  if (p.TopLine == 0 && TopFrameLine == 0) return 0;
  p.OldTopLine = static_cast<std::uint32_t>(LocateLine(Grid().headerRows - Grid().rows, &TopFrameLine, kNoFrame));
  p.TopLine = TopFrame = p.OldTopLine;
  return 1;
}

bool HistoryLines::JumpToFrame(std::int32_t frame) {
  ListPosition& p = Position();
  // With base 100, frame 98 gives -2, which is 4294967294 as an unsigned number and so fails the
  // range test below.
  const std::uint32_t index = static_cast<std::uint32_t>(frame - Request.baseFrame);
  TopFrameLine = 0;
  // A frame before the base compares as one after the end.
  const std::int32_t top = index > static_cast<std::uint32_t>(Request.entries)
                               ? kNoFrame
                               : LocateLine(0, nullptr, static_cast<std::int32_t>(index));
  // No frame with lines from there on: the view goes to the end, and false tells the caller that
  // the frame is not what is shown.
  if (top == kNoFrame) {
    ResetHistory(kHistoryToEnd);
    return false;
  }
  p.OldTopLine = p.TopLine = TopFrame = static_cast<std::uint32_t>(top);
  return true;
}

bool HistoryLines::AdvanceTop() {
  ListPosition& p = Position();
  if (AtLastPage()) return false;
  std::int32_t at;
  std::uint16_t count = 0;
  // Steps through the lines of the top frame before leaving it: with 3 lines TopFrameLine goes 0,
  // 1, 2, and the next step takes the following frame that has lines.
  if (TopFrame == p.OldTopLine && Count(static_cast<std::int32_t>(p.OldTopLine), false, at, count) && HasLines(count) &&
      count > TopFrameLine + 1) {
    ++TopFrameLine;
  } else {
    TopFrameLine = 0;
    p.OldTopLine = static_cast<std::uint32_t>(LocateLine(0, nullptr, static_cast<std::int32_t>(p.OldTopLine) + 1));
    p.TopLine = TopFrame = p.OldTopLine;
  }
  return true;
}

bool HistoryLines::RetreatTop() {
  ListPosition& p = Position();
  if (p.TopLine == 0 && TopFrameLine == 0) return false;
  if (TopFrame == p.OldTopLine && TopFrameLine > 0) {
    --TopFrameLine;
  } else {
    p.OldTopLine = static_cast<std::uint32_t>(LocateLine(-1, &TopFrameLine, kNoFrame));
    p.TopLine = TopFrame = p.OldTopLine;
    // Frame 0 is shown from its last line.
    if (p.OldTopLine == 0 && HasLines(Entry(0))) TopFrameLine = static_cast<std::uint16_t>(Entry(0) - 1);
  }
  return true;
}

}  // namespace melotax::ui
