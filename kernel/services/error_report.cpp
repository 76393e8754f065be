/*
 * Routes message ids, ready texts and status codes to the user, mostly by whether the command task
 * is running. CmdError prints, opens a box or leaves a deferred value in KeyEvent. SetError packs
 * status-bar errors into ErrorWord, which DescribeErrorWord turns back into text, so the two must
 * agree on the bits. Boxes and ready status texts share the one MessageText buffer, so a later
 * message overwrites an earlier one.
 */
#include "kernel/services/error_report.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kernel/macro/macro_error.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/host_services.h"
#include "kernel/services/string_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax {

std::uint16_t ErrorFlag = ErrNone;
char MessageText[MessageTextSize];
char LinkErrorText[LinkErrorTextSize];
std::uint16_t ErrorWord = 0;
std::uint16_t NoBeepOnce = 0;
std::uint16_t FunctionKeyRunActive = 0;
std::uint16_t ExitFlag = 0;
std::uint16_t SetupToolRequested = 0;

void SetRunSetupOnExit(std::uint16_t requested) { SetupToolRequested = requested; }

namespace {

constexpr std::string_view kErrorCaption = "MELOTAX ERROR";
// How often a status message waits for the GUI to take it.
constexpr int kStatusWaitYields = 1001;

std::string_view LinkErrorView() { return {LinkErrorText, strnlen(LinkErrorText, LinkErrorTextSize)}; }

// The text of message id (string id + 1), or the link error text.
std::string_view MessageString(MessageId id) {
  if (id == MsgLinkErrorText) return LinkErrorView();
  return StringText(static_cast<std::uint16_t>(id + 1));
}

// One leading line feed and the blanks after it are not shown in boxes and on the status bar.
std::string_view StripLeadingBreak(std::string_view text) {
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The suppression is used up only where a beep was due: Quiet errors and texts waited for inside
// the task leave it set.
void BeepUnlessSuppressed() {
  if (NoBeepOnce) {
    NoBeepOnce = 0;
    return;
  }
  SoundBeep();
}

// Inside the task: the status text waits until the GUI has taken the word.
// Then the task runs on: its next yields are those of a running task (a
// request is served and the task switched straight back to), not waits.
void WaitForStatusTaken(std::uint16_t waitState) {
  // The word doubles as the handshake: the loop below ends when it changes, or after 1001 yields,
  // so an unresponsive GUI cannot hold the task for good.
  ErrorWord = ErrorWordText;
  CoreState = waitState;
  for (int i = 0; i < kStatusWaitYields && ErrorWord == ErrorWordText; ++i) YieldToGui();
  ErrorWord = 0;
  CoreState = CoreRunning;
}

}  // namespace

void SetMessageText(std::string_view text) {
  const std::size_t n = std::min(text.size(), MessageTextSize - 1);
  // memmove, because text may lie inside MessageText itself; the test keeps the null pointer of an
  // empty view away from it.
  if (n > 0) std::memmove(MessageText, text.data(), n);
  MessageText[n] = '\0';
}

void LoadMessage(MessageId id) { SetMessageText(MessageString(id)); }

void PrintMessage(MessageId id) {
  if (!InCmdTask) return;
  const std::string_view text = MessageString(id);
  if (id == MsgLinkErrorText) ConsolePutc('\n');
  for (char ch : text) ConsolePutc(ch);
}

void CmdError(MessageId id) {
  if (InCmdTask) {
    if (FunctionKeyRunActive)
      ShowErrorBox(id);
    else
      PrintMessage(id);
  } else {
    // This replaces a deferred error that is still waiting.
    KeyEvent.deferredError = DeferredErrorFor(id);
  }
  ErrorFlag = ErrFailed;
}

std::uint16_t DeferredErrorFor(MessageId id) {
  // id + 1 would wrap the link error text to 0 ("no error") and lose it.
  if (id == MsgLinkErrorText) return ErrorWordLinkText;
  return static_cast<std::uint16_t>(id + 1);
}

std::string DeferredErrorText(std::uint16_t deferred) {
  // deferred is already a string id, so no 1 is added: message 114 arrives here as 115.
  const std::string_view text = deferred == ErrorWordLinkText ? LinkErrorView() : StringText(deferred);
  return std::string(StripLeadingBreak(text));
}

void ShowErrorBox(MessageId id, const char* text) {
  // A nonzero id wins over text. MessageText must be filled before the box is requested, since
  // PresentErrorBox reads only that buffer.
  if (id != 0)
    LoadMessage(id);
  else if (text != nullptr)
    SetMessageText({text, strnlen(text, MessageTextSize)});
  else
    LoadMessage(MsgInternalError);
  if (InCmdTask)
    PostGuiRequest(GuiRequestCode::ErrorBox);
  else
    PresentErrorBox();
}

void PresentErrorBox() {
  std::string text(StripLeadingBreak({MessageText, strnlen(MessageText, MessageTextSize)}));
  if (ExitFlag & ExitAskOnBox) {
    text += '\n';
    text += StringText(StrAskExit);
    if (Host().ShowBox(text, kErrorCaption, BoxButtons::OkCancel, BoxIcon::Exclamation)) {
      // Assigning the whole flag also drops ExitAskOnBox, so the next box does not ask again.
      ExitFlag = ExitClosing;
      CoreState = 1;
    } else {
      ExitFlag = 0;
    }
    return;
  }
  Host().ShowBox(text, kErrorCaption, BoxButtons::Ok, BoxIcon::Exclamation);
}

// Examples: Message 114 gives 115, Hint 7 gives 0x801B, Quiet 34 gives 0x2023 and HintText 5 gives
// 0x4019.
std::uint16_t EncodeErrorWord(std::uint16_t code, ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Message:
      return DeferredErrorFor(code);
    case ErrorKind::Hint:
      return static_cast<std::uint16_t>(ErrorWordHint + code + 20);
    case ErrorKind::Text:
    case ErrorKind::TextKeyWait:
      return ErrorWordText;
    case ErrorKind::Quiet:
      return static_cast<std::uint16_t>(ErrorWordQuiet + code + 1);
    case ErrorKind::Raw:
      return code;
    case ErrorKind::HintText:
      return static_cast<std::uint16_t>(ErrorWordText + code + 20);
  }
  return code;
}

