/*
 * Takes statements from one of several sources and runs them. GetNextStatement fills
 * StatementText, ExecuteLine cuts it into StatementBuffer, and ExecuteStatement chooses by form
 * between monitor text, definitions, assignments and names looked up in the macro store. Command
 * handlers do not use the cut arguments' positions: they parse CommandLine, a copy of the
 * statement, through ParseCursor, so both must be set before DispatchCommand. An error may unwind
 * from deep inside a macro, and ResetStatementState then has to put the shared state right before
 * the next fetch.
 */
#include "kernel/macro/statement.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/block_statements.h"
#include "kernel/macro/builtin_definitions.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/macro_error.h"
#include "kernel/macro/macro_store.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

char StatementText[kStatementTextSize] = {};
char CommandLine[kStatementTextSize] = {};
StatementBufferRecord StatementBuffer;
std::uint16_t LastErrorCode = 0;
std::uint16_t HelpContext = 0;
std::uint8_t MacroAbortState = 0;
std::uint8_t StatementEcho = 1;
std::uint8_t InBlockFetch = 0;
char PromptChar = '>';

namespace {

bool suppressEchoLineEnd = false;
// Where the macro text area ended before a top-level call or block
// statement stored anything; an unwind cuts the area back to it.
std::optional<std::size_t> callTextMark;

// NUL counts as blank here, so loops that skip forward must test for the end of the text
// themselves.
bool IsBlank(char ch) { return static_cast<unsigned char>(ch) < 0x21; }
bool IsLead(char ch) { return IsLeadByteClass(static_cast<std::uint8_t>(ch)); }

// Copies arguments out of a statement text; stops at the first format error.
class Tokenizer {
 public:
  Tokenizer(const char* text, StatementBufferRecord& out) : read_(text), out_(out) {}

  bool Run() {
    out_.argc = 0;
    out_.argv.fill(nullptr);
    write_ = out_.argText;
    while (*read_ != '\0' && IsBlank(*read_)) ++read_;
    // Such a statement is passed on uncut: argc stays 0 and argv[0] points into the text itself,
    // which must therefore outlive the record.
    if (*read_ == '*' || (read_[0] == ',' && read_[1] == '\0')) {
      out_.argv[0] = const_cast<char*>(read_);
      return true;
    }
    // "AB 1, [x,y]" gives argv[0] "AB 1" and argv[1] "[x,y]". An argument between two commas may
    // be empty, but a comma with nothing after it is a format error.
    for (int i = 0; i < kMaxArguments; ++i) {
      if (*read_ == '\0') return true;
      out_.argv[static_cast<std::size_t>(i)] = write_;
      if (!CopyArgument(i)) return Fail();
      ++out_.argc;
      if (*read_ == ',') {
        ++read_;
        while (*read_ != '\0' && IsBlank(*read_)) ++read_;
        if (*read_ == '\0') return Fail();
      }
    }
    return true;
  }

 private:
  bool Fail() {
    out_.argc = 0;
    out_.argv.fill(nullptr);
    return false;
  }

  // The NUL that ends an argument takes the place of a comma or of the text's own NUL, so a text
  // that fits StatementText fits argText too.
  void Put(char ch) {
    if (write_ < out_.argText + kStatementTextSize - 1) *write_++ = ch;
  }

  // One character, with the trail byte of a double-byte pair (never the
  // terminating NUL: built-in bodies are single lead-range bytes).
  void CopyCharacter() {
    const char ch = *read_++;
    Put(ch);
    if (IsLead(ch) && *read_ != '\0') Put(*read_++);
  }

  bool CopyQuoted() {
    CopyCharacter();  // the opening quote
    while (*read_ != '\'') {
      if (*read_ == '\0') return false;
      CopyCharacter();
    }
    CopyCharacter();
    return true;
  }

  // Called with read_ on a '[', so the first pass raises depth to 1; "[a[b]c]" goes 1, 2, 1, 0.
  // Copying whole characters keeps a trail byte that equals a bracket out of the count.
  bool CopyBracketed() {
    int depth = 0;
    do {
      if (*read_ == '\0') return false;
      if (*read_ == '[')
        ++depth;
      else if (*read_ == ']')
        --depth;
      CopyCharacter();
    } while (depth > 0);
    return true;
  }

