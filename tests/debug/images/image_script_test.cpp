// RD and WR typed into melotax-script against the simulated board: S-record
// and plain image round trips, GNU objcopy as the oracle of the S-record
// files, the edge cases of the file formats and every message; with them
// the trace display on a link without trace memory, TLB entries edited by
// field name and read back from the board, and NC.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

class ImageScript : public BoardTest {
 protected:
  // What melotax-script printed for the keys.
  std::string Run(const std::string& keys) { return board().RunScript(keys).output; }
  std::string Slurp(const std::string& name) const { return FileText(board().directory() / name); }
  void Spill(const std::string& name, const std::string& text) const {
    std::ofstream(board().directory() / name, std::ios::binary) << text;
  }
  // Runs the tool in the session's folder; false when it failed.
  bool Tool(const std::string& command) const {
    return std::system(("cd '" + board().directory().string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
  }
};

bool HaveObjcopy() { return std::system("mips-linux-gnu-objcopy --version >/dev/null 2>&1") == 0; }

// The bytes of the D lines ("80001000  00 01 ... 0F  ascii") in the output.
std::string DumpBytes(const std::string& output) {
  // A dump line: eight address digits, two blanks, then sixteen bytes of two
  // digits in a column of 49 characters, then the characters.
  std::string bytes;
  std::istringstream lines(output);
  std::string text;
  while (std::getline(lines, text)) {
    if (text.size() < 12 || text.find_first_not_of("0123456789ABCDEF") != 8 || text.compare(8, 2, "  ") != 0) continue;
    std::istringstream column(text.substr(10, 49));
    std::string pair;
    while (column >> pair) bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

TEST_F(ImageScript, WrittenSRecordsHoldWhatDShowsAsObjcopyReadsThem) {
  if (!HaveObjcopy()) GTEST_SKIP() << "no objcopy";
  const std::string out =
      Run("F 80001000,8000104A,1,2,3,4,5,6,7,0FD,0FE,0FF\n"
          "EW 80001010,0BEEF\n"
          "WR x.S,80001000,8000104A\n"
          "D 80001000,8000104A\n");
  EXPECT_NE(out.find("\nWrite X.S\nComplete: 80001000-8000104A\n"), std::string::npos) << out;
  const std::string shown = DumpBytes(From(out, ">D 80001000")).substr(0, 0x4B);
  ASSERT_EQ(shown.size(), 0x4Bu) << out;
  ASSERT_TRUE(Tool("mips-linux-gnu-objcopy -I srec -O binary X.S x.bin"));
  EXPECT_EQ(Slurp("x.bin"), shown);
  // Three records of 32, 32 and 11 bytes, then the end record.
  const std::string records = Slurp("X.S");
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 4);
  EXPECT_NE(records.find("\r\nS31080001040"), std::string::npos) << records;
  EXPECT_NE(records.find("\r\nS70500000000FA\r\n"), std::string::npos) << records;
}

TEST_F(ImageScript, ObjcopyRecordsOfTheDemoLoadAsLDoes) {
  if (!HaveObjcopy()) GTEST_SKIP() << "no objcopy";
  ASSERT_TRUE(Tool("mips-linux-gnu-objcopy -O srec '" + MipsProgram("demo") + "' DEMO.S"));
  ASSERT_TRUE(Tool("mips-linux-gnu-objcopy -O binary '" + MipsProgram("demo") + "' demo.bin"));
  // The demo's code and constants, 0x11E0 bytes from 0x80010000, as L puts
  // them and as RD puts the records there and 0x100000 further on; each read
  // back in a plain image. L moves the working directory to the program's,
  // so the files are named with their folder.
  const std::string dir = board().directory().string() + "/";
  const std::string out = Run("L " + MipsProgram("demo") + "\nWR " + dir +
                              "LOADED.BIN,80010000,800111DF\n"
                              "F 80010000,800111DF,0EE\n"
                              "RD " +
                              dir +
                              "DEMO.S\n"
                              "WR " +
                              dir +
                              "READ.BIN,80010000,800111DF\n"
                              "F 80110000,801111DF,0EE\n"
                              "RD " +
                              dir +
                              "DEMO.S,100000\n"
                              "WR " +
                              dir + "MOVED.BIN,80110000,801111DF\n");
  EXPECT_NE(out.find("DEMO.S\nComplete: 80010000-800111DF\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DEMO.S\nComplete: 80110000-801111DF\n"), std::string::npos) << out;
  const std::string image = Slurp("demo.bin");
  ASSERT_EQ(image.size(), 0x11E0u);
  EXPECT_TRUE(Slurp("LOADED.BIN") == image);
  EXPECT_TRUE(Slurp("READ.BIN") == image);
  EXPECT_TRUE(Slurp("MOVED.BIN") == image);
}

TEST_F(ImageScript, AnOddRangeComesBackAloneWithNothingAfterIt) {
  const std::string out =
      Run("F 80002000,8000203F,0AA\n"
          "WR ODD.S,80002000,80002022\n"
          "F 80002000,8000203F,0\n"
          "RD ODD.S\n"
          "D 80002000,8000203F\n");
  EXPECT_NE(out.find("\nRead ODD.S\nComplete: 80002000-80002022\n"), std::string::npos) << out;
  EXPECT_EQ(DumpBytes(From(out, ">D 80002000")), std::string(0x23, '\xAA') + std::string(0x1D, '\0'));
  // The last record holds the three bytes left, no padding.
  EXPECT_NE(Slurp("ODD.S").find("\r\nS30880002020AAAAAA"), std::string::npos) << Slurp("ODD.S");
}

TEST_F(ImageScript, PlainImagesGoWhereTheLoadAddressSays) {
  const std::string out =
      Run("F 80003000,8000301F,10,20,30\n"
          "WR PLAIN.BIN,80003000,8000301E\n"
          "RD PLAIN.BIN,80004000\n"
          "D 80004000,8000401F\n"
          "RD PLAIN.BIN\n");
  EXPECT_NE(out.find("\nWrite PLAIN.BIN\nComplete: 80003000-8000301E\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nRead PLAIN.BIN\nComplete: 80004000-8000401E\n"), std::string::npos) << out;
  std::string expected;
  for (int i = 0; i < 31; ++i) expected += static_cast<char>(0x10 * (i % 3 + 1));
  EXPECT_EQ(DumpBytes(From(out, ">D 80004000")), expected + '\0');
  EXPECT_EQ(Slurp("PLAIN.BIN"), expected);
  // A plain image needs its load address.
  EXPECT_NE(From(out, ">RD PLAIN.BIN\n").find("コマンドのフォーマットが不正です"), std::string::npos) << out;
}

constexpr const char* kSixteenAtZero =
    "S1130000000102030405060708090A0B0C0D0E0F74\r\n"
    "S9030000FC\r\n";

struct EdgeCase {
  const char* name;
  const char* file;  // written as PROG first, when set
  const char* contents;
  const char* keys;
  const char* expected;  // in the output after the keys
};

class ImageEdgeCases : public ImageScript, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ImageEdgeCases, ReportAsTheFormatsSay) {
  const EdgeCase& c = GetParam();
  if (c.file != nullptr) Spill(c.file, c.contents);
  const std::string out = Run(c.keys);
  EXPECT_NE(out.find(c.expected), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageEdgeCases,
    ::testing::Values(
        // Sixteen bytes in an S1 record at 0, moved by the offset into the board's RAM.
        EdgeCase{"S1AtZeroWithOffset", "ZERO.S", kSixteenAtZero, "RD ZERO.S,80000000\nD 80000000,8000000F\n",
                 "Complete: 80000000-8000000F\n>D 80000000,8000000F\n"
                 "80000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F"},
        EdgeCase{"S1AtZeroWithOffset8000", "ZERO.S", kSixteenAtZero, "RD ZERO.S,80008000\n",
                 "Complete: 80008000-8000800F\n"},
        // Address 0 lies outside the memory map.
        EdgeCase{"S1AtZeroOutsideTheMap", "ZERO.S", kSixteenAtZero, "RD ZERO.S\n", "\nバス／アドレス／マップエラー"},
        EdgeCase{"HexFileOfRecordsNeedsNoAddress", "PROG.HEX",
                 "S00600004844521B\r\nS1130000000102030405060708090A0B0C0D0E0F74\r\n"
                 "S1131000000102030405060708090A0B0C0D0E0F64\r\nS9030000FC\r\n",
                 "RD PROG.HEX,80100000\n", "Complete: 80100000-8010100F\n"},
        EdgeCase{"HexFileOfOtherLinesNeedsAnAddress", "PROG.HEX", ":10000000\r\nS1\r\nS1\r\nS9\r\n", "RD PROG.HEX\n",
                 ">RD PROG.HEX\n コマンドのフォーマットが不正です"},
        EdgeCase{"EqualEndsAreRefused", nullptr, nullptr, "WR EQ.S,80000000,80000000\n",
                 ">WR EQ.S,80000000,80000000\n コマンドのフォーマットが不正です"},
        EdgeCase{"LeftOverTextIsRefused", nullptr, nullptr, "WR EQ.S,80000000,80000010,0 X\n",
                 ">WR EQ.S,80000000,80000010,0 X\n コマンドのフォーマットが不正です"},
        EdgeCase{"NoName", nullptr, nullptr, "RD\n", ">RD\n コマンドのフォーマットが不正です"},
        EdgeCase{"MissingFile", nullptr, nullptr, "RD NONE.S\n", ">RD NONE.S\n 指定ファイルがありません"},
        EdgeCase{"BadChecksum", "BAD.S", "S1138000000102030405060708090A0B0C0D0E0F75\r\nS9030000FC\r\n",
                 "RD BAD.S\nD 80008000,80008003\n",
                 " チェックサム エラー\n>D 80008000,80008003\n80008000  00 00 00 00"},
        EdgeCase{"EndsInsideARecord", "CUT.S", "S11380000001020304", "RD CUT.S\n", " ファイル フォーマットが不正です"},
        EdgeCase{"NoEndRecord", "OPEN.S", "S1130000000102030405060708090A0B0C0D0E0F74\r\n", "RD OPEN.S,80000000\n",
                 " ファイル フォーマットが不正です"},
        EdgeCase{"CountPastTheLine", "LONG.S", "S1FF8000AABB\r\nS9030000FC\r\n", "RD LONG.S\nD 80008000,80008001\n",
                 " チェックサム エラー\n>D 80008000,80008001\n80008000  00 00"},
        EdgeCase{"WriteBeyondTheMap", nullptr, nullptr, "WR OUT.S,807FFFF0,8080000F\n",
                 "Write OUT.S\n  0 %\nバス／アドレス／マップエラー"},
        EdgeCase{"ImageOutsideTheMap", "ONE.BIN", "x", "RD ONE.BIN,90000000\n",
                 "Read ONE.BIN\n  0 %\nバス／アドレス／マップエラー"},
        EdgeCase{"FileThatCannotBeCreated", nullptr, nullptr, "WR NODIR/X.S,80000000,80000010\n",
                 "Write NODIR/X.S\n コマンドのフォーマットが不正です"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageScript, WritingZeroToThreeFWritesTwoRecordsAndTheEnd) {
  Run("F 80000000,8000003F,0\nWR TWO.S,80000000,8000003F\nWR ONE.S,80000000,80000020\n");
  const std::string zeros(64, '0');
  EXPECT_EQ(Slurp("TWO.S"), "S32580000000" + zeros + "5A\r\nS32580000020" + zeros + "3A\r\nS70500000000FA\r\n");
  EXPECT_EQ(Slurp("ONE.S"), "S32580000000" + zeros + "5A\r\nS306800000200059\r\nS70500000000FA\r\n");
}

TEST_F(ImageScript, TheTraceDisplayHasNoFramesOnThisLink) {
  const std::string out = Run("TD\n");
  EXPECT_NE(out.find(">TD\n No Trace Data\nトレースデータがありません\n>"), std::string::npos) << out;
}

TEST_F(ImageScript, TlbFieldsSetByNameAreReadBackFromTheBoard) {
  Run("TLB 7=1FE000,80400012,1001F,1005F\nTLB 7=EntryLo1=2005F,PAGEMASK 6000\nTLB 8=,,,1234\n");
  // A new session reads the entries from the board.
  const std::string out = Run("TLB 7,8\nTLB 9=ENTRYHI=\n");
  EXPECT_NE(out.find("\n  7 M:00006000 HI:80400012(ASID:12) L0:0001001F(000400000) L1:0002005F(000801000)\n"),
            std::string::npos)
      << out;
  // Without group ends the commas only separate: the value is PageMask's.
  EXPECT_NE(out.find("\n  8 M:00001234 HI:00000000"), std::string::npos) << out;
  EXPECT_NE(out.find(">TLB 9=ENTRYHI=\n データ指定が誤りです"), std::string::npos) << out;
}

TEST_F(ImageScript, NcPassesTheMonitorsOwnCommandThrough) {
  Run("&LOGON\nNC VER 2\n");
  EXPECT_NE(Slurp("VkdMon.log").find("nc VER 2"), std::string::npos) << Slurp("VkdMon.log");
}

TEST_F(ImageScript, EventStandInsAreCommandErrors) {
  const std::string out = Run("BH 1\nEV\nENV\n");
  EXPECT_EQ(From(out, ">BH 1"), ">BH 1\n コマンド エラー\n>EV\n コマンド エラー\n>ENV\n コマンド エラー\n>\n");
}

}  // namespace
}  // namespace melotax::test
