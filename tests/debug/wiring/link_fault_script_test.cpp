// Faults on the line between the debugger and the board: a proxy drops,
// adds or changes one byte of the board's answers, holds an answer back past
// its time-out, or closes the connection, during a load, a memory dump, the
// planting of a breakpoint, a step, a stop and the register read after it,
// and while system calls are served; or the board is killed there and
// started anew. Every case ends with the
// link's message, nothing shown as valid that came over the faulty line;
// INIT makes the session work again, and the code holds no break word
// (read back through a fresh connection once the debugger has gone).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/fault_proxy.h"
#include "tests/support/monitor_client.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

// The demo program (big-endian): main, a line of its constant data, its code.
constexpr std::uint32_t kMain = 0x80010690;
constexpr std::uint32_t kData = 0x800110C0;
constexpr std::uint32_t kCodeStart = 0x80010000;
constexpr std::uint32_t kCodeLength = 0x10C0;
constexpr std::uint32_t kBreakWords[] = {0x0000004D, 0x0000008D, 0x000000CD};
// Longer than every time-out of the link.
constexpr std::uint32_t kLateMs = 6000;
constexpr double kScriptTimeoutSeconds = 60;

// The link's messages (the debugger shows them in Japanese).
constexpr const char* kSequenceFailed = "通信シーケンスに異常が発生しました";
constexpr const char* kLineFailed = "通信異常が発生しました";
constexpr const char* kReceiveTimeout = "受信タイムアウトが起きました";
constexpr const char* kCpuHung = "CPUがハングアップしました";
constexpr const char* kLinkMessages[] = {kSequenceFailed, kLineFailed, kReceiveTimeout, kCpuHung,
                                         "モニタプログラムに接続できません"};

enum class Operation { Load, Dump, Plant, Step, Stop, RegisterRead, ServedCall };

// The board killed in place of the struck byte, then started anew.
constexpr bool kKill = true;

struct LinkFault {
  const char* name;
  Operation operation;
  FaultAction action;
  bool kill;
  const char* message;
};

std::vector<std::uint8_t> Command(char byte, std::initializer_list<std::uint32_t> fields) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(byte)};
  for (std::uint32_t field : fields)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(field >> shift));
  return bytes;
}

// What each operation types, and where in its bytes the fault strikes.
struct OperationPlan {
  std::string setup;    // keys before the faulted command
  std::string faulted;  // the command the fault strikes
  Fault fault;
};

OperationPlan PlanFor(Operation operation, FaultAction action) {
  const std::string load = "L " + MipsProgram("demo") + "\n";
  // Dropped, added and closed in the middle of an answer with data; a
  // changed byte where the answer is checked (its acknowledge); held back
  // from its first byte on.
  auto middleOrAck = [action](std::size_t ack) -> std::size_t {
    return action == FaultAction::Garble ? ack : action == FaultAction::Delay ? 0 : 3;
  };
  constexpr std::uint8_t kPrepareRun = 'b', kPrepareRun2 = 0x03, kGo = 'g';
  switch (operation) {
    case Operation::Load:  // the acknowledge of the first block of code
      return {"", load, {Command('Q', {kCodeStart}), 1, 0, action, kLateMs}};
    case Operation::Dump:  // one line of 16 bytes and its acknowledge
      return {load, "D 800110C0\n", {Command('P', {kData, kData + 16}), 1, middleOrAck(16), action, kLateMs}};
    case Operation::Plant:  // the acknowledge of the break word written at main
      return {load + "BP main\n", "G,/W\n", {Command('E', {kMain, kBreakWords[0]}), 1, 0, action, kLateMs}};
    case Operation::Step:  // the stop byte of the step from main
      return {load + "BP main\nG,/W\n", "T\n", {{kPrepareRun, kPrepareRun2, kGo}, 2, 0, action, kLateMs}};
    case Operation::Stop:  // the acknowledge of the host's first reply to the stop at main
      return {load + "BP main\n", "G,/W\n", {{kPrepareRun, kPrepareRun2, kGo}, 1, 1, action, kLateMs}};
    case Operation::RegisterRead:  // the general registers read after the stop at main
      return {load + "BP main\n", "G,/W\n", {{'U', 'w', 'r', 'q'}, 1, middleOrAck(35 * 4), action, kLateMs}};
    case Operation::ServedCall:  // the stop at the system-call entry, with console output served before it
      return {load, "G,/W\n", {{kPrepareRun, kPrepareRun2, kGo}, 5, 0, action, kLateMs}};
  }
  return {};
}

// The reply of the command typed at the prompt: from behind its line to the next prompt.
std::string Reply(const std::string& out, const std::string& command) {
  const std::string line = ">" + command;
  const std::size_t at = out.find(line);
  if (at == std::string::npos) return "<" + command + " not typed>";
  const std::size_t from = at + line.size();
  const std::size_t prompt = out.find("\n>", from);
  return out.substr(from, prompt == std::string::npos ? std::string::npos : prompt + 1 - from);
}

