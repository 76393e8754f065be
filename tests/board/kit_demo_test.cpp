// The kit's programs loaded and run through the monitor the way the debugger
// does it. The demo's console calls stop on a go-till BREAK at orvan_syscall,
// are served from r1/r2, and the run goes on behind the entry.
#include <gtest/gtest.h>

#include <string>

#include "elf_image.h"
#include "monitor_harness.h"

namespace board {
namespace {

using namespace wire;

constexpr uint32_t kGoTillBreak = 0x000000CD;  // BREAK with code 3
constexpr size_t kBlockChunk = 256;

class KitDemo : public ::testing::TestWithParam<bool>, public MonitorHarness {
protected:
    KitDemo() : MonitorHarness(GetParam()) {}

    // Loads the segments with block writes, as the host does.
    void load(const ElfImage& image)
    {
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
                ASSERT_EQ(exchange(command('R', {start, segment.vaddr + segment.memorySize, 0})),
                          std::vector<uint8_t>{0});
            }
        }
    }

    std::string readString(uint32_t address)
    {
        std::string text;
        for (;;) {
            const std::vector<uint8_t> answer = exchange(command('@', {address++}));
            if (answer.size() != 2 || answer[0] == 0 || text.size() > 4096)
                return text;
            text += char(answer[0]);
        }
    }

    // Runs from `entry` until the program stops anywhere but the system-call
    // entry, serving console calls; returns the console text and the last PC.
    std::pair<std::string, uint32_t> runServingSystemCalls(uint32_t entry, uint32_t syscallEntry)
    {
        writeWords(syscallEntry, {kGoTillBreak});
        std::string console;
        uint32_t pc = entry;
        for (int calls = 0; calls < 10000; ++calls) {
            go(pc);
            const std::vector<uint8_t> stop = runUntilAnswer(1000);
            EXPECT_EQ(stop, std::vector<uint8_t>{0xFF});
            EXPECT_EQ(exchange(command('U') + command('w')), (std::vector<uint8_t>{kAck, kAck}));
            const std::vector<uint32_t> gprs = readGprs();
            pc = gprs[kPcSlot];
            if (pc != syscallEntry || stop != std::vector<uint8_t>{0xFF})
                break;
            EXPECT_EQ(gprs[1] & 0xFF00, 0xFE00u);
            switch (gprs[1] & 0xFF) {
            case 0:
                console += char(gprs[2]);
                break;
            case 2:
                console += readString(gprs[2]) + "\n";
                break;
            default:
                ADD_FAILURE() << "unexpected system call " << gprs[1];
            }
            pc += 4;  // leave the entry's zero word behind
        }
        return {console, pc};
    }
};

INSTANTIATE_TEST_SUITE_P(ByteOrder, KitDemo, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Big" : "Little"; });

TEST_P(KitDemo, TheShopPrintsItsDayThroughSystemCallsAndEndsOnTheExitBreak)
{
    const ElfImage image = ElfImage::fromFile(GetParam() ? DEMO_ELF_EB : DEMO_ELF_EL);
    ASSERT_EQ(image.bigEndian(), GetParam());
    EXPECT_EQ(image.entry(), 0x80010000u);
    const auto syscall = image.symbol("orvan_syscall");
    const auto exit = image.symbol("kit_exit");
    const auto status = image.symbol("kit_exit_status");
    ASSERT_TRUE(syscall && exit && status);

    load(image);
    const auto [console, pc] = runServingSystemCalls(image.entry(), *syscall);
    EXPECT_EQ(console,
              "MELOTAX demo shop\n"
              "Stock:\n"
              "  apple: 20 at 0.45\n"
              "  pear: 15 at 0.60\n"
              "  plum: 25 at 0.30\n"
              "  total value 25.50\n"
              "3 x apple: filled, charged 1.35\n"
              "12 x pear: filled, charged 6.48\n"
              "1 x banana: unknown item\n"
              "40 x plum: not enough stock\n"
              "6 x apple: filled, charged 2.57\n"
              "Orders filled: 3, takings 10.40\n"
              "Stock:\n"
              "  apple: 11 at 0.45\n"
              "  pear: 3 at 0.60\n"
              "  plum: 25 at 0.30\n"
              "  total value 14.25\n");
    EXPECT_EQ(pc, *exit);
    EXPECT_EQ(le32(exchange(command('B', {*status})), 0), 3u);  // main's result: orders filled
}

TEST_P(KitDemo, TheSpinProgramRunsUntilTheBreakSignalStopsItInsideMain)
{
    const ElfImage image = ElfImage::fromFile(GetParam() ? SPIN_ELF_EB : SPIN_ELF_EL);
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

}  // namespace
}  // namespace board
