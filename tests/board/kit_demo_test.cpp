// The kit's programs loaded and run through the monitor the way the debugger
// does it. The demo's console calls stop on a go-till BREAK at orvan_syscall,
// are served from r1/r2, and the run goes on behind the entry.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "board/elf_image.h"
#include "tests/board/monitor_harness.h"
#include "tests/support/demo_program.h"
#include "tests/support/program_paths.h"

namespace board {
namespace {

using namespace wire;

constexpr uint32_t kGoTillBreak = 0x000000CD;  // BREAK with code 3
constexpr size_t kBlockChunk = 256;

class KitDemo : public ::testing::TestWithParam<bool>, public MonitorHarness {
 protected:
  KitDemo() : MonitorHarness(GetParam()) {}

  // The parameter is true for a big-endian board.
  std::string ProgramOfThisOrder(const std::string& name) const {
    return melotax::test::MipsProgram(name, !GetParam());
  }

  // Loads the segments with block writes, as the host does.
  void load(const ElfImage& image) {
    for (const ElfSegment& segment : image.segments()) {
      for (size_t at = 0; at < segment.bytes.size(); at += kBlockChunk) {
        const size_t length = std::min(kBlockChunk, segment.bytes.size() - at);
        const uint32_t start = segment.vaddr + uint32_t(at);
        std::vector<uint8_t> write = command('Q', {start, start + uint32_t(length)});
        write.insert(write.end(), segment.bytes.begin() + at, segment.bytes.begin() + at + length);
        ASSERT_EQ(exchange(write), std::vector<uint8_t>{kAck});
      }
      if (segment.memorySize > segment.bytes.size()) {
        const uint32_t start = segment.vaddr + uint32_t(segment.bytes.size());
        ASSERT_EQ(exchange(command('R', {start, segment.vaddr + segment.memorySize, 0})), std::vector<uint8_t>{0});
      }
    }
  }

  std::string readString(uint32_t address) {
    std::string text;
    for (;;) {
      const std::vector<uint8_t> answer = exchange(command('@', {address++}));
      if (answer.size() != 2 || answer[0] == 0 || text.size() > 4096) return text;
      text += char(answer[0]);
    }
  }

  // A system call as the host sees it: the function (r1 & 0xFF) and r2.
  // The answer is the new r2.
  using SystemCall = std::function<uint32_t(uint32_t function, uint32_t argument)>;

  // Runs from `entry` until the program stops anywhere but the system-call
  // entry, serving each call there; returns the last PC.
  uint32_t runServingSystemCalls(uint32_t entry, uint32_t syscallEntry, const SystemCall& serve) {
    writeWords(syscallEntry, {kGoTillBreak});
    uint32_t pc = entry;
    for (int calls = 0; calls < 10000; ++calls) {
      go(pc);
      const std::vector<uint8_t> stop = runUntilAnswer(1000);
      EXPECT_EQ(stop, std::vector<uint8_t>{0xFF});
      EXPECT_EQ(exchange(command('U') + command('w')), (std::vector<uint8_t>{kAck, kAck}));
      std::vector<uint32_t> gprs = readGprs();
      pc = gprs[kPcSlot];
      if (pc != syscallEntry || stop != std::vector<uint8_t>{0xFF}) break;
      EXPECT_EQ(gprs[1] & 0xFF00, 0xFE00u);
      gprs[2] = serve(gprs[1] & 0xFF, gprs[2]);
      writeGprs(gprs);
      pc += 4;  // leave the entry's zero word behind
    }
    return pc;
  }

  // Console calls only, collected into `console`.
  SystemCall consoleInto(std::string& console) {
    return [this, &console](uint32_t function, uint32_t argument) {
      if (function == 0)
        console += char(argument);
      else if (function == 2)
        for (const char ch : readString(argument)) console += ch == '\r' ? '\n' : ch;  // a CR ends the line
      else
        ADD_FAILURE() << "unexpected system call " << function;
      return argument;
    };
  }

  // The three words of a file call's argument block.
  std::vector<uint32_t> block(uint32_t address) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 3; ++i) words.push_back(le32(exchange(command('B', {address + 4 * i})), 0));
    return words;
  }
};