  // In argument 0 a group may stand anywhere. In later ones it must open the argument and fill it;
  // a '[' further in is plain text, so "A,b[c,d]" splits into "A", "b[c" and "d]".
  bool CopyArgument(int index) {
    char* const start = write_;
    if (*read_ == '[' && index > 0) {
      if (!CopyBracketed()) return false;
      while (*read_ != '\0' && IsBlank(*read_)) ++read_;
      if (*read_ != '\0' && *read_ != ',') return false;
    } else {
      while (*read_ != '\0' && *read_ != ',') {
        if (*read_ == '\'') {
          if (!CopyQuoted()) return false;
        } else if (*read_ == '[' && index == 0) {
          if (!CopyBracketed()) return false;
        } else {
          CopyCharacter();
        }
      }
    }
    while (write_ > start && IsBlank(write_[-1])) --write_;
    *write_++ = '\0';
    return true;
  }

  const char* read_;
  char* write_ = nullptr;
  StatementBufferRecord& out_;
};

// "name=value" (not "==", not VAL..., not G=...): the register editor's form.
bool IsAssignmentForm(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (MatchNoCase("VAL", text) || MatchNoCase("G=", text)) return false;
  // No blank may stand before the '=': "R1=5" is an assignment, "R1 =5" goes on to the name
  // lookup.
  const char* p = text;
  while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
  return p[0] == '=' && p[1] != '=';
}

void RunAssignment() {
  std::strcpy(CommandLine, StatementText);
  char* name = CommandLine;
  while (*name == ' ' || *name == '\t') ++name;
  ParseCursor = name;
  Hooks.PauseRun();
  const bool edited = Hooks.EditRegisterAssignment();
  Hooks.ResumeRun();
  if (!edited) {
    // The symbol statement starts with a clean flag, so an error left by the register editor's
    // refusal does not count against it.
    ErrorFlag = 0;
    Hooks.SymbolStatement();
  }
}

// Rebuilds StatementText as the stored name, argument 0 (the text after
// the name) and the further arguments separated by ','.
void RebuildCommandStatement(const char* name) {
  // Built aside because argv[0] can point into StatementText, which would be overwritten while
  // being read. "AB 1, 2" becomes "AB 1,2"; text that does not fit is cut off.
  char rebuilt[kStatementTextSize];
  std::size_t n = 0;
  auto append = [&](const char* text) {
    while (*text != '\0' && n + 1 < sizeof rebuilt) rebuilt[n++] = *text++;
  };
  append(name);
  append(StatementBuffer.argv[0]);
  for (int i = 1; i < StatementBuffer.argc; ++i) {
    append(",");
    append(StatementBuffer.argv[static_cast<std::size_t>(i)]);
  }
  rebuilt[n] = '\0';
  std::memcpy(StatementText, rebuilt, n + 1);
}

// The outermost call alone sets the mark, so nested calls cannot move it. If CallMacro unwinds,
// the reset is skipped and ResetStatementState finds the mark still set.
void CallUserMacro(const char* body) {
  const bool outermost = MacroDepth == 0 && !callTextMark;
  if (outermost) callTextMark = MacroTextMark();
  CallMacro(body);
  if (outermost) callTextMark.reset();
}

}  // namespace

bool Tokenize(const char* text, StatementBufferRecord& out) { return Tokenizer(text, out).Run(); }

void TokenizeStatement() {
  if (!Tokenize(StatementText, StatementBuffer)) {
    ErrorFlag = ErrFailed;
    MacroError(MsgCommandFormat);
  }
}

