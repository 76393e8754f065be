/*
 * Carries out the load command: settles the file name, loads the program, and brings the symbol
 * database, breakpoints, watches, work directory and code view in line with it. Run and
 * RunFromDialog differ only in the progress mode; LoadProgramFile does the work around
 * LoadTargetProgram and clears up after it. Failure and cancel are passed along in failed_,
 * cancelled_ and progress.cancel, and both leave an empty database and no program file. A full
 * load empties the database before reading, while a code-only load goes on using what the last
 * full load left.
 */
#include "symbols/readers/load_command.h"

#include <cstdlib>

#include "symbols/database/text_util.h"
#include "symbols/readers/base_tables.h"

namespace melotax {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// What follows the last '.' of the file-name part; nullopt without a '.'.
std::optional<std::string_view> Extension(std::string_view name) {
  // Only the file-name part is searched, so a dot in a directory name does not count. A name
  // ending in '.' has an empty extension, not a missing one.
  std::string_view tail = PathTail(name);
  size_t dot = tail.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return tail.substr(dot + 1);
}

}  // namespace

LoadCommand::LoadCommand(SymbolDb& db, LoadTarget& target, LoadConsole& console, LoadServices& services,
                         LoadProgressDialog* dialog)
    : progress(console, dialog), db_(db), target_(target), console_(console), services_(services) {}

// errorFlag is 0 after a cancel or a declined prompt as well, so the code windows are unlocked
// then too.
void LoadCommand::Run(std::string_view argument, bool codeOnly) {
  progress.mode = ProgressMode::Text;
  LoadProgramFile(argument, codeOnly);
  if (errorFlag == 0 && !codeOnly) services_.UnlockCodeWindows();
}

void LoadCommand::RunFromDialog(std::string_view argument, bool codeOnly) {
  progress.mode = ProgressMode::FromDialog;
  LoadProgramFile(argument, codeOnly);
  if (errorFlag == 0 && !codeOnly) services_.UnlockCodeWindows();
}

// Completes the name, without the work directory, which the caller adds. "prog" becomes "prog.out"
// untested; "prog.v2" becomes "prog.v2.out" if that opens and otherwise stays. For kToolchainCw
// "prog.elf" is tried first, and the general rules follow if it does not open.
std::string LoadCommand::ResolveName(const std::string& name) {
  std::optional<std::string_view> extension = Extension(name);
  if (settings.toolchain == kToolchainCw) {
    bool elfExtension = extension && StartsWithNoCase(*extension, "ELF");
    std::string candidate = elfExtension ? name : name + ".elf";
    if (services_.CanOpen(services_.PrefixWorkDir(candidate))) return candidate;
  }
  if (!extension) return name + ".out";
  if (StartsWithNoCase(*extension, "OUT")) return name;
  std::string withOut = name + ".out";
  return services_.CanOpen(services_.PrefixWorkDir(withOut)) ? withOut : name;
}

void LoadCommand::LoadProgramFile(std::string_view argument, bool codeOnly) {
  errorFlag = 0;
  // Tested before anything changes, so a refused load leaves the current program and its symbols
  // in place.
  if (services_.TargetRunning()) {
    services_.ReportMessage(kMessageTargetRunning);
    errorFlag = 1;
    return;
  }
  while (!argument.empty() && (argument.front() == ' ' || argument.front() == '\t')) argument.remove_prefix(1);
  while (!argument.empty() && (argument.back() == ' ' || argument.back() == '\t' || argument.back() == '\r'))
    argument.remove_suffix(1);

  if (argument.empty()) {
    // An empty argument loads the last file again after a question; loadAtStart skips the question
    // once.
    if (!loadAtStart) {
      if (programFile.empty()) {
        console_.Print("\n");
        services_.ReportMessage(kMessageNoFile);
        errorFlag = 1;
        return;
      }
      console_.Print(" \xFF" + programFile + "\xFE\nSure ? (Y/N) ");
      int key = console_.WaitKey();
      console_.Print(std::string(1, char(key)));
      if (key != 'Y' && key != 'y') return;
    }
    loadAtStart = false;
  } else {
    programFile = std::string(argument);
  }

  bool printName = false;
  if (progress.mode == ProgressMode::Text) {
    console_.Print("\n");
    console_.YieldToGui();
    printName = true;
  }
  progress.Open(programFile);  // without its dialog the load runs on unseen

  // programFile keeps the name as given, so a later load without an argument resolves it afresh.
  std::string name = services_.PrefixWorkDir(ResolveName(programFile));
  if (printName && !programFile.empty()) console_.Print("Load " + name + "\n");

  failed_ = false;
  cancelled_ = false;
  LoadTargetProgram(name, codeOnly);
  if (!failed_) progress.ShowPercent(100);

  errorFlag = failed_ ? 1 : 0;
  if (failed_ || progress.cancel || cancelled_) {
    if (progress.cancel || cancelled_) errorFlag = 0;  // a cancel is not an error
    failed_ = false;
    uint32_t pc = services_.Pc();
    bool areaFull = db_.settings.symbolAreaFull;
    // Applies to a code-only load too: once it fails or is cancelled, the symbols may no longer
    // match the target's memory.
    ResetDatabase();
    db_.settings.symbolAreaFull = areaFull;  // told to the user until the next load
    programFile.clear();
    stepMode = 0;
    services_.ShowCodeAt(pc);
  }
  // Takes in a cancel noted by the loader, so that the steps below and Close see it.
  progress.cancel = progress.cancel || cancelled_;
  bool error = errorFlag != 0;
  if (!error && !progress.cancel) RegisterSystemCallEntry();
  progress.Close(error);
}

