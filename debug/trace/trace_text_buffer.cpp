/*
 * Captures the trace printer's output as text for the history window and records how many lines a
 * frame took. PrepareTraceRead comes first: it checks that the trace can be read and fills in the
 * base and last frame. FillTextBuffer then turns a relative index into the shared TraceCursor,
 * prints one frame and reports which one it was.
 */
#include "debug/trace/trace_text_buffer.h"

#include <algorithm>

#include "access/trace_access.h"
#include "debug/run/run_control.h"
#include "debug/run/run_hooks.h"
#include "debug/trace/trace_display.h"
#include "kernel/screen/text_buffer.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax {

namespace {

constexpr std::uint16_t StrTraceWhileRunning = 730;
// TraceDisplayFlags: string 730 was shown in this refresh cycle.
constexpr std::uint16_t kRunningNoticeShown = 0x4;
constexpr std::int32_t kNoMoreFrames = -1;
constexpr std::int32_t kReservedLines = 64;
constexpr std::uint16_t kRefreshAfterRun = 2;
// Request flag: the trace is read while the target runs.
constexpr std::uint16_t kReadWhileRunning = 0x1;

// The frame PrintTraceFrame printed last: the one before its next.
std::uint32_t FramePrinted() { return TraceCursor.next == kNoTraceFrame ? TraceCursor.last : TraceCursor.next - 1; }

}  // namespace

void FillTextBuffer(TextBufferRequest& request) {
  BeginTextBuffer(request.text.data(), request.text.size());
  if (request.lineCounts == nullptr) {
    PrintTraceFrame(static_cast<std::uint16_t>(request.flags | TracePrintHeader));
    request.lines = EndTextBuffer();
    return;
  }
  const std::int32_t asked = request.index;
  TraceCursor.next = static_cast<std::uint32_t>(request.baseFrame + asked);
  // The caller's error state is set aside so that printing starts with a clear flag, and is put
  // back whatever happens.
  const std::uint16_t savedError = ErrorFlag;
  ErrorFlag = 0;
  // Starts as ended, so a pending deferred error or an error trapped before the printer returns
  // counts as the end of the trace.
  int ended = 1;
  if (KeyEvent.deferredError == 0) RunUnderNestedErrorTrap([&] { ended = PrintTraceFrame(request.flags); });
  ErrorFlag = savedError;
  request.lines = EndTextBuffer();
  if (ended != 0) {
    request.index = kNoMoreFrames;
    return;
  }
  const auto clamp = [&request](std::int64_t index) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, std::max(request.entries, 0)));
  };
  // With base 100 and the cursor moved on to 108, frame 107 was printed and the index is 7. The
  // limit keeps it inside the line-count table.
  const std::int32_t printed = clamp(std::int64_t{FramePrinted()} - request.baseFrame);
  request.lineCounts[printed] = request.lines;
  // The frames the printer passed without text on its way to the one printed
  // (back from the one asked for while the window reads backwards).
  const std::int32_t from = clamp(asked);
  // If 9 was asked for and 7 printed, entries 8 and 9 become 0 while 7 keeps its line count.
  for (std::int32_t i = std::min(from, printed); i <= std::max(from, printed); ++i)
    if (i != printed) request.lineCounts[i] = 0;
  request.index = printed;
  // Puts the cursor back on the printed frame, from which a header-only call or a page can start.
  TraceCursor.next = static_cast<std::uint32_t>(request.baseFrame + printed);
}

std::int32_t PrepareTraceRead(TextBufferRequest& request) {
  request.lastFrame = request.baseFrame = request.entries = 0;
  if (request.flags & HistoryTraceOff) return 1;
  if (RunHooks.TraceRecordingEnabled()) TraceStopCommand();
  if ((TargetRunState & RunStateRunning) && !(request.flags & kReadWhileRunning)) {
    if (!(TraceDisplayFlags & kRunningNoticeShown)) {
      ShowStatusString(StrTraceWhileRunning);
      TraceDisplayFlags |= kRunningNoticeShown;
    }
    HistoryRefresh = kRefreshAfterRun;
    return 1;
  }
  // Once the target no longer blocks reading, the notice is armed again for the next run.
  TraceDisplayFlags &= static_cast<std::uint16_t>(~kRunningNoticeShown);
  if (!ShowTraceRange()) return 1;
  request.lastFrame = static_cast<std::int32_t>(TraceCursor.last);
  request.baseFrame = static_cast<std::int32_t>(TraceCursor.first);
  // This is the highest index, not the count: frames 100 to 149 give 49, and the function returns
  // 49 + 64 = 113.
  request.entries = request.lastFrame - request.baseFrame;
  return request.entries + kReservedLines;
}

}  // namespace melotax
