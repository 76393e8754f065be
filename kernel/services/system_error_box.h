// The "System Error" box for an error that core code left outside the
// command task (DeferredError), as the window side's timer shows it. The two
// messages of a run that went wrong (808, 809) only inform; any other error
// asks whether to initialise the debugger again, and a retry that leaves a
// new error asks again.
#pragma once

#include <cstdint>

namespace melotax {

enum class SystemErrorResult {
  None,         // no error was waiting
  Informed,     // 808 or 809 was shown
  Declined,     // the user kept the session as it is
  Closing,      // the retry ended the program (ExitFlag): the frame is to close
  Retried,      // the retry left no new error: the windows are to be laid out and refreshed again
  HangNoticed,  // a hang notice (bit 15) was retried: HangNotice is 1
};

// Bit 15 of a DeferredError: a hang notice; the message id is in the low bits.
inline constexpr std::uint16_t kDeferredHangNotice = 0x8000;

// Shows the box (or boxes) for DeferredError, clearing it, and retries the
// target's initialisation for every Yes.
SystemErrorResult ShowSystemErrorBox();

}  // namespace melotax
