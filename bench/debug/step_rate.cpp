// Stepping against the simulated board: instruction steps through the link
// alone, and source-line T and instruction T typed into melotax-script with
// the demo program. Each figure comes with the monitor exchanges one step
// costs (command bytes in the link's byte log) and with what it is worth in
// raw 1-byte TCP ping-pongs measured in the same run.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/link/tcp_anchor.h"
#include "link/emulator_link.h"
#include "tests/support/board_session.h"
#include "tests/support/program_paths.h"
#include "tests/support/scaled_clock.h"
#include "vozuzo/direct_table.h"

using namespace melotax;
using melotax::bench::Seconds;

namespace {

constexpr int kRounds = 3;
constexpr int kLinkSteps = 2000;
constexpr int kSourceSteps = 100;
constexpr int kInstructionSteps = 300;
constexpr uint32_t kLoop = 0x80010000;

// What the byte log says of the steps in it: instruction steps, and the
// command bytes (one a monitor exchange) sent inside them.
struct StepLog {
  int steps = 0;
  int exchanges = 0;
};

StepLog readStepLog(const std::filesystem::path& path) {
  std::ifstream in(path);
  StepLog log;
  bool inStep = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("BEGIN { LumStep()") != std::string::npos) {
      inStep = true;
      ++log.steps;
    } else if (line.find("} END   LumStep()") != std::string::npos) {
      inStep = false;
    } else if (inStep && line.find("SND(T-C)") != std::string::npos) {
      ++log.exchanges;
    }
  }
  return log;
}

// A link of this process to the board, its byte log in `directory` when asked.
struct BoardLink {
  BoardLink(const test::BoardSession& board, const std::filesystem::path& directory, bool byteLog) {
    ::setenv("VOZUZO_COM1", board.portMapping().c_str(), 1);
    LinkEnvironment environment;
    environment.driver = vozuzo::directDriverTable();
    environment.clock = &clock;
    environment.logDirectory = directory.string();
    link = std::make_unique<EmulatorLink>(environment, LinkOptions{1, 1152, byteLog, false});
    LumOpenParams params;
    if (link->LumOpen(params) != 1 || link->LumInit() != 0 || link->LumInit() != 0)
      throw std::runtime_error("cannot connect to the board (error " + std::to_string(params.errorCode) + ")");
  }
  ~BoardLink() { link->LumClose(); }

  // A counting loop with its branch and delay slot, a breakpoint it never
  // reaches and the go-till break, as the debugger leaves them.
  void prepareLoop() {
    const uint32_t words[] = {0x24420001, 0x1000FFFE, 0x00000000};  // addiu v0,v0,1; b .-4; nop
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> 8 * (3 - i)));
    uint32_t length = static_cast<uint32_t>(bytes.size());
    check(link->LumWriteMemory(MemRequest{4, kLoop}, length, bytes.data()));
    check(link->LumSetReg(LumRegisterNumberOfSlot(kSlotPc), kLoop));
    check(link->LumSetBreakpoint(BreakRequest{0, kLoop + 0x100}));
    check(link->LumSetBreakpoint(BreakRequest{kGoTillBreakKind, kLoop + 0x200}));
  }
  void steps(int count) {
    for (int i = 0; i < count; ++i) check(link->LumStep());
  }
  static void check(uint32_t result) {
    if (result != 0) throw std::runtime_error("link operation failed with " + std::to_string(result));
  }

  test::ScaledClock clock;
  std::unique_ptr<EmulatorLink> link;
};

// melotax-script with the demo stopped at main, then the steps; the
// instruction steps after "U ." have put the code pane in disassembly.
std::string demoKeys(bool instructions, int steps) {
  std::string keys = "L " + test::MipsProgram("demo") + "\nBP main\nG,/W\n";
  if (instructions) keys += "U .\n";
  for (int i = 0; i < steps; ++i) keys += "T\n";
  return keys;
}

double scriptSeconds(const test::BoardSession& board, const std::string& keys, bool byteLog) {
  test::ScriptOptions options;
  options.rows = 20;
  if (byteLog) options.startup.push_back("-LOG");
  test::ScriptRun run;
  const double seconds = Seconds([&] { run = board.RunScript(keys, options); });
  if (run.status != 0) throw std::runtime_error("melotax-script ended with status " + std::to_string(run.status));
  return seconds;
}

void printFigure(const char* what, int count, double seconds, const StepLog& log, double pingPongs) {
  const double perSecond = count / seconds;
  const double exchanges = static_cast<double>(log.exchanges) / count;
  std::printf("%-34s %8.1f /s  %5.2f instruction steps and %6.1f monitor exchanges each = %6.1f raw ping-pongs\n", what,
              perSecond, static_cast<double>(log.steps) / count, exchanges, pingPongs / perSecond);
}

}  // namespace

int main() {
  try {
    melotax::bench::TcpAnchor anchor;
    double pingPongs = 0;
    for (int round = 0; round < kRounds; ++round) pingPongs = std::max(pingPongs, anchor.exchangesPerSecond(1, 1, 0.3));

    test::BoardSession board;
    if (!board.started()) throw std::runtime_error("vr4300-board did not start");
    const std::filesystem::path logs = board.directory() / "link-logs";
    std::filesystem::create_directories(logs);

    // Instruction steps through the link alone: timed without the byte log,
    // counted with it.
    double linkSeconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      BoardLink timed(board, logs, false);
      timed.prepareLoop();
      linkSeconds = std::min(linkSeconds, Seconds([&] { timed.steps(kLinkSteps); }));
    }
    StepLog linkLog;
    {
      BoardLink counted(board, logs, true);
      counted.prepareLoop();
      counted.steps(100);
    }
    linkLog = readStepLog(logs / "VkdMon.log");
    linkLog.steps = linkLog.steps * kLinkSteps / 100;
    linkLog.exchanges = linkLog.exchanges * kLinkSteps / 100;
    printFigure("instruction steps (link alone)", kLinkSteps, linkSeconds, linkLog, pingPongs);

    // T typed into melotax-script: the time of the steps is the time of the
    // run with them less that of the same run without.
    for (const bool instructions : {false, true}) {
      const int steps = instructions ? kInstructionSteps : kSourceSteps;
      double base = 1e9, withSteps = 1e9;
      for (int round = 0; round < kRounds; ++round) {
        base = std::min(base, scriptSeconds(board, demoKeys(instructions, 0), false));
        withSteps = std::min(withSteps, scriptSeconds(board, demoKeys(instructions, steps), false));
      }
      scriptSeconds(board, demoKeys(instructions, steps), true);
      const StepLog log = readStepLog(board.directory() / "VkdMon.log");
      printFigure(instructions ? "instruction T (melotax-script)" : "source-line T (melotax-script)", steps,
                  withSteps - base, log, pingPongs);
    }
    std::printf("%-34s %8.0f /s\n", "raw 1-byte TCP ping-pongs", pingPongs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "step_rate: %s\n", e.what());
    return 1;
  }
  return 0;
}