void ExecuteLine() {
  Hooks.BeginStatement();
  HelpContext = 0;
  ErrorFlag = 0;
  StatementBuffer.argc = 0;
  StatementBuffer.argv.fill(nullptr);
  // An empty line is not tokenized and keeps this pointer to "", so it still passes through the
  // command path and its hooks. A line of blanks is tokenized to a null argv[0] and runs nothing.
  StatementBuffer.argv[0] = StatementText;
  if (StatementText[0] != '\0') TokenizeStatement();
  if (StatementBuffer.argv[0] != nullptr) ExecuteStatement();
  if (ErrorFlag) Hooks.DropTypeAhead();
  // Saved before the flag is cleared, as the next statement can ask for it.
  LastErrorCode = ErrorFlag;
  ErrorFlag = 0;
}

void ExecuteStatement() {
  Hooks.PollRun();
  if (ErrorFlag) return;
  const char* first = StatementBuffer.argv[0];
  if (first[0] == '&') {
    std::strcpy(CommandLine, StatementText);
    ParseCursor = CommandLine;
    Hooks.SendMonitorCommand();
  } else if (first[0] == '{') {
    HelpContext = 1;
    if (MacroDepth != 0) MacroError(4);
    DefineMacro(first);
  } else if (std::strcmp(first, "}") == 0) {
    EndBlockStatement();
  } else if (IsAssignmentForm(StatementText)) {
    // Tested before the name lookup, so an assignment is not taken for a macro whose name begins
    // the same way.
    RunAssignment();
  } else {
    RunNamedStatement();
  }
}

void RunNamedStatement() {
  // A reference, so that stepping over the name below changes argv[0] itself: handlers and macros
  // find argument 0 without the name.
  char*& first = StatementBuffer.argv[0];
  CommandCode code = CommandCode::Unknown;
  std::size_t nameLength = 0;
  const int index = (first[0] == '\0' || std::strcmp(first, ".") == 0) ? -1 : FindLongestMacro(first, nameLength);
  if (index >= 0) {
    const MacroEntryView entry = MacroEntryAt(index);
    first += nameLength;
    code = static_cast<CommandCode>(entry.body[0]);
    if (!entry.builtin) {
      HelpContext = 0;  // help topics exist only for built-ins
      CallUserMacro(entry.body);
      return;
    }
    HelpContext = HelpContextOf(code);
    const StatementHandler statement = StatementFor(code);
    if (statement != nullptr) {
      const bool block = IsBlockStatementCode(code);
      const bool outermost = block && MacroDepth == 0 && !callTextMark;
      if (outermost) callTextMark = MacroTextMark();
      statement();
      if (outermost) callTextMark.reset();
      // Statement handlers may report a failure through ErrorFlag alone; here it becomes a macro
      // error.
      if (ErrorFlag) MacroError(MsgCommandError);
      return;
    }
    // A command code, or a statement this program does not carry: the
    // dispatcher runs the one and answers the other as unsupported.
    if (IsCommandCode(code)) RebuildCommandStatement(entry.name);
  }
  RunCommandCode(code, nameLength);
}

void RunCommandCode(CommandCode code, std::size_t nameLength) {
  std::strcpy(CommandLine, StatementText);
  // With "AB 1,2" and a name of length 2 the cursor starts at the blank before the 1; the minimum
  // keeps it from passing the closing NUL.
  ParseCursor = CommandLine + std::min(nameLength, std::strlen(CommandLine));
  DispatchCommand(code);
  Hooks.AfterCommand();
}

void DispatchCommand(CommandCode code) {
  if (CommandLine[0] != '\0') {
    if (CodeByte(code) >= CodeByte(kFirstCommandCode)) {
      // The command's mark goes when it ends, a stop asked for meanwhile
      // stays; a free run's mark outlasts the command as long as the run does
      // (G leaves one, and other commands may run while it goes on).
      struct StopRequestScope {
        // Initialized before the constructor body runs, so it holds the mark from before this
        // command.
        std::uint16_t before = StopRequestCode;
        StopRequestScope() { StopRequestCode = StopCommandRunning; }
        ~StopRequestScope() {
          if (StopRequestCode == StopCommandRunning) StopRequestCode = before;
          // Checked after the restore, so a run mark put back from before is also dropped if the
          // target stopped during the command.
          const bool runMark = StopRequestCode == StopFreeRunWaiting || StopRequestCode == StopRequested;
          if (runMark && (TargetRunState & 1) == 0) StopRequestCode = StopNone;
        }
      } running;
      CommandHandlerFor(code)();
    } else {
      UnsupportedCommand();
    }
  }
  Hooks.AfterDispatch();
}