bool HasLinkMessage(const std::string& text) {
  for (const char* message : kLinkMessages)
    if (text.find(message) != std::string::npos) return true;
  return false;
}

// The dump line of 16 bytes as the D command shows them.
std::string DumpLine(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X ", address);
  std::string line = text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(text, sizeof text, i == 8 ? "  %02X" : " %02X", bytes[i]);
    line += text;
  }
  return line;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
    if (at == 0 || text[at - 1] == '\n') lines.push_back(text.substr(at, text.find('\n', at) - at));
  return lines;
}

void PrintTo(const LinkFault& c, std::ostream* os) { *os << c.name; }

class LinkFaultScript : public BoardTest, public ::testing::WithParamInterface<LinkFault> {};

TEST_P(LinkFaultScript, EndsWithTheLinksMessageAndInitMakesTheSessionWork) {
  const LinkFault& c = GetParam();
  const OperationPlan plan = PlanFor(c.operation, c.action);
  FaultProxy proxy(board().port());
  ASSERT_TRUE(proxy.started());
  std::function<void()> killBoard;
  if (c.kill) {
    killBoard = [&] {
      board().StopBoard();
      board().StartBoard();
      proxy.PointAt(board().port());
    };
  }
  proxy.Arm(plan.fault, killBoard);

  // After INIT: the session reads the board, and runs the program to main
  // (loaded anew on a board started afresh).
  const std::string after = c.kill ? "L " + MipsProgram("demo") + "\nG main\n" : "D 800110C0\nG 80010690\n";
  const ScriptRun run = board().RunScript(plan.setup + plan.faulted + "INIT\n" + after,
                                          {.com1 = proxy.portMapping(), .timeoutSeconds = kScriptTimeoutSeconds});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(proxy.struck()) << run.output;

  const std::string faulted = plan.faulted.substr(0, plan.faulted.size() - 1);
  const std::string reply = Reply(run.output, faulted + "\n");
  EXPECT_NE(reply.find(c.message), std::string::npos) << reply;
  EXPECT_FALSE(HasLinkMessage(Reply(run.output, "INIT\n"))) << run.output;
  const std::string stop = c.kill ? Reply(run.output, "G main\n") : Reply(run.output, "G 80010690\n");
  EXPECT_NE(stop.find("PC:80010690"), std::string::npos) << run.output;
  EXPECT_FALSE(HasLinkMessage(stop)) << stop;

  // Through a fresh connection: the code as loaded, no break word in it, and
  // the dump after INIT showing the board's bytes.
  MonitorClient client(board().port());
  ASSERT_TRUE(client.Synchronise());
  const std::optional<std::vector<std::uint8_t>> code = client.ReadMemory(kCodeStart, kCodeLength);
  ASSERT_TRUE(code.has_value());
  for (std::size_t i = 0; i + 4 <= code->size(); i += 4) {
    const std::uint32_t word = (*code)[i] << 24 | (*code)[i + 1] << 16 | (*code)[i + 2] << 8 | (*code)[i + 3];
    for (std::uint32_t breakWord : kBreakWords) EXPECT_NE(word, breakWord) << std::hex << kCodeStart + i;
  }
  if (c.kill) return;
  const std::optional<std::vector<std::uint8_t>> data = client.ReadMemory(kData, 16);
  ASSERT_TRUE(data.has_value());
  const std::string good = DumpLine(kData, *data);
  const std::vector<std::string> shown = LinesStartingWith(run.output, "800110C0");
  ASSERT_FALSE(shown.empty()) << run.output;
  EXPECT_EQ(shown.back().substr(0, good.size()), good) << run.output;
  // What the faulty line brought is shown as unreadable, never as the board's bytes.
  for (const std::string& line : shown) {
    if (line.find("??") == std::string::npos) {
      EXPECT_EQ(line.substr(0, good.size()), good) << run.output;
    }
  }
}

