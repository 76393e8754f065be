/*
 * Runs the L command by lending a LoadCommand the kernel's target, console and services through
 * three small adapters. Typed loads enter at LoadCommandHandler and window loads at
 * LoadFromWindow; both pass through LoadFromCursor, which splits off the LP form, to RunLoad,
 * which copies kernel state into the command and the results back out. The command object lives on
 * between loads, so LastLoad and TransferProgressDisplay can hand out its state.
 */
#include "symbols/bindings/load_binding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/string_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_detail_text.h"

namespace melotax {

LoadCommandHooks LoadHooks;

namespace {

constexpr unsigned kPcRegister = 32;

class KernelTarget : public LoadTarget {
 public:
  bool WriteBlock(uint32_t address, const uint8_t* data, uint32_t count) override {
    // Uses writeProgram, not writeTarget, so the memory map's guard does not apply to a load's
    // blocks.
    return EvalTargetHooks.writeProgram(address, data, count);
  }
  void SetPc(uint32_t pc) override { EvalTargetHooks.writeRegister(kPcRegister, pc); }
};

class KernelConsole : public LoadConsole {
 public:
  void Print(std::string_view text) override {
    for (char c : text) ConsolePutc(c);
  }
  void YieldToGui() override { melotax::YieldToGui(); }
  int WaitKey() override { return melotax::WaitKey(); }
  bool EscPressed() override { return PollKey() == kKeyEsc; }
};

class KernelServices : public LoadServices {
 public:
  void ReportMessage(int id) override { CmdError(MessageId(id)); }
  std::string DetailText(const LoadResult& result) override { return LoadDetailText(result, JapaneseText != 0); }
  void ShowStatusMessage(int id, int kind) override { SetError(uint16_t(id), ErrorKind(kind)); }
  bool TargetLinkFailed() override { return LoadHooks.targetLinkFailed(); }
  void ClearStatusError() override { ErrorWord = 0; }
  // Only bit 0 counts: a state of 3 is running, a state of 2 is not.
  bool TargetRunning() override { return TargetRunState & 1; }
  uint32_t Pc() override { return EvalTargetHooks.readRegister(kPcRegister); }
  void CloseSourceFiles() override { Hooks.CloseSourceFile(); }
  bool CanOpen(const std::string& path) override {
    return std::ifstream(ResolveFileName(path), std::ios::binary).good();
  }
  std::string PrefixWorkDir(const std::string& path) override {
    // The kernel's PrefixWorkDir edits its string in place, so it gets a copy and the caller's
    // path stays as it was.
    std::string prefixed = path;
    melotax::PrefixWorkDir(prefixed);
    return prefixed;
  }
  void SetWorkDir(const std::string& directory) override {
    if (!directory.empty()) SetWorkDirectory(directory.c_str());
  }
  void SaveSettings() override { Hooks.SaveDatFile(); }
  void LoadSettings() override { Hooks.LoadDatFile(); }
  void SaveBreakPointsQuietly() override { LoadHooks.saveBreakPointsQuietly(); }
  void ClearAllBreakpoints() override { LoadHooks.clearAllBreakpoints(); }
  void SystemCallServiceOff() override { LoadHooks.systemCallServiceOff(); }
  void DeleteAllWatches() override { LoadHooks.deleteAllWatches(); }
  std::optional<uint32_t> EvaluateArgument(const std::string& text) override {
    // EvaluateNumber reports failure through ErrorFlag. The flag is set aside and zeroed so that
    // an older error cannot pass for this one, then put back, so a bad argument gives nullopt and
    // leaves no error behind.
    uint16_t saved = ErrorFlag;
    ErrorFlag = 0;
    const char* end = nullptr;
    uint32_t value = EvaluateNumber(text.c_str(), &end);
    bool ok = ErrorFlag == 0;
    ErrorFlag = saved;
    return ok ? std::optional<uint32_t>(value) : std::nullopt;
  }
  uint32_t SystemCallEntry() override { return LoadHooks.systemCallEntry(); }
  void MoveSystemCallEntry(uint32_t entry) override { LoadHooks.moveSystemCallEntry(entry); }
  void ShowSourceAtPc() override {
    LoadHooks.programLoaded();
    LoadHooks.showSourceAtPc();
  }
  void ShowCodeAt(uint32_t address) override {
    LoadHooks.programLoaded();
    LoadHooks.showCodeAt(address);
  }
  void RequestRepaint() override { Hooks.RequestRepaint(); }
  void UnlockCodeWindows() override { PostGuiRequest(GuiRequestCode::UnlockCodeWindows); }
  void NotifyIdeStatus(int status) override { LoadHooks.notifyIdeStatus(status); }
};

struct Binding {
  explicit Binding(SymbolDb& database)
      : db(&database), command(database, target, console, services, LoadHooks.progressDialog) {}
  SymbolDb* db;
  // The three adapters stand above command because its constructor takes them and members are
  // built in declaration order.
  KernelTarget target;
  KernelConsole console;
  KernelServices services;
  LoadCommand command;
};

// The command works on the symbol database of the day (start-up may make a new one).
Binding& TheBinding() {
  static std::unique_ptr<Binding> binding;
  // A replaced database brings a new LoadCommand, so the state of earlier loads goes with the old
  // one.
  if (!binding || binding->db != &Symbols()) binding = std::make_unique<Binding>(Symbols());
  return *binding;
}

// Runs the command with the kernel's program name and start-up flag.
void RunLoad(std::string_view argument, bool codeOnly, bool fromDialog) {
  LoadCommand& command = TheBinding().command;
  command.settings.toolchain = uint8_t(ToolchainKind);
  command.programFile = ProgramFile;
  command.loadAtStart = LoadAtStart != 0;
  if (fromDialog)
    command.RunFromDialog(argument, codeOnly);
  else
    command.Run(argument, codeOnly);
  // The command works on its own copies; without these lines the kernel would miss a changed
  // program name, start-up flag or error.
  ProgramFile = command.programFile;
  LoadAtStart = command.loadAtStart ? 1 : 0;
  ErrorFlag = command.errorFlag;
}

// L and LP at the cursor: the LP form is an L whose argument starts with a lone 'P'.
void LoadFromCursor(bool fromDialog) {
  std::string_view argument(ParseCursor ? ParseCursor : "");
  // The P must stand alone: "P prog" sets codeOnly and leaves " prog", while in "prog" the p is
  // followed by r, so the whole text stays the argument of a plain L.
  bool codeOnly = argument.size() >= 1 && (argument[0] == 'P' || argument[0] == 'p') &&
                  (argument.size() == 1 || argument[1] == ' ' || argument[1] == '\t');
  if (codeOnly) argument.remove_prefix(1);
  RunLoad(argument, codeOnly, fromDialog);
}

bool OnlyBlanks(std::string_view text) { return text.find_first_not_of(" \t\r") == std::string_view::npos; }

// L typed (or typed ahead). The program named at start-up, which the window
// front end loads at its first paint, shows its progress in the front end's
// dialog.
void LoadCommandHandler() {
  // Tested before the load, because RunLoad rewrites LoadAtStart. An L with a name typed while the
  // flag is set takes the plain path.
  const bool startupLoad = LoadAtStart != 0 && OnlyBlanks(ParseCursor ? ParseCursor : "");
  LoadFromCursor(startupLoad && LoadHooks.progressDialog != nullptr);
}

// A window's load ("L name" or "LP name"): the text stands in the command
// line while the load runs, and the progress shows in the dialog.
void LoadFromWindow() {
  constexpr std::size_t kKeptCommandLine = 256;
  char saved[kKeptCommandLine];
  std::memcpy(saved, CommandLine, sizeof saved);
  std::snprintf(CommandLine, sizeof CommandLine, "%s", ParseCursor);
  // Steps over the L: "L name" leaves " name" and "LP name" leaves "P name", which LoadFromCursor
  // takes as the LP form. With an empty line the cursor stays on the terminator.
  ParseCursor = CommandLine + std::min<std::size_t>(1, std::strlen(CommandLine));
  LoadFromCursor(true);
  std::memcpy(CommandLine, saved, sizeof saved);
}

}  // namespace

void InstallLoadCommand() {
  SetCommandHandler(CommandCode::Load, &LoadCommandHandler);
  SetCoreCallOperation(CoreCallKind::LoadProgram, LoadFromWindow);
}

// The reference holds until TheBinding rebuilds for another database; before any load it shows a
// freshly built command.
const LoadCommand& LastLoad() { return TheBinding().command; }

LoadProgressDisplay& TransferProgressDisplay() { return TheBinding().command.progress; }

}  // namespace melotax
