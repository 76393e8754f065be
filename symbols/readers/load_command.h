// The L command (and its code-only form LP): resolves the program's name,
// loads it with progress and Esc to cancel, reports failures, and prepares
// the debugger for the new program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "symbols/readers/load_object.h"
#include "symbols/readers/load_progress.h"

namespace melotax {

// What the load command asks of the rest of the debugger.
class LoadServices {
 public:
  virtual ~LoadServices() = default;
  // Messages by number (message n is string-table entry n + 1), reported as a command error.
  virtual void ReportMessage(int id) = 0;
  // A failure's detail in the user's language; empty for none.
  virtual std::string DetailText(const LoadResult& result) = 0;
  virtual void ShowStatusMessage(int id, int kind) = 0;
  // The link to the target failed: a write the target refused is the link's fault.
  virtual bool TargetLinkFailed() = 0;
  virtual void ClearStatusError() = 0;
  virtual bool TargetRunning() = 0;
  virtual uint32_t Pc() = 0;
  virtual void CloseSourceFiles() = 0;

  virtual bool CanOpen(const std::string& path) = 0;
  virtual std::string PrefixWorkDir(const std::string& path) = 0;
  virtual void SetWorkDir(const std::string& directory) = 0;

  // The settings file is written before and read back after each reset of
  // the symbol database, so history, function keys and macros outlive loads.
  virtual void SaveSettings() = 0;
  virtual void LoadSettings() = 0;

  virtual void SaveBreakPointsQuietly() = 0;
  virtual void ClearAllBreakpoints() = 0;   // BC *
  virtual void SystemCallServiceOff() = 0;  // SYSC OFF
  virtual void DeleteAllWatches() = 0;      // Y *
  // The value of a command argument ("orvan_syscall"); nullopt when it does not evaluate.
  virtual std::optional<uint32_t> EvaluateArgument(const std::string& text) = 0;
  virtual uint32_t SystemCallEntry() = 0;
  // Lifts the system breakpoint at the old entry, plants it at the new one.
  virtual void MoveSystemCallEntry(uint32_t entry) = 0;

  virtual void ShowSourceAtPc() = 0;
  virtual void ShowCodeAt(uint32_t address) = 0;  // code view address and code window
  virtual void RequestRepaint() = 0;
  virtual void UnlockCodeWindows() = 0;  // GUI request 21, then a yield
  virtual void NotifyIdeStatus(int status) = 0;
};

struct LoadCommandSettings {
  uint8_t toolchain = kToolchainNone;
};

class LoadCommand {
 public:
  static constexpr int kMessageTargetRunning = 125, kMessageNoFile = 35, kMessageSyscallOn = 14;
  // Stands for the link's own text of its last error.
  static constexpr int kMessageLinkText = 0xFFFF;
  static constexpr int kIdeStatusCodeLoad = 0x50;

  LoadCommand(SymbolDb& db, LoadTarget& target, LoadConsole& console, LoadServices& services,
              LoadProgressDialog* dialog = nullptr);

  // CmdLoad: the argument is the rest of the command line.
  void Run(std::string_view argument, bool codeOnly);
  // The same body for a load started from a window dialog (progress in the dialog).
  void RunFromDialog(std::string_view argument, bool codeOnly);

  // The name a program file is loaded under, after the default extension.
  std::string ResolveName(const std::string& name);

  LoadCommandSettings settings;
  std::string programFile;   // the program last named or loaded
  bool loadAtStart = false;  // the program named at start-up is not loaded yet
  uint16_t errorFlag = 0;    // the statement's error state after the command
  bool hasLineInfo = false;
  // Where main (or _main) begins; kept as an address, which outlives every
  // reset of the database that held its record.
  std::optional<uint32_t> mainAddress;
  uint8_t stepMode = 0;  // 2: source stepping
  std::string programDirectory;
  LoadProgressDisplay progress;

 private:
  void LoadProgramFile(std::string_view argument, bool codeOnly);
  void LoadTargetProgram(const std::string& name, bool codeOnly);
  void ResetDatabase();
  void ReportFailure(const LoadResult& result);
  void RegisterSystemCallEntry();

  SymbolDb& db_;
  LoadTarget& target_;
  LoadConsole& console_;
  LoadServices& services_;
  bool failed_ = false;
  bool cancelled_ = false;
  DataRelocation relocation_;  // kept for code-only loads
};

}  // namespace melotax
