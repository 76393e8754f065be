/*
 * Takes the deferred error word and turns it into a dialog, looping through retries until the user
 * declines, the program is closing, or a retry leaves no error or one that only informs. The
 * result tells the caller which of these happened.
 */
#include "kernel/services/system_error_box.h"

#include <string>
#include <string_view>

#include "kernel/services/error_report.h"
#include "kernel/services/host_services.h"
#include "kernel/services/string_table.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax {

namespace {

constexpr std::string_view kSystemErrorCaption = "System Error";
constexpr std::uint16_t kStrAskInitialise = 802;

bool InformsOnly(std::uint16_t id) { return id == StrRunFailed || id == StrRunFailedReset; }

// 808 and 809 take the whole tick: both words are cleared and nothing is retried.
SystemErrorResult Inform(std::uint16_t id) {
  Host().ShowBox(DeferredErrorText(id), kSystemErrorCaption, BoxButtons::Ok, BoxIcon::Exclamation);
  return SystemErrorResult::Informed;
}

}  // namespace

SystemErrorResult ShowSystemErrorBox() {
  const std::uint16_t first = KeyEvent.deferredError;
  if (first == 0) return SystemErrorResult::None;
  // Clearing the word before the box and the retry means that a non-zero value found after the
  // retry is a new error.
  KeyEvent.deferredError = 0;
  if (InformsOnly(first)) return Inform(first);
  // The question keeps the first error's text however often a retry fails.
  const std::string question = DeferredErrorText(static_cast<std::uint16_t>(first & ~kDeferredHangNotice)) + "\n" +
                               std::string(StringText(kStrAskInitialise));
  for (;;) {
    if (!Host().ShowBox(question, kSystemErrorCaption, BoxButtons::YesNo, BoxIcon::Exclamation))
      return SystemErrorResult::Declined;
    RetryTargetInit();
    // Exit is tested before the error word is read, so a closing program gets no further box.
    if (ExitFlag != 0) return SystemErrorResult::Closing;
    const std::uint16_t again = KeyEvent.deferredError;
    KeyEvent.deferredError = 0;
    if (again == 0) break;
    if (InformsOnly(again)) return Inform(again);
  }
  // The first error decides this, not those left by retries, and the notice is raised only after a
  // retry that left no error.
  if (first & kDeferredHangNotice) {
    HangNotice = 1;
    return SystemErrorResult::HangNoticed;
  }
  return SystemErrorResult::Retried;
}

}  // namespace melotax