// clang-format off
const LinkFault kLinkFaults[] = {
    {"LoadDropped",          Operation::Load,         FaultAction::Drop,   false, kSequenceFailed},
    {"LoadAdded",            Operation::Load,         FaultAction::Add,    false, kSequenceFailed},
    {"LoadGarbled",          Operation::Load,         FaultAction::Garble, false, kSequenceFailed},
    {"LoadLate",             Operation::Load,         FaultAction::Delay,  false, kSequenceFailed},
    {"LoadClosed",           Operation::Load,         FaultAction::Close,  false, kSequenceFailed},
    {"LoadKilled",           Operation::Load,         FaultAction::Close,  kKill,  kSequenceFailed},
    {"DumpDropped",          Operation::Dump,         FaultAction::Drop,   false, kSequenceFailed},
    {"DumpAdded",            Operation::Dump,         FaultAction::Add,    false, kSequenceFailed},
    {"DumpGarbled",          Operation::Dump,         FaultAction::Garble, false, kSequenceFailed},
    {"DumpLate",             Operation::Dump,         FaultAction::Delay,  false, kReceiveTimeout},
    {"DumpClosed",           Operation::Dump,         FaultAction::Close,  false, kLineFailed},
    {"DumpKilled",           Operation::Dump,         FaultAction::Close,  kKill,  kLineFailed},
    {"PlantDropped",         Operation::Plant,        FaultAction::Drop,   false, kSequenceFailed},
    {"PlantAdded",           Operation::Plant,        FaultAction::Add,    false, kSequenceFailed},
    {"PlantGarbled",         Operation::Plant,        FaultAction::Garble, false, kSequenceFailed},
    {"PlantLate",            Operation::Plant,        FaultAction::Delay,  false, kSequenceFailed},
    {"PlantClosed",          Operation::Plant,        FaultAction::Close,  false, kSequenceFailed},
    {"PlantKilled",          Operation::Plant,        FaultAction::Close,  kKill,  kSequenceFailed},
    {"StepDropped",          Operation::Step,         FaultAction::Drop,   false, kCpuHung},
    {"StepAdded",            Operation::Step,         FaultAction::Add,    false, kSequenceFailed},
    {"StepGarbled",          Operation::Step,         FaultAction::Garble, false, kCpuHung},
    {"StepLate",             Operation::Step,         FaultAction::Delay,  false, kCpuHung},
    {"StepClosed",           Operation::Step,         FaultAction::Close,  false, kLineFailed},
    {"StepKilled",           Operation::Step,         FaultAction::Close,  kKill,  kLineFailed},
    {"StopDropped",          Operation::Stop,         FaultAction::Drop,   false, kSequenceFailed},
    {"StopAdded",            Operation::Stop,         FaultAction::Add,    false, kSequenceFailed},
    {"StopGarbled",          Operation::Stop,         FaultAction::Garble, false, kSequenceFailed},
    {"StopLate",             Operation::Stop,         FaultAction::Delay,  false, kSequenceFailed},
    {"StopClosed",           Operation::Stop,         FaultAction::Close,  false, kSequenceFailed},
    {"StopKilled",           Operation::Stop,         FaultAction::Close,  kKill,  kSequenceFailed},
    {"RegisterReadDropped",  Operation::RegisterRead, FaultAction::Drop,   false, kSequenceFailed},
    {"RegisterReadAdded",    Operation::RegisterRead, FaultAction::Add,    false, kSequenceFailed},
    {"RegisterReadGarbled",  Operation::RegisterRead, FaultAction::Garble, false, kSequenceFailed},
    {"RegisterReadLate",     Operation::RegisterRead, FaultAction::Delay,  false, kReceiveTimeout},
    {"RegisterReadClosed",   Operation::RegisterRead, FaultAction::Close,  false, kLineFailed},
    {"RegisterReadKilled",   Operation::RegisterRead, FaultAction::Close,  kKill,  kLineFailed},
    {"ServedCallClosed",     Operation::ServedCall,   FaultAction::Close,  false, kLineFailed},
    {"ServedCallKilled",     Operation::ServedCall,   FaultAction::Close,  kKill,  kLineFailed},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, LinkFaultScript, ::testing::ValuesIn(kLinkFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The board dies during a load and stays away: every command that needs it
// says so when it fails, not at the next command.
class DeadBoardScript : public BoardTest {};

TEST_F(DeadBoardScript, EachCommandThatNeedsTheBoardSaysItFailed) {
  FaultProxy proxy(board().port());
  ASSERT_TRUE(proxy.started());
  proxy.Arm({Command('Q', {kCodeStart}), 1, 0, FaultAction::Close}, [&] { board().StopBoard(); });
  const ScriptRun run = board().RunScript("L " + MipsProgram("demo") + "\nG\nINIT\nG\nRESET\nD 80010000\n",
                                          {.com1 = proxy.portMapping(), .timeoutSeconds = kScriptTimeoutSeconds});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string noMonitor = "モニタプログラムに接続できません";
  EXPECT_NE(Reply(run.output, "G\n").find(kSequenceFailed), std::string::npos) << run.output;
  EXPECT_NE(Reply(run.output, "INIT\n").find(noMonitor), std::string::npos) << run.output;
  EXPECT_NE(Reply(From(run.output, ">INIT"), "G\n").find(noMonitor), std::string::npos) << run.output;
  EXPECT_NE(Reply(run.output, "RESET\n").find(noMonitor), std::string::npos) << run.output;
  EXPECT_NE(Reply(run.output, "D 80010000\n").find("????"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace melotax::test