// Sources are asked in a fixed order: built-in definitions, a breakpoint's command, the running
// macro, then the console. An empty breakpoint command is discarded and the next source is asked.
int GetNextStatement() {
  // A continuation prompt left standing is taken back; a prompt chosen to be
  // '?' is the command prompt and stays.
  if (LastOutChar == '?' && PromptChar != '?' && !InBlockFetch) ConsolePutc('\b');

  if (BuiltinLoadingActive()) {
    if (NextBuiltinLine(StatementText, sizeof StatementText)) return 1;
    EchoOn = 1;
    HelpContext = 0;
    ConsolePutc(PromptChar);
  }

  if (Hooks.TakeBreakpointCommand(StatementText, sizeof StatementText)) {
    if (StatementText[0] != '\0') {
      EchoStatement();
      return 1;
    }
  }

  if (MacroDepth != 0) {
    // Once an abort is noted the macro yields no further lines; 0 tells the caller to give up
    // rather than wait for input.
    if (MacroAbortState) return 0;
    const int key = PollKey();
    if (key == kKeyEsc) {
      MacroAbortState = 2;
      return 0;
    }
    if (key == kKeyCtrlS) WaitRawKey();
    const int taken = GetMacroLine();
    // KEYIN is replaced by a line typed at the console. Inside a block fetch it is returned as
    // text like other lines.
    if (taken && !InBlockFetch && MatchNoCase("KEYIN", SkipBlanksPtr(StatementText))) {
      ReadCommandLine();
      return 1;
    }
    if (taken) EchoStatement();
    return taken;
  }

  // After Esc the keys still waiting are thrown away, so that they do not end up in the new
  // command line; after BREAK they are kept.
  if (MacroAbortState == 2)
    while (PollKey() != 0) {
    }
  MacroAbortState = 0;
  ReadCommandLine();
  return 1;
}

int FetchBlockLine() {
  if (MacroDepth == 0)
    ConsolePuts("\n?");
  else
    EchoText("\n?");
  // Tells GetNextStatement to leave the '?' just shown in place and not to act on KEYIN. The scope
  // object clears it even when the fetch unwinds.
  InBlockFetch = 1;
  struct BlockFetchScope {
    ~BlockFetchScope() { InBlockFetch = 0; }
  } scope;
  return GetNextStatement();
}

void FetchCommandLine() {
  if (!GetNextStatement()) ThrowToErrorTrap();
  std::strcpy(CommandLine, StatementText);
  ParseCursor = CommandLine;
}

void ResetStatementState() {
  // A half-made definition has its own undo; otherwise the text area is cut back to the mark, if
  // an outermost call or block left one.
  if (PendingDefinition())
    UndoPendingDefinition();
  else if (callTextMark)
    ReleaseMacroText(*callTextMark);
  // A mark left set would keep later top-level calls from counting as outermost, and they would
  // set none of their own.
  callTextMark.reset();
  ResetMacroCalls();
  MacroAbortState = 0;
  InBlockFetch = 0;
  EndCaptureOutput();
  // Makes the next fetch see a standing command prompt rather than a leftover '?' that it would
  // erase.
  LastOutChar = static_cast<std::uint8_t>(PromptChar);
}

void EchoStatement() {
  if (!StatementEcho) return;
  ConsolePuts(StatementText);
  // The request of SuppressNextEchoLineEnd holds for one printed statement and is then spent.
  if (suppressEchoLineEnd)
    suppressEchoLineEnd = false;
  else
    ConsolePutc('\r');
}

void EchoText(const char* text) {
  if (StatementEcho) ConsolePuts(text);
}

void EchoChar(char ch) {
  if (StatementEcho) ConsolePutc(ch);
}

void SuppressNextEchoLineEnd() { suppressEchoLineEnd = true; }

}  // namespace melotax
