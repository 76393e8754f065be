/*
 * Looks up an operation by kind and runs it on the caller's stack under a nested error trap.
 * RunCoreCall copies the text to a local line and points the shared ParseCursor at it, so
 * operations take no arguments and command handlers read it as they would a typed line.
 * BorrowedTaskState puts the parser state back on return, while answers stay in the parameters of
 * GuiRequest.
 */
#include "kernel/task/core_call.h"

#include <array>
#include <cstring>

#include "kernel/codeview/code_window_services.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

std::uint32_t GuiParseActive = 0;

namespace {

// One more than the highest CoreCallKind, RtmCommand = 16. A kind past the table is ignored by
// SetCoreCallOperation and runs as an empty operation in RunCoreCall.
constexpr std::size_t kKindCount = 17;
enum : MessageId { MsgAddressError = 0 };

// The kinds that run a command of the command line: its handler reads the
// text behind the command's name, as after a typed command.
struct CommandKind {
  CoreCallKind kind;
  CommandCode code;
  const char* name;
  bool errorsDropped;
};
constexpr CommandKind kCommandKinds[] = {
    {CoreCallKind::SetBreakPoint, CommandCode::BreakPoint, "BP", false},
    {CoreCallKind::CancelWatch, CommandCode::DeleteWatch, "Y", false},
    {CoreCallKind::RestoreBreakPoints, CommandCode::BreakControl, "BL", true},
    {CoreCallKind::SaveBreakPoints, CommandCode::BreakControl, "BS", false},
    {CoreCallKind::RtmCommand, CommandCode::Rtm, "RTM", false},
};

// BL and BS share one CommandCode, so the name put in front of ParseCursor is what tells them
// apart.
void RunCommand(const CommandKind& command) {
  char line[kStatementTextSize];
  const std::size_t nameLength = std::strlen(command.name);
  std::memcpy(line, command.name, nameLength);
  // Text that does not fit is cut. RunCoreCall passes on at most kStatementTextSize - 1
  // characters, so behind a name of 2 letters the last 2 can be lost.
  const std::size_t textLength = std::min(std::strlen(ParseCursor), sizeof line - nameLength - 1);
  std::memcpy(line + nameLength, ParseCursor, textLength);
  line[nameLength + textLength] = '\0';
  ParseCursor = line + nameLength;
  CommandHandlerFor(command.code)();
  // Errors the handler returned with are dropped; one that unwinds skips this step and still fails
  // the call.
  if (command.errorsDropped) {
    ErrorFlag = 0;
    KeyEvent.deferredError = 0;
  }
}

void ReadAddressAndCount() {
  Radix = 16;
  GuiRequest.params.w[0] = GetArg();
  ParseCursor = SkipBlanksPtr(ParseCursor);
  // Without a comma w1 keeps its earlier value. The text 1F,10 gives w0 = 31 and w1 = 10.
  if (!ErrorFlag && *ParseCursor == ',') {
    ++ParseCursor;
    GuiRequest.params.w[1] = GetDecArg();
  }
  if (ErrorFlag && KeyEvent.deferredError == 0) CmdError(MsgAddressError);
}

std::array<CoreCallOperation, kKindCount> KernelOperations() {
  std::array<CoreCallOperation, kKindCount> operations;
  // The captured reference stays valid because kCommandKinds has static storage.
  for (const CommandKind& command : kCommandKinds)
    operations[static_cast<std::size_t>(command.kind)] = [&command] { RunCommand(command); };
  operations[static_cast<std::size_t>(CoreCallKind::ReadAddressAndCount)] = ReadAddressAndCount;
  operations[static_cast<std::size_t>(CoreCallKind::JumpCodeView)] = [] { JumpCodeView(ParseCursor); };
  operations[static_cast<std::size_t>(CoreCallKind::RefreshPanes)] = RefreshAfterCommand;
  operations[static_cast<std::size_t>(CoreCallKind::ReadArgument)] = [] { GetNextArg(); };
  return operations;
}

std::array<CoreCallOperation, kKindCount>& Operations() {
  static std::array<CoreCallOperation, kKindCount> operations = KernelOperations();
  return operations;
}

// The state of the task that a core call borrows and gives back.
class BorrowedTaskState {
 public:
  // The members have saved the old values before this body runs. With the code cleared, one found
  // after the operation was set by it.
  BorrowedTaskState() { GuiRequest.code = GuiRequestCode::None; }
  ~BorrowedTaskState() {
    GuiParseActive = 0;
    Radix = radix_;
    ParseCursor = cursor_;
    ErrorFlag = errorFlag_;
    GuiRequest.code = request_;
  }
  BorrowedTaskState(const BorrowedTaskState&) = delete;
  BorrowedTaskState& operator=(const BorrowedTaskState&) = delete;

 private:
  std::uint16_t errorFlag_ = ErrorFlag;
  char* cursor_ = ParseCursor;
  std::uint16_t radix_ = Radix;
  GuiRequestCode request_ = GuiRequest.code;
};

}  // namespace

void SetCoreCallOperation(CoreCallKind kind, CoreCallOperation operation) {
  const auto index = static_cast<std::size_t>(kind);
  if (index < kKindCount) Operations()[index] = std::move(operation);
}

int RunCoreCall(const char* text, CoreCallKind kind) {
  BorrowedTaskState borrowed;
  char line[kStatementTextSize];
  const std::size_t length = std::min(std::strlen(text), sizeof line - 1);
  std::memcpy(line, text, length);
  line[length] = '\0';
  GuiParseActive = 1;
  ParseCursor = line;
  ErrorFlag = 0;
  const auto index = static_cast<std::size_t>(kind);
  const CoreCallOperation* operation = index < kKindCount && Operations()[index] ? &Operations()[index] : nullptr;
  const bool finished = RunUnderNestedErrorTrap([operation] {
    // An error still waiting from before keeps the operation from running, and the call fails with
    // that message.
    if (KeyEvent.deferredError != 0) return;
    ErrorWord = 0;
    if (operation != nullptr) (*operation)();
  });
  const std::uint16_t deferred = KeyEvent.deferredError;
  if (finished && ErrorFlag == 0 && deferred == 0) {
    if (GuiRequest.code != GuiRequestCode::None) SetError(StrMessagePending - 720, ErrorKind::Hint);
    return 0;
  }
  // The deferred message wins; failing that, one the operation put in ErrorWord stays, and the
  // general data error is used when there is none.
  if (deferred != 0)
    SetError(deferred, ErrorKind::Raw);
  else if (ErrorWord == 0)
    SetError(MsgDataError, ErrorKind::Message);
  KeyEvent.deferredError = 0;
  return 1;
}

}  // namespace melotax
