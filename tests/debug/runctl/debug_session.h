// The command task run headless as melotax-script runs it (keys in, console
// text out), with breakpoints and run control installed and, when asked, the
// simulated board on the link with a program of the MIPS kit loaded into it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debug/run/run_hooks.h"
#include "debug/run/run_symbols.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/headless_front_end.h"
#include "tests/support/board_link.h"
#include "tests/support/board_session.h"

namespace melotax {

// Its clock moves with real time as well as with the heartbeat's steps: the
// board runs in real time, so the waits of run control that go by the GUI's
// clock (the watch after a start) must be measured in it.
class RealTimeFrontEnd final : public HeadlessFrontEnd {
 public:
  std::uint32_t Ticks() override {
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    return HeadlessFrontEnd::Ticks() +
           static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }

 private:
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

struct StopPosition {
  std::uint32_t address = 0;
  std::optional<SourcePosition> line;
};

class DebugSession {
 public:
  DebugSession();
  ~DebugSession();
  DebugSession(const DebugSession&) = delete;
  DebugSession& operator=(const DebugSession&) = delete;

  // Without a board: the task alone (no link is open).
  void Start();
  // With the board in the given byte order (and its own options) and the ELF
  // program loaded by L; false (with the reason in failure()) when the board
  // or the load failed.
  bool StartOnBoard(bool littleEndian, const std::string& elfPath, std::vector<std::string> boardOptions = {});

  // Keys in melotax-script's notation; each is followed by heartbeat steps
  // while the task is busy, at most busyTicks of them, and by idle rounds
  // while the target runs freely.
  void Type(const std::string& keys, int busyTicks = 2000);

  // How long the user idles at the prompt after each key while the target
  // runs freely (until it stops).
  void SetIdleLimit(std::chrono::milliseconds limit) { idleLimit_ = limit; }
  // Steps the task at its key wait without a key while the target runs, as
  // the user idling at the prompt does (at most the idle limit).
  void IdleWhileRunning();

  // Everything the console printed so far, and the part since the last call.
  const std::string& transcript() const { return transcript_; }
  std::string TakeOutput();
  // Status messages shown after stops, oldest first.
  const std::vector<std::string>& statuses() const { return statuses_; }
  const std::vector<StopPosition>& stopPositions() const { return stops_; }
  const std::string& failure() const { return failure_; }

  std::uint32_t Pc() const;
  std::uint32_t Register(int number) const;
  std::uint32_t ReadWord(std::uint32_t address) const;
  std::optional<std::uint32_t> SymbolAddress(const std::string& name) const;

 private:
  void StartTask();
  void Step(int busyTicks);
  void TakeStatus();

  SubsystemHooks savedHooks_;
  RunControlHooks savedRunHooks_;
  RealTimeFrontEnd frontEnd_;
  std::unique_ptr<test::BoardSession> board_;
  std::unique_ptr<test::BoardLink> link_;
  std::string transcript_;
  std::size_t taken_ = 0;
  std::vector<std::string> statuses_;
  std::vector<StopPosition> stops_;
  std::string failure_;
  std::chrono::milliseconds idleLimit_{5000};
};

}  // namespace melotax
