/*
 * Runs a command task in process: Type sends keys one by one, Step drives the task while it is
 * busy, and hooks and shared words gather what comes back as console text, stop positions and
 * status messages. Start or StartOnBoard has to come first, since Type sends nothing while no task
 * exists. The hooks and the task are shared by the whole process, so the constructor saves the
 * hooks and the destructor puts them back.
 */
#include "tests/debug/runctl/debug_session.h"

#include <chrono>
#include <utility>

#include "access/install_link_access.h"
#include "access/register_image.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/install_memory_commands.h"
#include "debug/install_run_control.h"
#include "debug/run/execution.h"
#include "debug/run/run_control.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/window_kinds.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"
#include "symbols/database/symbol_db.h"
#include "symbols/readers/load_command.h"
#include "tests/support/board_link.h"
#include "tests/support/board_session.h"
#include "tools/melotax-script/key_script.h"

namespace melotax {

namespace {

constexpr std::uint32_t kTimerTickMs = 55;
// In milliseconds, the unit RealTimeFrontEnd adds to Ticks, so one hour.
constexpr std::uint32_t kUptimeTicks = 3600000;
// Heartbeat steps of a stop report that an idle poll set off.
constexpr int kIdleBusyTicks = 100;

}  // namespace

DebugSession::DebugSession() : savedHooks_(Hooks), savedRunHooks_(RunHooks) {
  frontEnd_.Install();
  // A machine that has been up a while: the hang check takes a start tick of
  // 0 for "not counting yet", which a clock near 0 would read as overdue.
  frontEnd_.SetClock(kUptimeTicks, LocalTime{});
  InstallRunControl();
  // Both lambdas hold this, so they must not outlive the session; the destructor's restore of the
  // saved hooks drops them.
  Hooks.LogChar = [this](char ch) { transcript_.push_back(ch); };
  RunHooks.ShowStopPosition = [this](std::uint32_t address, const std::optional<SourcePosition>& line) {
    stops_.push_back(StopPosition{address, line});
  };
}

DebugSession::~DebugSession() {
  // The task goes first, while the link, the board and the hooks it may use are still there.
  DestroyCmdTask();
  SetNumberEvaluator(nullptr);
  SetRunSymbols(nullptr);
  // The link was made from *board_, so it goes before the board.
  link_.reset();
  board_.reset();
  Hooks = savedHooks_;
  RunHooks = savedRunHooks_;
  KeyEvent = {};
  GuiRequest = {};
}

void DebugSession::StartTask() {
  CodeRows = 16;
  CmdRows = 24;
  CreateCmdTask(CmdTaskMain);
  StepCmdTask(frontEnd_, true);
  SetScreenSplit(kCommandKind);
  // Drops the start-up text, so that a test's first TakeOutput begins with its own keys.
  TakeOutput();
}

void DebugSession::Start() { StartTask(); }

bool DebugSession::StartOnBoard(bool littleEndian, const std::string& elfPath, std::vector<std::string> boardOptions) {
  board_ = std::make_unique<test::BoardSession>(littleEndian, std::move(boardOptions));
  if (!board_->started()) {
    failure_ = "the board did not start";
    return false;
  }
  link_ = std::make_unique<test::BoardLink>(*board_, "");
  if (!link_->opened()) {
    failure_ = "the link did not open";
    return false;
  }
  InstallLinkAccess();
  InstallMemoryCommands();
  InstallSymbolHooks();
  InstallLoadCommand();
  StartTask();

  Type("L " + elfPath + "\n");
  // The load is judged by its symbols: a program without a main counts as failed.
  if (!SymbolAddress("main")) {
    failure_ = "the load failed: " + TakeOutput();
    return false;
  }
  // The code window shows the loaded program's source, so steps go by lines.
  StepMode = LastLoad().stepMode;
  TakeOutput();
  return true;
}

void DebugSession::Type(const std::string& keys, int busyTicks) {
  for (const ScriptKey& key : ParseKeyScript(keys)) {
    // A key may end the task; the remaining keys are then dropped.
    if (!CmdTaskExists()) return;
    SendKeyEvent(key.character, key.keyCode, 0, kCommandKind);
    Step(busyTicks);
    IdleWhileRunning();
  }
}

void DebugSession::IdleWhileRunning() {
  const auto start = std::chrono::steady_clock::now();
  // The limit is real time, and a limit of 0 makes no round at all, which leaves a free run
  // unpolled.
  while (TargetRunState == RunStateRunning && CoreState == CoreWaitingForKey && CmdTaskExists() &&
         std::chrono::steady_clock::now() - start < idleLimit_) {
    Step(kIdleBusyTicks);
  }
}

void DebugSession::TakeStatus() {
  // Both words are cleared once taken, so a message is recorded once and an equal one later counts
  // as new. Other values of ErrorWord stay for the tests to read.
  if (ErrorWord == ErrorWordText) {
    statuses_.emplace_back(MessageText);
    ErrorWord = 0;
  }
  if (KeyEvent.deferredError != 0) {
    statuses_.push_back("deferred " + std::to_string(KeyEvent.deferredError));
    KeyEvent.deferredError = 0;
  }
}

void DebugSession::Step(int busyTicks) {
  StepCmdTask(frontEnd_, false);
  TakeStatus();
  // The first step above is not counted. The default 2000 ticks of 55 ms move the clock by at most
  // 110 seconds, besides the real time that passes.
  for (int tick = 0; tick < busyTicks && CoreState == CoreBusy && CmdTaskExists(); ++tick) {
    frontEnd_.Advance(kTimerTickMs);
    StepCmdTask(frontEnd_, false);
    TakeStatus();
  }
}

std::string DebugSession::TakeOutput() {
  // With 12 characters gathered and taken_ at 5, this returns the last 7 and moves the mark to 12;
  // transcript_ keeps them all.
  std::string out = transcript_.substr(taken_);
  taken_ = transcript_.size();
  return out;
}

std::uint32_t DebugSession::Pc() const { return RegisterImage.low[kSlotPc]; }
std::uint32_t DebugSession::Register(int number) const { return RegisterImage.low[static_cast<std::size_t>(number)]; }
std::uint32_t DebugSession::ReadWord(std::uint32_t address) const { return ReadTarget32(address); }

std::optional<std::uint32_t> DebugSession::SymbolAddress(const std::string& name) const {
  std::uint32_t address = 0;
  if (!Symbols().globals.FindAddress(name, address)) return std::nullopt;
  return address;
}

}  // namespace melotax
