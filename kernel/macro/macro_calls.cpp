/*
 * Runs macro bodies line by line in a chain of frames that hold the arguments and the read
 * position. CallMacro fills a frame from the current statement, RunBodyInFrame makes it current,
 * and RunMacroBody fetches and executes statements until none is left. GetMacroLine reads from the
 * current frame, so one must be set first.
 */
#include "kernel/macro/macro_calls.h"

#include "kernel/macro/macro_error.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {

MacroFrame* CurrentMacroFrame = nullptr;
std::uint8_t MacroDepth = 0;
std::uint8_t IfDepth = 0;
std::uint8_t IfLevel = 0;

namespace {

enum : std::uint16_t { MsgMacroNesting = 11 };

class FrameScope {
 public:
  explicit FrameScope(MacroFrame& frame) : saved_(CurrentMacroFrame) {
    frame.previous = saved_;
    CurrentMacroFrame = &frame;
  }
  ~FrameScope() { CurrentMacroFrame = saved_; }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  MacroFrame* saved_;
};

}  // namespace

void MacroFrame::TakeStatementArguments() {
  for (int i = 0; i < kMacroArguments; ++i) {
    const char* arg = StatementBuffer.argv[static_cast<std::size_t>(i)];
    if (i == 0 && arg != nullptr)
      while (*arg == ' ' || *arg == '\t') ++arg;
    present[static_cast<std::size_t>(i)] = arg != nullptr;
    // A std::string cannot be built from null, so a missing argument becomes empty and present
    // tells the two apart.
    args[static_cast<std::size_t>(i)] = arg != nullptr ? arg : "";
  }
}

void CallMacro(const char* body) {
  MacroFrame frame;
  frame.TakeStatementArguments();
  RunBodyInFrame(frame, body);
  // The 1 set by BREAK ends here, while the 2 set by Esc in WAIT stays for the callers.
  if (MacroAbortState != 2) MacroAbortState = 0;
}

void RunBodyInFrame(MacroFrame& frame, const char* body) {
  frame.read = body;
  FrameScope scope(frame);
  RunMacroBody();
}

void RunMacroBody() {
  // Level 15 still runs and level 16 is refused. The error skips the decrement below, so
  // ResetMacroCalls has to clear the depth after an unwind.
  if (++MacroDepth >= kMacroDepthLimit) MacroError(MsgMacroNesting);
  for (;;) {
    if (Hooks.IdleRunStopped()) Hooks.ReportPendingStop();
    if (*CurrentMacroFrame->read != '\0') {
      if (LastOutChar != '\n') EchoChar('\n');
      EchoChar(PromptChar);
    }
    if (!GetNextStatement()) break;
    ExecuteLine();
  }
  --MacroDepth;
}

int GetMacroLine() {
  MacroFrame& frame = *CurrentMacroFrame;
  const char* p = frame.read;
  if (*p == '\0') return 0;
  std::size_t n = 0;
  auto put = [&](char ch) {
    // Text past the buffer is dropped, with one byte kept for the NUL.
    if (n + 1 < kStatementTextSize) StatementText[n++] = ch;
  };
  while (*p != '\0' && *p != '\r') {
    const char ch = *p++;
    if (ch != '%') {
      put(ch);
      continue;
    }
    if (*p >= '0' && *p <= '9') {
      const std::string& arg = frame.args[static_cast<std::size_t>(*p++ - '0')];
      // An argument in square brackets is inserted without them.
      const bool bracketed = arg.size() >= 2 && arg.front() == '[' && arg.back() == ']';
      const std::size_t from = bracketed ? 1 : 0;
      const std::size_t to = bracketed ? arg.size() - 1 : arg.size();
      for (std::size_t i = from; i < to; ++i) put(arg[i]);
    } else if (*p != '\0' && *p != '\r') {
      // %% gives one %, and %x gives x.
      put(*p++);
    }
  }
  StatementText[n] = '\0';
  // At the NUL the position stays put, so the next call returns 0.
  frame.read = *p == '\r' ? p + 1 : p;
  return 1;
}

void ResetMacroCalls() {
  CurrentMacroFrame = nullptr;
  MacroDepth = 0;
  IfDepth = 0;
  IfLevel = 0;
}

}  // namespace melotax
