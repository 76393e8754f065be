/*
 * Carries out the statements that are not blocks, reading their arguments from StatementBuffer.
 * They work on the console, the macro store and the files, or set shared flags. Errors leave in
 * two ways: ErrorFlag is set and the statement returns, or MacroError unwinds and does not return.
 * MacroAbortState carries a request to stop out of BREAK (1) and out of WAIT on Esc (2).
 */
#include "kernel/macro/macro_statements.h"

#include <cctype>
#include <vector>

#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/macro_error.h"
#include "kernel/macro/macro_listing.h"
#include "kernel/macro/macro_store.h"
#include "kernel/macro/output_copy.h"
#include "kernel/macro/statement.h"
#include "kernel/macro/statement_file.h"
#include "kernel/screen/console.h"
#include "kernel/screen/format.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"

namespace melotax {

namespace {

enum : MessageId { MsgKillInMacro = 5 };

constexpr int kPrintfArguments = 10;
constexpr std::uint32_t kWaitWhenOmitted = 65535;  // tenths of a second
constexpr std::uint32_t kWaitStepMs = 100;

const char* FirstArgument() { return StatementBuffer.argv[0] != nullptr ? StatementBuffer.argv[0] : ""; }

}  // namespace

void KillStatement() {
  // Killing moves or clears stored text, while a running frame reads its body through a pointer,
  // so it is refused inside a macro.
  if (MacroDepth != 0) MacroError(MsgKillInMacro);
  const char* p = SkipBlanksPtr(static_cast<const char*>(StatementBuffer.argv[0]));
  if (*p == '*') {
    // The command loop reloads the built-ins before its next prompt.
    EchoChar('\n');
    ResetMacroStore();
    ThrowToErrorTrap();
  }
  std::string name;
  while (static_cast<unsigned char>(*p) > 0x20)
    name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p++))));
  if (name.empty()) {
    PrintMessage(MsgCommandFormat);
    return;
  }
  if (!KillMacro(name.c_str())) ReportMacroNotDefined(name.c_str());
}

void MlistStatement() {
  ConsolePutc('\n');
  ListMacros(FirstArgument());
}

void WaitStatement() {
  const char* text = SkipBlanksPtr(FirstArgument());
  std::uint32_t tenths = kWaitWhenOmitted;
  if (*text != '\0') {
    // GetDecArg reads through the shared ParseCursor, so the cursor is lent to a copy of the text
    // and then put back.
    char* const saved = ParseCursor;
    std::string count = text;
    ParseCursor = count.data();
    tenths = GetDecArg();
    ParseCursor = saved;
    if (ErrorFlag) {
      // A bad count ends the statement without a wait and without an error left set.
      ErrorFlag = 0;
      return;
    }
  }
  // Keys are polled before each 100 ms step, so a count of 20 lasts about two seconds unless a key
  // ends it, and a count of 0 neither waits nor polls.
  for (std::uint32_t i = 0; i < tenths; ++i) {
    const int key = PollKey();
    if (key != 0) {
      if (key == kKeyEsc) {
        // CallMacro keeps 2, unlike BREAK's 1, so the stop outlives the current macro.
        MacroAbortState = 2;
        CloseStatementFile();
        EchoOn = 1;
      }
      // Drains the waiting keys so they are not taken as later input.
      while (PollKey() != 0) {
      }
      return;
    }
    SleepMs(kWaitStepMs);
  }
}

void AppendOutputCopyStatement() { OpenOutputCopy(true, FirstArgument()); }
void NewOutputCopyStatement() { OpenOutputCopy(false, FirstArgument()); }
void StatementFileStatement() { OpenStatementFile(FirstArgument()); }

void BreakStatement() {
  if (MacroDepth != 0) MacroAbortState = 1;
}

void SymbolStatementByName() { Hooks.SymbolStatement(); }

void SallStatement() { StatementEcho = 0; }
void LallStatement() { StatementEcho = 1; }
void CommentStatement() {}
void ListStatement() { EchoOn = 1; }
void NlistStatement() { EchoOn = 0; }
void BelStatement() { SoundBeep(); }

void HomeStatement() { SetScreenCursor(0, WindowTop); }

void LocateStatement() {
  char* x = StatementBuffer.argv[0];
  char* y = StatementBuffer.argv[1];
  ParseCursor = x;
  const std::uint32_t column = GetDecArg();
  // With no second argument the cursor moves to the NUL of the first, so the row is parsed from
  // empty text.
  ParseCursor = y != nullptr ? y : x + std::char_traits<char>::length(x);
  const std::uint32_t row = GetDecArg();
  if (ErrorFlag) return;
  SetScreenCursor(static_cast<int>(column), static_cast<int>(WindowTop + row));
  SuppressNextEchoLineEnd();
}

void ClsStatement() {
  for (int row = WindowTop; row < WindowBottom; ++row) ClearToEndOfRow(0, row);
  SetScreenCursor(0, WindowTop);
}

void ExpandFormatEscapes(std::string& format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (format[i] != '\\' || i + 1 == format.size()) {
      out.push_back(format[i]);
      continue;
    }
    const char ch = format[++i];
    switch (ch) {
      case 'b':
        out.push_back('\b');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      default:
        if (ch >= '0' && ch <= '7') {
          unsigned value = 0;
          // Takes as many octal digits as follow and keeps the low byte: \101 runs through 1, 8
          // and 65 and gives A, while \1012 reaches 522 and gives 10.
          while (i < format.size() && format[i] >= '0' && format[i] <= '7')
            value = value * 8 + static_cast<unsigned>(format[i++] - '0');
          // The digit loop stopped one past the last digit, and the outer loop steps on again.
          --i;
          out.push_back(static_cast<char>(value & 0xFF));
        } else {
          out.push_back(ch);
        }
    }
  }
  format = out;
}

void PrintfStatement() {
  EchoChar('\n');
  std::vector<FormatArg> args;
  for (int i = 1; i < StatementBuffer.argc; ++i) {
    const char* end = nullptr;
    const std::uint32_t value = EvaluateNumber(StatementBuffer.argv[static_cast<std::size_t>(i)], &end);
    if (end != nullptr && *SkipBlanksPtr(end) != '\0') ErrorFlag = ErrFailed;
    if (ErrorFlag) return;
    // Arguments past the tenth are evaluated and checked but not passed on.
    if (i <= kPrintfArguments) args.emplace_back(value);
  }
  const char* text = SkipBlanksPtr(static_cast<const char*>(StatementBuffer.argv[0]));
  if (*text == '\0') {
    ErrorFlag = ErrFailed;
    return;
  }
  std::string format = text;
  // Quotes go before the escapes are expanded, so a quote written as \47 at either end survives.
  if (format.front() == '\'') format.erase(0, 1);
  if (!format.empty() && format.back() == '\'') format.pop_back();
  ExpandFormatEscapes(format);
  struct TargetModeScope {
    TargetModeScope() { PrintfTargetMode = 1; }
    // Runs also when PrintV throws, so the mode is not left on.
    ~TargetModeScope() { PrintfTargetMode = 0; }
  } targetMode;
  PrintV(format.c_str(), args);
}

}  // namespace melotax
