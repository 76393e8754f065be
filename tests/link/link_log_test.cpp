/*
 * Checks the exact text LinkLog writes to its two files, the byte log VkdMon.log and the error log
 * VkdMon.err. Each test makes its own LinkLog in a fresh directory, sets the flags it needs, calls
 * the log and compares the file as a whole or in part. The clock stands still because nothing here
 * waits, so every time stamp is the same and whole files can be compared.
 */
#include "link/link_log.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/link/fake_monitor.h"
#include "tests/link/link_fixture.h"

using namespace melotax;

namespace {

class LinkLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          (std::string("melotax_log_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by an interrupted run would otherwise be mixed into this one's text.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Tests read the files while the LinkLog still exists, so the checks hold only if each entry has
  // reached the file when its call returns.
  std::string byteLog() { return linktest::readText(dir / "VkdMon.log"); }
  std::string errorLog() { return linktest::readText(dir / "VkdMon.err"); }

  linktest::FakeClock clock;  // 09:01:40.000
  std::filesystem::path dir;
};

// The fake clock starts at 100000 ms, and 100 seconds past nine is 09:01:40. The rate is passed in
// hundreds, so 96 is shown as 9600.
const std::string kHeader =
    "# MELOTAX  Ver 1.00\n# Logging file\n#\n"
    "#   DATE: 2026/12/17  TIME: 09:01:40.000\n"
    "#   PORT: COM1 - 9600\n#\n";

// The header is written even with the log off, followed by a note in place of entries. The
// operation name gains a colon, the form in which error entries print it.
TEST_F(LinkLogTest, HeaderAloneWhenByteLogIsOff) {
  LinkLog log(clock, dir.string());
  log.VkdLogOpen(1, 96, "MELOTAX", "1.00");
  log.VkdLogApi(LogTag::Begin, "LumOpen()", "ComDev", 1);
  EXPECT_EQ(byteLog(), kHeader + "\n# Don't Logging\n");
  EXPECT_FALSE(log.byteLogOpen());
  EXPECT_EQ(log.currentOpName(), "LumOpen():");  // kept even with the log off
}

// 0x300 is passed as the port value but has no place in the line: for kind 9 only the word BUS and
// padding follow.
TEST_F(LinkLogTest, BusPortsShowNoRate) {
  LinkLog log(clock, dir.string());
  log.VkdLogOpen(9, 0x300, "MELOTAX", "1.00");
  EXPECT_NE(byteLog().find("#   PORT: BUS    \n#\n"), std::string::npos);
}

TEST_F(LinkLogTest, SixtyBytesMakeLinesOfTwentyFiveTwentyFiveAndTen) {
  LinkLog log(clock, dir.string());
  // The flag must be set before VkdLogOpen(), which decides whether to write entries or the note
  // that there are none.
  log.byteLogFlag = true;
  log.VkdLogOpen(1, 96, "MELOTAX", "1.00");
  for (int i = 0; i < 60; ++i) log.VkdLogByte(LogDirection::Sent, LogKind::Data, static_cast<uint8_t>(i), false);
  std::string expected = kHeader + "\n09:01:40.000: SND(T-D) ";
  char b[8];
  for (int i = 0; i < 60; ++i) {
    // A line holds 25 bytes, so breaks fall before bytes 25 and 50. A continuation line repeats
    // the time but has blanks where the direction and kind would stand.
    if (i == 25 || i == 50) expected += "\n09:01:40.000:          ";
    std::snprintf(b, sizeof b, "%02X ", i);
    expected += b;
  }
  EXPECT_EQ(byteLog(), expected);
}

// A failed byte starts a line; good bytes of the same kind may follow it there.
TEST_F(LinkLogTest, KindOrDirectionChangeOrFailureStartsANewLine) {
  LinkLog log(clock, dir.string());
  log.byteLogFlag = true;
  log.VkdLogOpen(1, 96, "MELOTAX", "1.00");
  // From 0x50 to the first 0x00 only the kind changes, from 0x10 to the next 0x00 both direction
  // and kind, and at 0xFF only the result, which turns T into F.
  log.VkdLogByte(LogDirection::Sent, LogKind::Command, 0x50, false);
  log.VkdLogByte(LogDirection::Sent, LogKind::Data, 0x00, false);
  log.VkdLogByte(LogDirection::Sent, LogKind::Data, 0x10, false);
  log.VkdLogByte(LogDirection::Received, LogKind::Reply, 0x00, false);
  log.VkdLogByte(LogDirection::Received, LogKind::Reply, 0xFF, true);
  log.VkdLogByte(LogDirection::Received, LogKind::Reply, 0x01, false);
  EXPECT_EQ(byteLog(), kHeader +
                           "\n09:01:40.000: SND(T-C) 50 "
                           "\n09:01:40.000: SND(T-D) 00 10 "
                           "\n09:01:40.000: RCV(T-R) 00 "
                           "\n09:01:40.000: RCV(F-R) FF 01 ");
}

TEST_F(LinkLogTest, OperationLinesAndClose) {
  LinkLog log(clock, dir.string());
  log.byteLogFlag = true;
  log.VkdLogOpen(2, 1152, "MELOTAX", "1.00");
  log.VkdLogApi(LogTag::Begin, "LumRun()", "address", 0x80010000);
  log.VkdLogApi(LogTag::Info, "               ", "kind   ", 4);
  log.VkdLogApi(LogTag::End, "LumRun()", "vkderr", 0);
  log.VkdLogClose();
  log.VkdLogApi(LogTag::Begin, "LumStep()", "address", 0);  // dropped: the log is closed
  const std::string text = byteLog();
  EXPECT_NE(text.find("#   PORT: COM2 - 115200\n"), std::string::npos);
  // Starting with the header's last "#" shows that nothing stands between the header and the first
  // operation. Each entry begins with its newline instead of ending with one.
  const std::string tail = std::string("#\n") +
                           "\n09:01:40.000: BEGIN { LumRun() address - 80010000"
                           "\n09:01:40.000:   INFO  " +
                           std::string(15, ' ') + " kind    - 00000004" +
                           "\n09:01:40.000: } END   LumRun() vkderr - 00000000"
                           "\n\n# End of Logging\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // The name is updated even though the closed log dropped the line.
  EXPECT_EQ(log.currentOpName(), "LumStep():");
}

// The error file has no header, and its entries take the names as given: the colon after
// LumReadMemory() comes from the caller. Decimal 20 appears as 00000014. The byte logged
// afterwards must still go to the other file.
TEST_F(LinkLogTest, ErrorEntriesLeaveTheByteLogWriting) {
  LinkLog log(clock, dir.string());
  log.byteLogFlag = true;
  log.errorLogFlag = true;
  log.VkdLogOpen(1, 96, "MELOTAX", "1.00");
  log.VkdLogError(LogTag::Begin, "LumReadMemory():", "VkdRcvAck()", 20);
  log.VkdLogError(LogTag::End, "VkdRcvAck() ", "Ack.code", 0xFF);
  log.VkdLogByte(LogDirection::Sent, LogKind::Command, 0x42, false);
  EXPECT_EQ(errorLog(),
            "\n09:01:40.000: BEGIN { LumReadMemory(): VkdRcvAck() - 00000014"
            "\n09:01:40.000: } END   VkdRcvAck()  Ack.code - 000000FF");
  EXPECT_TRUE(log.byteLogOpen());
  EXPECT_EQ(byteLog(), kHeader + "\n09:01:40.000: SND(T-C) 42 ");
}

// The flag is looked at on each call, and error entries need no VkdLogOpen() first.
TEST_F(LinkLogTest, ErrorLogIsWrittenOnlyWithItsFlag) {
  LinkLog log(clock, dir.string());
  log.VkdLogError(LogTag::Begin, "x", "y", 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "VkdMon.err"));
  log.errorLogFlag = true;
  log.VkdLogError(LogTag::Begin, "x", "y", 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "VkdMon.err"));
  log.VkdDeleteErrorLog();
  EXPECT_FALSE(std::filesystem::exists(dir / "VkdMon.err"));
}

}  // namespace
