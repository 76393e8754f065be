/*
 * Calls the link's operations against a simulated monitor and checks the error texts, the log
 * keywords, the byte log and the register, TLB and FPU transfers. A test sets up the monitor's
 * state, connects, then compares what an operation returned with that state or with the text in
 * VkdMon.log. Options have to be set before makeLink(), and makeLink() has to run before
 * connect(). A return value of 0 does not show that something was done: unsupported operations,
 * register numbers past the end and refused calls return it too, so the tests also look at the
 * values or the log.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/link/link_fixture.h"

using namespace melotax;
using linktest::LinkTest;

namespace {

class LumOperationsTest : public LinkTest {};

struct TextCase {
  uint32_t code;
  bool japanese;
  std::string text;
};

class ErrorTexts : public LinkTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ErrorTexts, TextOfCode) {
  const TextCase& c = GetParam();
  // The code sits from bit 2 up, so Cause is 0x30, and the texts for 176 and 177 show it as
  // 0000000C. It is set before the link is opened and initialised.
  monitor.cp0[13] = 12 << 2;  // Cause: exception code 12
  LumOpenParams params;
  params.japanese = c.japanese;
  ASSERT_EQ(link->LumOpen(params), 1u);
  link->LumInit();
  link->LumInit();
  std::string text;
  EXPECT_EQ(link->LumGetErrorString(c.code, text), 0u);
  EXPECT_EQ(text, c.text);
}

// Codes without a text of their own, here 0, 175 and 178, give the fallback with the number in
// decimal, while 176 and 177 append the exception code as eight hex digits. The last Japanese
// string is split where a hex escape is followed by f or C, since these are hex digits and would
// be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTexts,
    ::testing::Values(TextCase{1, false, "Communication error."}, TextCase{14, false, "Cannot connect to VKD monitor"},
                      TextCase{20, false, "Communication sequence failed"},
                      TextCase{26, false, "SysCall trap detected"}, TextCase{172, false, "H/W Break"},
                      TextCase{173, false, "Force Break"}, TextCase{174, false, "S/W Break"},
                      TextCase{179, false, "Force Break"}, TextCase{175, false, "UnKnown error.(175)"},
                      TextCase{178, false, "UnKnown error.(178)"}, TextCase{0, false, "UnKnown error.(0)"},
                      TextCase{177, false, "Exception trap detected code=0000000C"},
                      TextCase{176, false, "Unknown Exception detected code=0000000C"},
                      // CP932: "モニタプログラムに接続できません"
                      TextCase{14, true,
                               "\x83\x82\x83j\x83^\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xC9\x90\xDA\x91\xB1"
                               "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},
                      // "PCIデバイスにｱｸｾｽできません": half-width katakana are single bytes
                      TextCase{9, true,
                               "PCI\x83"
                               "f\x83o\x83"
                               "C\x83X\x82\xC9\xB1\xB8\xBE\xBD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"}));

TEST_F(LumOperationsTest, LogKeywordsSwitchTheLogs) {
  connect();
  EXPECT_FALSE(link->log().byteLogOpen());
  std::string command = "\xFClogon";
  EXPECT_EQ(link->LumCommand(command, 0), 0u);
  EXPECT_TRUE(command.empty());
  EXPECT_TRUE(link->log().byteLogOpen());
  uint8_t b[4];
  uint32_t length = 4;
  link->LumReadMemory(MemRequest{4, 0x100}, length, b);
  command = "\xFCLOGOFF ";  // a trailing blank matches nothing
  link->LumCommand(command, 0);
  EXPECT_TRUE(link->log().byteLogOpen());
  // Mixed case here, lower case in logon above: the case does not matter, so it was the blank
  // alone that kept the previous command from matching.
  command = "\xFCLogOff";
  link->LumCommand(command, 0);
  EXPECT_FALSE(link->log().byteLogOpen());
  const std::string log = linktest::readText(logDir / "VkdMon.log");
  EXPECT_NE(log.find("BEGIN { LumCommand() vkderr - 00000000"), std::string::npos) << log;
  EXPECT_NE(log.find("BEGIN { LumReadMemory() address - 00000100"), std::string::npos) << log;
  EXPECT_NE(log.find(": SND(T-C) 50 \n"), std::string::npos) << log;
  EXPECT_NE(log.find("# End of Logging"), std::string::npos) << log;
  // E is a hex digit, so an unsplit literal would draw it into the escape; the split ends the
  // escape before the keyword.
  command =
      "\xFC"
      "ERRON";
  link->LumCommand(command, 0);
  EXPECT_TRUE(link->log().errorLogFlag);
}

TEST_F(LumOperationsTest, ByteLogOfOneMemoryRead) {
  options.byteLog = true;
  makeLink();
  connect();
  // Taken after connect(), so that cutting off this length leaves only the entries of the one
  // read.
  const std::string before = linktest::readText(logDir / "VkdMon.log");
  uint32_t value = 0;
  uint32_t length = 4;
  // Four bytes are wanted, but the request covers a whole 16-byte line: the logged bytes are the
  // start 0x100 and the end 0x110, low byte first. 50 is the letter P of the block read command.
  ASSERT_EQ(link->LumReadMemory(MemRequest{4, 0x100}, length, reinterpret_cast<uint8_t*>(&value)), 0u);
  const LogTime t = clock.localTime();
  char stamp[32];
  // A log entry begins with its line break instead of ending with one, so the expected text has
  // none at its end. One stamp serves for all the entries because the test clock is not expected
  // to advance between them.
  std::snprintf(stamp, sizeof stamp, "\n%02u:%02u:%02u.%03u: ", t.hour, t.minute, t.second, t.millisecond);
  const std::string s(stamp);
  const std::string blanks(15, ' ');
  // The block's payload is not logged; its command, fields and acknowledge are.
  EXPECT_EQ(linktest::readText(logDir / "VkdMon.log").substr(before.size()),
            s + "BEGIN { LumReadMemory() address - 00000100" + s + "  INFO  " + blanks + " kind    - 00000004" + s +
                "  INFO  " + blanks + " len     - 00000004" + s + "SND(T-C) 50 " + s +
                "SND(T-D) 00 01 00 00 10 01 00 00 " + s + "RCV(T-R) 06 " + s +
                "} END   LumReadMemory() vkderr - 00000000");
}

TEST_F(LumOperationsTest, UnsupportedOperationsOnlyLog) {
  options.byteLog = true;
  makeLink();
  connect();
  for (std::string_view name : kUnsupportedLumOperations) EXPECT_EQ(link->LumUnsupported(name), 0u);
  const std::string log = linktest::readText(logDir / "VkdMon.log");
  EXPECT_NE(log.find("  INFO  LumTrace ?????? - 00000000"), std::string::npos) << log;
  EXPECT_TRUE(monitor.commands.empty());
}

TEST_F(LumOperationsTest, RegisterNumbersAreTwiceTheSlot) {
  monitor.gpr[7] = 0x77;
  monitor.gpr[33] = 0x4141;  // HI
  monitor.cp0[14] = 0xE0E0;  // EPC
  connect();
  uint32_t v = 0;
  // The slot is the number divided by 2 with the remainder dropped: 14 and 15 both give slot 7,
  // and 66 gives slot 33. CP0 starts at slot 35, so 70 + 2 * 14 = 98 gives slot 49, which is CP0
  // 14.
  EXPECT_EQ(link->LumGetReg(14, v), 0u);
  EXPECT_EQ(v, 0x77u);
  EXPECT_EQ(link->LumGetReg(15, v), 0u);
  EXPECT_EQ(v, 0x77u);
  EXPECT_EQ(link->LumGetReg(66, v), 0u);
  EXPECT_EQ(v, 0x4141u);
  EXPECT_EQ(link->LumGetReg(70 + 2 * 14, v), 0u);
  EXPECT_EQ(v, 0xE0E0u);
  uint64_t v64 = 0;
  EXPECT_EQ(link->LumGetReg64(64, v64), 0u);
  // The upper half stays 0: an address with bit 31 set is not sign-extended.
  EXPECT_EQ(v64, 0xA0010000u);
  RegisterBlock block{};
  EXPECT_EQ(link->LumReadAllReg(block), 0u);
  EXPECT_EQ(block[7], 0x77u);
  EXPECT_EQ(block[kGprSlots + 14], 0xE0E0u);
  block[8] = 0x88;
  block[kGprSlots + 7] = 0xDEAD;  // CP0 7 is not moved
  EXPECT_EQ(link->LumWriteAllReg64(block), 0u);
  // link->monitor() holds the link's own register copy, and the write is checked there, not in the
  // simulated target.
  EXPECT_EQ(link->monitor().gpr()[8], 0x88u);
  EXPECT_EQ(link->monitor().cp0()[7], 0u);
  EXPECT_EQ(link->LumGetReg(1000, v), 0u);  // beyond the slots: nothing there
  EXPECT_EQ(v, 0u);
}

TEST_F(LumOperationsTest, TlbEntriesBothWays) {
  monitor.tlb[3] = {0x11, 0x22, 0x6000, 0x80000000};
  monitor.tlb[4] = {0x33, 0x44, 0x0, 0x80002000};
  connect();
  // The vector's size gives the number of entries, so a read from 3 covers 3 and 4.
  std::vector<TlbRecord> records(2);
  ASSERT_EQ(link->LumGetData(3, records), 0u);
  EXPECT_EQ(records[0].index, 3);
  EXPECT_EQ(records[0].entryLo1, 0x22u);
  EXPECT_EQ(records[0].pageMask, 0x6000u);
  EXPECT_EQ(records[1].entryHi, 0x80002000u);
  records[1].entryLo0 = 0x99;
  // The start argument decides where the entries go, not the index kept in the records: what came
  // from 3 and 4 lands in 10 and 11.
  ASSERT_EQ(link->LumSetData(10, records), 0u);
  EXPECT_EQ(monitor.tlb[11].lo0, 0x99u);
  EXPECT_EQ(monitor.tlb[10].mask, 0x6000u);
}

struct FpuCase {
  bool littleEndian;
  bool fr;
};

class FpuTransfer : public LinkTest, public ::testing::WithParamInterface<FpuCase> {};

TEST_P(FpuTransfer, ReadsAndWritesEveryRegister) {
  monitor.littleEndian = GetParam().littleEndian;
  // Bit 15 of Config means big-endian, so it has to agree with the byte order the simulated
  // monitor uses.
  monitor.cp0[16] = GetParam().littleEndian ? 0 : 1u << 15;
  // The two halves differ in each register: number 4 holds 0x50 in the high word and 4 in the low
  // one, so a swapped or misplaced half shows.
  for (int r = 0; r < 32; ++r)
    monitor.fpr[static_cast<size_t>(r)] = 0x1000000000ull * (r + 1) + static_cast<unsigned>(r);
  monitor.fcr31 = 0x01000003;
  connect();
  // FR is bit 26 of Status, set here in the link's own copy once the connection is made.
  link->monitor().cp0()[12] = GetParam().fr ? 1u << 26 : 0;
  FpuBlock block;
  ASSERT_EQ(link->LumReadAllFPUReg(block), 0u);
  EXPECT_EQ(block.fcr31, 0x01000003u);
  for (size_t r = 0; r < 32; ++r) {
    if (GetParam().fr || r % 2 == 0) {
      EXPECT_EQ(block.fpr[r], monitor.fpr[r]) << r;
    } else {
      // With FR clear an odd register's low word is the high word of the even one.
      EXPECT_EQ(block.fpr[r] & 0xFFFFFFFFu, monitor.fpr[r - 1] >> 32) << r;
    }
  }
  // Registers 4 and 5 get the low words 12 and 15. With FR set, register 4 arrives whole, its
  // 0xABCD included; with FR clear the two low words join to 15 << 32 | 12.
  for (int r = 0; r < 32; ++r) block.fpr[static_cast<size_t>(r)] = 0xABCD000000000000ull | static_cast<unsigned>(r * 3);
  ASSERT_EQ(link->LumWriteAllFPUReg(block), 0u);
  // With FR clear an even register's high half is the odd register's low word.
  EXPECT_EQ(monitor.fpr[4], GetParam().fr ? 0xABCD00000000000Cull : (15ull << 32) | 12u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FpuTransfer,
                         ::testing::Values(FpuCase{true, true}, FpuCase{true, false}, FpuCase{false, true},
                                           FpuCase{false, false}));

TEST_F(LumOperationsTest, RefusalWritesTheStatusLine) {
  options.byteLog = true;
  makeLink();
  connect();
  link->monitor().setLinkState(kLinkRunning);
  uint32_t v = 0;
  EXPECT_EQ(link->LumGetReg(0, v), 0u);
  const std::string log = linktest::readText(logDir / "VkdMon.log");
  // A refused call ends with a status entry, where the accepted read in ByteLogOfOneMemoryRead
  // ends with vkderr.
  EXPECT_NE(log.find("} END   LumGetReg() status - 00000001"), std::string::npos) << log;
}

}  // namespace
