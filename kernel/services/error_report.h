// How errors are reported: inside the command task as console text, outside it
// as a deferred "System Error" box, on the status bar through the error word,
// or as a message box; and message texts by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace melotax {

// ---------------------------------------------------------------------------
// ErrorFlag: error state of the current statement.

enum : std::uint16_t {
  ErrNone = 0,
  ErrFailed = 1,             // syntax, bad value, failed access, verify, range
  ErrFileEnd = 2,            // a file read failed or ended
  ErrNoAssignment = 0xFFFE,  // assignment where the evaluator forbids it
  ErrFunctionName = 0xFFFD,  // identifier followed by "(": retried as a call
  ErrTypeTableFull = 0xFFFF,
};
extern std::uint16_t ErrorFlag;

// ---------------------------------------------------------------------------
// Message ids: message n is string-table entry n + 1.

using MessageId = std::uint16_t;

enum : MessageId {
  MsgDataError = 1,
  MsgCommandFormat = 2,
  MsgCommandError = 34,
  MsgFileNotFound = 35,
  MsgCannotCreate = 39,
  MsgDiskFull = 40,
  MsgInternalError = 114,
  MsgLinkErrorText = 0xFFFF,  // stands for LinkErrorText
};

// String ids the services use directly.
enum : std::uint16_t {
  StrHintBase = 700,    // status hints: 700 + n
  StrStatusBase = 720,  // status strings: SetError (id - 720, Hint)
  StrTextNotFound = 721,
  StrCannotInspect = 722,
  StrCannotSetBreak = 723,
  StrCannotAddWatch = 724,
  StrTargetRunning = 725,
  StrCommandUnavailable = 727,
  StrMessagePending = 728,  // status text when a message cannot wait outside the task
  StrTargetHung = 800,
  StrAskExit = 803,
  StrRunFailed = 808,
  StrRunFailedReset = 809,
};

constexpr std::size_t MessageTextSize = 1024;
extern char MessageText[MessageTextSize];
constexpr std::size_t LinkErrorTextSize = 128;
extern char LinkErrorText[LinkErrorTextSize];

// Fills MessageText with message id (string id + 1), cut to fit.
void LoadMessage(MessageId id);
// MessageText = text, cut to fit.
void SetMessageText(std::string_view text);

// ---------------------------------------------------------------------------
// Reporting.

// Inside the task: the message is printed (a box while a function-key run is
// under way; LinkErrorText for MsgLinkErrorText). Outside: DeferredError = id + 1.
// Always ErrorFlag = 1. Never unwinds.
void CmdError(MessageId id);

// Prints the message inside the task; nothing outside it.
void PrintMessage(MessageId id);

// Error box with message id, or the given text when id is 0 (message 114 when
// both are absent). Inside the task: GUI request 11 and a yield. Outside: the
// box is shown at once, with the end question when ExitFlag bit 1 is set.
void ShowErrorBox(MessageId id, const char* text = nullptr);

// Kinds of SetError, i.e. how `code` becomes the status error word.
enum class ErrorKind : int {
  Message = 0,      // code + 1: the message with id code (ErrorWordLinkText for the link text)
  Hint = 1,         // 0x8000 + code + 20: string code + 720
  Text = 2,         // 0x4000: the text already in MessageText; waits for the GUI
  Quiet = 3,        // 0x2000 + code + 1; no beep
  Raw = 4,          // code as given
  HintText = 5,     // 0x4000 + code + 20, MessageText = string ((code + 20) & 0xFFF) + 700
  TextKeyWait = 6,  // as Text, waiting with CoreState 1
};

// Status error word encoding.
enum : std::uint16_t {
  ErrorWordHint = 0x8000,      // string (low 15 bits) + 700
  ErrorWordText = 0x4000,      // the text in MessageText
  ErrorWordQuiet = 0x2000,     // quiet message: string id in the low bits
  ErrorWordLinkText = 0x1000,  // LinkErrorText
};

// The word SetError stores for (code, kind), without side effects.
std::uint16_t EncodeErrorWord(std::uint16_t code, ErrorKind kind);

// What the status bar shows for an error word (CP932); empty for 0.
struct ErrorWordDisplay {
  std::string text;
  bool quiet = false;  // hints may not overwrite it
};
ErrorWordDisplay DescribeErrorWord(std::uint16_t word);

void SetError(std::uint16_t code, ErrorKind kind);
// The status string (720 and up) on the status line: SetError (id - 720, Hint).
void ShowStatusString(std::uint16_t stringId);
// MessageText = text; the status line shows it and the task waits (at most
// 1000 yields) until the window side has taken it (SetError kind Text).
void ShowTextMessage(std::string_view text);

// The default message beep.
void SoundBeep();

// 1 when the target is not running; else the "command not available" hint and 0.
int RequireTargetStopped();

// Reselects the console window and aborts with message 114 (unwinds).
[[noreturn]] void InternalError();

// After the user chose to retry from a "System Error" box: the target counts as
// stopped, the error is cleared, and, unless a new error is waiting, the target
// environment is initialised again under a nested error trap.
void RetryTargetInit();

extern std::uint16_t ErrorWord;             // status-bar error, shown for 50 ticks
extern std::uint16_t NoBeepOnce;            // the next SetError skips its beep
extern std::uint16_t FunctionKeyRunActive;  // CmdError shows a box instead of printing

enum : std::uint16_t {
  ExitClosing = 0x01,   // the program is closing
  ExitAskOnBox = 0x02,  // the next error box asks whether to end the program
};
extern std::uint16_t ExitFlag;

// 1 when the environment set-up tool is to start as the program ends (the
// set-up command, or OK in a start-up error box).
extern std::uint16_t SetupToolRequested;
void SetRunSetupOnExit(std::uint16_t requested);

// DeferredError lives in KeyEvent (handoff.h): KeyEvent.deferredError.
// The value CmdError leaves there for message id: id + 1, except the link error
// text, which leaves ErrorWordLinkText (id + 1 would wrap to "no error").
std::uint16_t DeferredErrorFor(MessageId id);
// The text of a "System Error" box for a DeferredError value (CP932).
std::string DeferredErrorText(std::uint16_t deferred);

// GUI side of the error box request: shows MessageText in the "MELOTAX ERROR"
// box, with the end question when ExitFlag bit 1 is set (OK: ExitFlag = 1 and
// CoreState = 1; otherwise ExitFlag = 0).
void PresentErrorBox();

}  // namespace melotax