// Needs the new program's symbols, so it runs only after a finished load. Nothing changes if the
// name has no value or the entry is already there.
void LoadCommand::RegisterSystemCallEntry() {
  std::optional<uint32_t> entry = services_.EvaluateArgument("orvan_syscall");
  if (entry && *entry != services_.SystemCallEntry()) {
    services_.MoveSystemCallEntry(*entry);
    // Only a service that took the new entry has system calls on.
    if (services_.SystemCallEntry() == *entry) services_.ShowStatusMessage(kMessageSyscallOn, 5);
  }
  errorFlag = 0;
}

// Settings are saved before the reset and loaded again after it, so they outlast the emptied
// database.
void LoadCommand::ResetDatabase() {
  services_.SaveSettings();
  db_.ResetForLoad();
  mainAddress.reset();
  hasLineInfo = false;
  services_.LoadSettings();
}

// The detail stands on a line of its own under the message, and the word the
// progress ends with on the next one, so that nothing overwrites either.
void LoadCommand::ReportFailure(const LoadResult& result) {
  // The file is sound when the target refused a write because the link
  // failed: the link's message tells the cause.
  const bool linkFault = result.detail == LoadDetail::TargetRefusedWrite && services_.TargetLinkFailed();
  services_.ReportMessage(linkFault ? kMessageLinkText : LoadErrorMessageId(result.code));
  const std::string detail = services_.DetailText(result);
  if (!detail.empty()) console_.Print("\n " + detail);
  if (!progress.InDialog()) console_.Print("\n");
  // The outcome travels in failed_ from here; LoadProgramFile turns it into errorFlag 1 unless the
  // load was also cancelled.
  errorFlag = 0;
  failed_ = true;
}

void LoadCommand::LoadTargetProgram(const std::string& name, bool codeOnly) {
  LoadContext ctx(db_, target_);
  ctx.progress = &progress;
  ctx.toolchain = settings.toolchain;
  if (const char* directory = std::getenv(kBaseTableEnvironment)) ctx.baseTableDirectory = directory;
  // Lets a code-only load, which reads no symbols, place data by the addresses the last full load
  // found.
  ctx.relocation = relocation_;
  services_.CloseSourceFiles();
  if (codeOnly) {
    services_.NotifyIdeStatus(kIdeStatusCodeLoad);
    LoadResult result = LoadObjectFile(ctx, name, false);
    cancelled_ = ctx.cancelled;
    if (!result.Ok()) {
      ReportFailure(result);
      return;
    }
  } else {
    // Has to come before ResetDatabase, while the old program's symbols still exist.
    services_.SaveBreakPointsQuietly();
    ResetDatabase();
    LoadResult result = LoadObjectFile(ctx, name, true);
    cancelled_ = ctx.cancelled;
    relocation_ = ctx.relocation;
    if (result.code == kLoadAreaFull) db_.settings.symbolAreaFull = true;
    // No return yet: the target may already be partly overwritten, so the breakpoints and the
    // system call service are cleared after a failure too. The watches go only after a complete
    // load.
    if (!result.Ok()) ReportFailure(result);
    services_.ClearAllBreakpoints();
    services_.SystemCallServiceOff();
    services_.ClearStatusError();
    if (failed_ || cancelled_) return;
    services_.DeleteAllWatches();
    hasLineInfo = db_.modules.Count() != 0;
  }
  if (cancelled_) return;
  stepMode = ctx.stepMode;

  // "C:\work\prog.out" gives "C:\work". "C:prog.out" gives "C:.", the current directory of that
  // drive.
  std::string directory(name.substr(0, name.size() - PathTail(name).size()));
  if (!directory.empty() && directory.back() == ':')
    directory += '.';
  else if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/'))
    directory.pop_back();
  programDirectory = directory;
  services_.SetWorkDir(directory);

  db_.SortSymbolIndex();
  uint32_t mainScope = db_.globals.Find("main", NameMatchMode::Default);
  if (!mainScope) mainScope = db_.globals.Find("_main", NameMatchMode::Default);
  // Stays empty when neither name is found, so that no address of an earlier program remains.
  mainAddress.reset();
  if (mainScope) mainAddress = db_.globals.Record(mainScope).address;
  // A source view needs line information; without it stepMode falls back to 0 and the code at the
  // program counter is shown.
  if (stepMode == 2 && hasLineInfo) {
    services_.ShowSourceAtPc();
  } else {
    stepMode = 0;
    services_.ShowCodeAt(services_.Pc());
  }
  services_.RequestRepaint();
}

}  // namespace melotax