INSTANTIATE_TEST_SUITE_P(ByteOrder, KitDemo, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Big" : "Little"; });

TEST_P(KitDemo, TheShopPrintsItsDayThroughSystemCallsAndEndsOnTheExitBreak) {
  const ElfImage image = ElfImage::fromFile(ProgramOfThisOrder("demo"));
  ASSERT_EQ(image.bigEndian(), GetParam());
  EXPECT_EQ(image.entry(), 0x80010000u);
  const auto syscall = image.symbol("orvan_syscall");
  const auto exit = image.symbol("kit_exit");
  const auto status = image.symbol("kit_exit_status");
  ASSERT_TRUE(syscall && exit && status);

  load(image);
  std::string console;
  const uint32_t pc = runServingSystemCalls(image.entry(), *syscall, consoleInto(console));
  EXPECT_EQ(console, melotax::test::kDemoConsoleText);
  EXPECT_EQ(pc, *exit);
  EXPECT_EQ(le32(exchange(command('B', {*status})), 0), 3u);  // main's result: orders filled
}

TEST_P(KitDemo, TheSpinProgramRunsUntilTheBreakSignalStopsItInsideMain) {
  const ElfImage image = ElfImage::fromFile(ProgramOfThisOrder("spin"));
  const auto main = image.symbol("main");
  const auto count = image.symbol("spin_count");
  ASSERT_TRUE(main && count);
  load(image);

  go(image.entry());
  EXPECT_TRUE(runUntilAnswer(20).empty());
  monitor_.breakSignal();
  EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  const uint32_t pc = readGprs()[kPcSlot];
  EXPECT_GE(pc, *main);
  EXPECT_LT(pc, *main + 0x100);
  EXPECT_GT(le32(exchange(command('B', {*count})), 0), 0u);
}

TEST_P(KitDemo, EveryHelperReachesTheHostWithItsArgumentsAndGetsItsResult) {
  const ElfImage image = ElfImage::fromFile(ProgramOfThisOrder("kit_calls"));
  const auto syscall = image.symbol("orvan_syscall");
  const auto exit = image.symbol("kit_exit");
  const auto status = image.symbol("kit_exit_status");
  ASSERT_TRUE(syscall && exit && status);
  load(image);

  std::vector<uint32_t> functions;
  const auto serve = [&](uint32_t function, uint32_t argument) -> uint32_t {
    functions.push_back(function);
    switch (function) {
      case 0:  // putchar
        EXPECT_EQ(argument, uint32_t('K'));
        return argument;
      case 1:  // getchar
        return 'k';
      case 2:  // puts
        EXPECT_EQ(readString(argument), "kit");
        return argument;
    }
    const std::vector<uint32_t> words = block(argument);
    switch (function) {
      case 3:  // creat
        EXPECT_EQ(readString(words[0]), "new.txt");
        EXPECT_EQ(words[1], 0x80u);
        return 5;
      case 4:  // open
        EXPECT_EQ(readString(words[0]), "in.txt");
        EXPECT_EQ(words[1], 0x101u);
        EXPECT_EQ(words[2], 0x80u);
        return 6;
      case 5:  // close
        return words[0] == 6 ? 1 : words[0] == 0xFFFFFFFF ? 0 : 0xFFFFFFFF;
      case 6: {  // read: the host delivers "data"
        EXPECT_EQ(words[0], 6u);
        EXPECT_EQ(words[2], 10u);
        const std::vector<uint8_t> data{'d', 'a', 't', 'a'};
        EXPECT_EQ(exchange(command('Q', {words[1], words[1] + 4}) + data), std::vector<uint8_t>{kAck});
        return 4;
      }
      case 7:  // write
        EXPECT_EQ(words[0], 6u);
        EXPECT_EQ(readString(words[1]), "12345");
        EXPECT_EQ(words[2], 5u);
        return 5;
      case 8:  // lseek
        EXPECT_EQ(words, (std::vector<uint32_t>{6, 0xFFFFFFFD, 2}));
        return 123;
    }
    return argument;
  };
  EXPECT_EQ(runServingSystemCalls(image.entry(), *syscall, serve), *exit);
  EXPECT_EQ(functions, (std::vector<uint32_t>{0, 2, 1, 3, 4, 7, 6, 8, 5, 5}));
  EXPECT_EQ(le32(exchange(command('B', {*status})), 0), 0x1FFu);
}

}  // namespace
}  // namespace board