ErrorWordDisplay DescribeErrorWord(std::uint16_t word) {
  if (word == 0) return {};
  // The hint bit is tested first because all 15 bits below it are a number, not flags: 0x801B
  // leaves 27, hence string 727.
  if (word & ErrorWordHint)
    return {std::string(StringText(static_cast<std::uint16_t>((word & 0x7FFF) + StrHintBase))), false};
  if (word & ErrorWordText) return {std::string(MessageText, strnlen(MessageText, MessageTextSize)), false};
  // Compared before the last line, whose 0xFFF mask would turn 0x1000 into string 0.
  if (word == ErrorWordLinkText) return {std::string(StripLeadingBreak(LinkErrorView())), false};
  return {std::string(StripLeadingBreak(StringText(word & 0xFFF))), (word & ErrorWordQuiet) != 0};
}

void SetError(std::uint16_t code, ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Text:
    case ErrorKind::TextKeyWait:
      // The caller must have filled MessageText. On return ErrorWord is 0 again and no beep has
      // sounded.
      if (InCmdTask) {
        WaitForStatusTaken(kind == ErrorKind::Text ? 9 : 1);
        return;
      }
      // Outside the task nothing may wait: a fixed notice takes the text's place.
      ErrorWord = ErrorWordHint + (StrMessagePending - StrHintBase);
      BeepUnlessSuppressed();
      return;
    case ErrorKind::Quiet:
      ErrorWord = EncodeErrorWord(code, kind);
      return;
    case ErrorKind::HintText:
      // The string is copied now because DescribeErrorWord shows MessageText for such a word and
      // ignores the code in its low bits.
      SetMessageText(StringText(static_cast<std::uint16_t>(((code + 20) & 0xFFF) + StrHintBase)));
      break;
    default:
      break;
  }
  ErrorWord = EncodeErrorWord(code, kind);
  BeepUnlessSuppressed();
}

void SoundBeep() {
  EnterGuiStack();
  Host().Beep();
  LeaveGuiStack();
}

void ShowStatusString(std::uint16_t stringId) {
  SetError(static_cast<std::uint16_t>(stringId - StrStatusBase), ErrorKind::Hint);
}

void ShowTextMessage(std::string_view text) {
  SetMessageText(text);
  SetError(0, ErrorKind::Text);
}

int RequireTargetStopped() {
  // Only bit 0 counts as running; other bits do not block the command.
  if ((TargetRunState & 1) == 0) return 1;
  SetError(7, ErrorKind::Hint);
  return 0;
}

void InternalError() {
  // The window comes first because MacroError does not return.
  RestoreConsoleWindow();
  MacroError(MsgInternalError);
}

void RetryTargetInit() {
  TargetRunState = 0;
  ErrorFlag = ErrNone;
  RunUnderNestedErrorTrap([] {
    // The deferred error is tested, not cleared: while one is waiting, the initialisation is
    // skipped.
    if (KeyEvent.deferredError != 0) return;
    SetCheckInterval(1000);
    Hooks.InitTargetEnvironment(1);
  });
  RestoreConsoleWindow();
}

}  // namespace melotax
