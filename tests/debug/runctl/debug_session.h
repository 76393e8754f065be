// The command task run headless as melotax-script runs it (keys in, console
// text out), with breakpoints and run control installed and, when asked, the
// simulated board on the link with a program of the MIPS kit loaded into it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/headless_front_end.h"
#include "kernel/subsystem_hooks.h"
#include "run_hooks.h"
#include "run_symbols.h"

namespace melotax {

class SymbolDb;

// Its clock creeps forward each time the task reads it, as a real clock does
// while a command runs, so long commands reach their busy yields.
class CreepingClockFrontEnd final : public HeadlessFrontEnd {
 public:
  std::uint32_t Ticks() override {
    Advance(1);
    return HeadlessFrontEnd::Ticks();
  }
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
  // With the board in the given byte order and the ELF program loaded; false
  // (with the reason in failure()) when the board or the load failed.
  bool StartOnBoard(bool littleEndian, const std::string& elfPath);

  // Keys in melotax-script's notation; each is followed by heartbeat steps
  // while the task is busy, at most busyTicks of them.
  void Type(const std::string& keys, int busyTicks = 2000);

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
  std::optional<SourcePosition> LineAt(std::uint32_t address) const;

 private:
  struct Board;
  void StartTask();
  void Step(int busyTicks);
  void TakeStatus();

  SubsystemHooks savedHooks_;
  RunControlHooks savedRunHooks_;
  CreepingClockFrontEnd frontEnd_;
  std::unique_ptr<Board> board_;
  std::string transcript_;
  std::size_t taken_ = 0;
  std::vector<std::string> statuses_;
  std::vector<StopPosition> stops_;
  std::string failure_;
};

}  // namespace melotax
