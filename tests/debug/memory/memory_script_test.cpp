// The memory commands typed into melotax-script, against the simulated board.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"

namespace melotax::test {
namespace {

// Feeds whole command scripts to the program and compares the command pane's text with a literal,
// so echoed lines, column spacing and the final empty prompt all count. Commands in one script
// build on each other: addresses, bare commands and memory contents carry over from line to line,
// so changing one step shifts what the later ones show. Tests on an ordinary board use this
// fixture; those that need more RAM, a late or stopped board or a broken configuration build their
// own BoardSession instead.
class MemoryScript : public BoardTest {
 protected:
  // The command pane's text (UTF-8) after the keys.
  std::string Run(const std::string& keys) { return board().RunScript(keys).output; }
};

TEST_F(MemoryScript, DumpsInEveryForm) {
  // The sixteen fill values repeat once over the 32 bytes. 82 A0 and 83 41 are the Shift-JIS codes
  // of あ and ア, there to exercise two-byte characters in the text column. The later E writes the
  // big-endian bit patterns of 1.0 as a double (3F F0 ...) and, at 80001028, as a single (3F 80 00
  // 00).
  const std::string out =
      Run("F 80001000,8000101F,0,1,2,3,4,5,6,7,48,49,4A,4B,82,0A0,83,41\n"
          "D 80001000\n"
          "DW 80001000,,3\n"
          "DD 80001000,8000101F,/D\n"
          "D 80001000,8000100F,5,/H\n"
          "D\n"
          "DA 80001000,,20\n"
          "E 80001020,3F,0F0,0,0,0,0,0,0,3F,80,0,0\n"
          "DL 80001020\n"
          "DS 80001028\n");
  // Counts are hexadecimal, so DA with 20 shows 32 characters. DD builds its text from each word's
  // bytes in reverse, which turns 82 A0 83 41 into A, the pair 83 A0 (a Greek Β) and a lone 82
  // shown as a dot. Rows of five cut ア in two: its 83 ends one row as a dot and its 41 starts the
  // next as A. That last row is filled past the end address 8000100F, and the bare D goes on
  // behind the row, at 80001014.
  EXPECT_EQ(From(out, ">D 80001000"),
            ">D 80001000\n"
            "80001000  00 01 02 03 04 05 06 07  48 49 4A 4B 82 A0 83 41  ........HIJKあア\n"
            ">DW 80001000,,3\n"
            "80001000  0001 0203 0405  ......\n"
            ">DD 80001000,8000101F,/D\n"
            "80001000        66051    67438087   1212762699 -2103409855  ........KJIHAΒ.\n"
            "80001010        66051    67438087   1212762699 -2103409855  ........KJIHAΒ.\n"
            ">D 80001000,8000100F,5,/H\n"
            "80001000  00 01 02 03 04  .....\n"
            "80001005  05 06 07 48 49  ...HI\n"
            "8000100A  4A 4B 82 A0 83  JKあ.\n"
            "8000100F  41 00 01 02 03  A....\n"
            ">D\n"
            "80001014  04 05 06 07 48 49 4A 4B  82 A0 83 41 00 00 00 00  ....HIJKあア....\n"
            ">DA 80001000,,20\n"
            "80001000  ........HIJKあア........HIJKあア\n"
            ">E 80001020,3F,0F0,0,0,0,0,0,0,3F,80,0,0\n"
            ">DL 80001020\n"
            "80001020  3F F0 00 00 00 00 00 00      1.000000000000000e+000\n"
            ">DS 80001028\n"
            "80001028  3F 80 00 00      1.000000e+00\n"
            ">\n");
}

TEST_F(MemoryScript, EditShowsUnitsAndWritesWhatIsReadBack) {
  // At the edit prompt a value is written and the address moves on, an empty line moves on without
  // writing, "-" goes back one unit, "/" jumps to an address and "." ends. Values given on the
  // command line are written without a prompt.
  const std::string out =
      Run("F 80002000,8000201F,0\n"
          "E 80002000\n"
          "41\n"
          "\n"
          "-\n"
          "/80002010\n"
          "1,2,3\n"
          ".\n"
          "EW 80002004,1234,0ABCD\n"
          "ED 80002008\n"
          "11223344\n"
          ".\n"
          "EB 8000201C,'Hi!'\n"
          "E\n"
          ".\n"
          "D 80002000,8000201F\n");
  // The list 1,2,3 fills three bytes, so the next prompt stands at 80002013. 'Hi!' takes 8000201C
  // to 8000201E, and the bare E continues behind it at 8000201F. The closing dump proves that the
  // empty line, "-" and "." left their bytes at 00.
  EXPECT_EQ(From(out, ">E 80002000"),
            ">E 80002000\n"
            "address  asc oct  dec hex data\n"
            "80002000 '.' 000    0 00  41\n"
            "80002001 '.' 000    0 00\n"
            "80002002 '.' 000    0 00  -\n"
            "80002001 '.' 000    0 00  /80002010\n"
            "80002010 '.' 000    0 00  1,2,3\n"
            "80002013 '.' 000    0 00  .\n"
            ">EW 80002004,1234,0ABCD\n"
            ">ED 80002008\n"
            "address    asc      oct         dec       hex       data\n"
            "80002008 '....' 00000000000           0 00000000  11223344\n"
            "8000200C '....' 00000000000           0 00000000  .\n"
            ">EB 8000201C,'Hi!'\n"
            ">E\n"
            "address  asc oct  dec hex data\n"
            "8000201F '.' 000    0 00  .\n"
            ">D 80002000,8000201F\n"
            "80002000  41 00 00 00 12 34 AB CD  11 22 33 44 00 00 00 00  A....4ｫﾍ.\"3D....\n"
            "80002010  01 02 03 00 00 00 00 00  00 00 00 00 48 69 21 00  ............Hi!.\n"
            ">\n");
}

TEST_F(MemoryScript, FillMoveSearchAndCompareWorkOnTargetMemory) {
  // Each step relies on the memory left by the one before. The first M copies 32 bytes onto
  // 80003008-80003027, overlapping its own source and replacing the first eight BE AD bytes at
  // 80003020; the second brings the remaining BE AD and the 'ab' text down to 80003000.
  const std::string out =
      Run("F 80003000,8000301F,1,2\n"
          "FW 80003020,8000302F,0BEAD\n"
          "FL 80003000,8000300F,1\n"
          "F 80003030,8000303F,'ab'\n"
          "D 80003000,8000303F\n"
          "M 80003000,8000301F,80003008\n"
          "D 80003000,8000302F\n"
          "M 80003020,8000303F,80003000\n"
          "D 80003000,8000301F\n"
          "S 80003000,8000303F,0AD,0BE\n"
          "SW 80003000,8000303F,0BEAD\n"
          "S 80003000,8000303F,77\n"
          "C 80003000,8000300F,80003020\n"
          "EB 8000302F,99\n"
          "C 80003000,8000300F,80003020\n");
  // FL is refused and writes nothing, as the 01 02 bytes in the next dump show. The byte search
  // finds AD BE at odd addresses but not at 8000300F, where AD is followed by 61; the word search
  // finds BEAD on even ones. Compare ends with its OK line only when the ranges match. After the
  // 99 is written it lists the first address, both bytes and the second address, then the plain
  // end line.
  EXPECT_EQ(From(out, ">F 80003000"),
            ">F 80003000,8000301F,1,2\n"
            ">FW 80003020,8000302F,0BEAD\n"
            ">FL 80003000,8000300F,1\n"
            " アドレス指定が誤りです\n"
            ">F 80003030,8000303F,'ab'\n"
            ">D 80003000,8000303F\n"
            "80003000  01 02 01 02 01 02 01 02  01 02 01 02 01 02 01 02  ................\n"
            "80003010  01 02 01 02 01 02 01 02  01 02 01 02 01 02 01 02  ................\n"
            "80003020  BE AD BE AD BE AD BE AD  BE AD BE AD BE AD BE AD  ｾｭｾｭｾｭｾｭｾｭｾｭｾｭｾｭ\n"
            "80003030  61 62 61 62 61 62 61 62  61 62 61 62 61 62 61 62  abababababababab\n"
            ">M 80003000,8000301F,80003008\n"
            ">D 80003000,8000302F\n"
            "80003000  01 02 01 02 01 02 01 02  01 02 01 02 01 02 01 02  ................\n"
            "80003010  01 02 01 02 01 02 01 02  01 02 01 02 01 02 01 02  ................\n"
            "80003020  01 02 01 02 01 02 01 02  BE AD BE AD BE AD BE AD  ........ｾｭｾｭｾｭｾｭ\n"
            ">M 80003020,8000303F,80003000\n"
            ">D 80003000,8000301F\n"
            "80003000  01 02 01 02 01 02 01 02  BE AD BE AD BE AD BE AD  ........ｾｭｾｭｾｭｾｭ\n"
            "80003010  61 62 61 62 61 62 61 62  61 62 61 62 61 62 61 62  abababababababab\n"
            ">S 80003000,8000303F,0AD,0BE\n"
            "80003009\n"
            "8000300B\n"
            "8000300D\n"
            "80003029\n"
            "8000302B\n"
            "8000302D\n"
            ">SW 80003000,8000303F,0BEAD\n"
            "80003008\n"
            "8000300A\n"
            "8000300C\n"
            "8000300E\n"
            "80003028\n"
            "8000302A\n"
            "8000302C\n"
            "8000302E\n"
            ">S 80003000,8000303F,77\n"
            " サーチ データは見つかりません\n"
            ">C 80003000,8000300F,80003020\n"
            " Ｃｏｍｐａｒｅ 開始\n"
            " Ｃｏｍｐａｒｅ ＯＫ\n"
            ">EB 8000302F,99\n"
            ">C 80003000,8000300F,80003020\n"
            " Ｃｏｍｐａｒｅ 開始\n"
            "8000300F  AD  99  8000302F\n"
            " Ｃｏｍｐａｒｅ 終了\n"
            ">\n");
}

// The commands test their start and end against the debugger's map, which
// ends where the board's RAM goes on (16 MB of it): what they refuse, only the
// map refused. The destination of M and the second range of C are not tested,
// and block transfers go where they are told (the board has nothing at
// 90000000: it reads as FF).
TEST(MemoryScriptMap, OutsideTheMapReadsAreAllOnesAndWritesAreRefused) {
  // The size is hexadecimal: 1000000 is 16 MB, twice the 8 MB that each map range covers.
  BoardSession board(false, {"--ram", "0,1000000"});
  ASSERT_TRUE(board.started());
  const std::string out = board
                              .RunScript(
                                  "MAP\n"
                                  "F 80004000,80004007,5A\n"
                                  "D 0\n"
                                  "E 90000000\n"
                                  "M 80004000,80004003,90000000\n"
                                  "C 80004000,80004003,90000000\n"
                                  "D 807FFFF8,807FFFFF,16\n"
                                  "H 10,3\n")
                              .output;
  EXPECT_EQ(From(out, ">MAP"),
            ">MAP\n"
            "MAP: [ 0] 80000000 - 807FFFFF\n"
            "     [ 1] A0000000 - A07FFFFF\n"
            ">F 80004000,80004007,5A\n"
            ">D 0\n"
            "バス／アドレス／マップエラー\n"
            ">E 90000000\n"
            "バス／アドレス／マップエラー\n"
            ">M 80004000,80004003,90000000\n"
            ">C 80004000,80004003,90000000\n"
            " Ｃｏｍｐａｒｅ 開始\n"
            "80004000  5A  FF  90000000\n"
            "80004001  5A  FF  90000001\n"
            "80004002  5A  FF  90000002\n"
            "80004003  5A  FF  90000003\n"
            " Ｃｏｍｐａｒｅ 終了\n"
            ">D 807FFFF8,807FFFFF,16\n"
            "807FFFF8  00 00 00 00 00 00 00 00 ????\n"
            ">H 10,3\n"
            "          oct           dec       hex      asc      float\n"
            " + :  00000000023           19  00000013  '....'  2.662467e-44\n"
            " - :  00000000015           13  0000000D  '....'  1.821688e-44\n"
            "double: 3.395193265692655e-313\n"
            ">\n");
}

TEST_F(MemoryScript, FloatsAreEditedAndShownAndTheLinkCommandsAnswer) {
  // The prompts that are answered with "." only read the stored values back in each format.
  const std::string out =
      Run("EL 80005000,1.5,-2.25E-3\n"
          "ES 80005010,-2.25\n"
          "ET 80005020,-1.5,2\n"
          "DL 80005000,8000500F\n"
          "DS 80005010\n"
          "DT 80005020,80005029\n"
          "EL 80005000\n"
          ".\n"
          "ES 80005010\n"
          ".\n"
          "ET 8000502A\n"
          ".\n"
          "TRC\n"
          "RTC\n");
  // The sizes set the addresses: a double takes 8 bytes, a single 4 and an extended value 10, so
  // the second ET value lies at 8000502A. In BF FF C0 00 ... the first two bytes hold sign and
  // exponent, and the C0 starts a significand whose leading 1 is stored.
  EXPECT_EQ(From(out, ">EL 80005000,"),
            ">EL 80005000,1.5,-2.25E-3\n"
            ">ES 80005010,-2.25\n"
            ">ET 80005020,-1.5,2\n"
            ">DL 80005000,8000500F\n"
            "80005000  3F F8 00 00 00 00 00 00      1.500000000000000e+000\n"
            "80005008  BF 62 6E 97 8D 4F DF 3B     -2.250000000000000e-003\n"
            ">DS 80005010\n"
            "80005010  C0 10 00 00     -2.250000e+00\n"
            ">DT 80005020,80005029\n"
            "80005020  BF FF C0 00 00 00 00 00 00 00     -1.500000000000000e+000\n"
            ">EL 80005000\n"
            "address               float                data\n"
            "80005000      1.500000000000000e+000  .\n"
            ">ES 80005010\n"
            "address         float            data\n"
            "80005010     -2.250000e+00  .\n"
            ">ET 8000502A\n"
            "address               float                data\n"
            "8000502A      2.000000000000000e+000  .\n"
            ">TRC\n"
            " コマンド エラー\n"
            ">RTC\n"
            " コマンド エラー\n"
            ">\n");
}

TEST(MemoryScriptConfig, AMissingOrMalformedConfigurationEndsTheProgram) {
  BoardSession malformed;
  ASSERT_TRUE(malformed.started());
  // The valid MAP line does not save the start: one malformed line is enough. At INIT, by
  // contrast, the program reports such lines and goes on. The temporary stream closes at the end
  // of this statement, so the text is in the file before the program reads it.
  std::ofstream(malformed.DebuggerConfig(), std::ios::binary) << "MAP 80000000,807FFFFF\r\nFLASH_MEM 1FC00000\r\n";
  const ScriptRun refused = malformed.RunScript("D 80000000\n");
  // Not even a prompt appears, so the D was never run. Status 255 also differs from the 1 that the
  // tests without an answering monitor expect.
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.status, 255);

  // A second session is needed because the first one's configuration has been overwritten.
  BoardSession missing;
  ASSERT_TRUE(missing.started());
  std::filesystem::remove(missing.DebuggerConfig());
  const ScriptRun unread = missing.RunScript("D 80000000\n");
  EXPECT_EQ(unread.output, "");
  EXPECT_EQ(unread.status, 255);
}

// A board that answers later than a probe waits: its answers are late, which
// is no monitor answering (14), never another kind of board (15).
TEST(MemoryScriptConfig, ASlowBoardIsNoMonitorRatherThanAnotherBoard) {
  BoardSession slow(false, {"--latency", "700"});
  ASSERT_TRUE(slow.started());
  const ScriptRun run = slow.RunScript("D 80000000\n", {.log = true});
  EXPECT_EQ(run.status, 1);
  // A stopped board also ends with status 1, so the status alone does not name the cause; the
  // message does.
  EXPECT_NE(run.output.find("モニタプログラムに接続できません"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("LUMボードの種類が違います"), std::string::npos) << run.output;
}

TEST(MemoryScriptConfig, ANoBoardEndsTheProgramBeforeTheTaskStarts) {
  BoardSession gone;
  ASSERT_TRUE(gone.started());
  // The mapping is copied while the board still runs and handed to the script as its COM1, so the
  // program looks for the board at the port it has just left.
  const std::string mapping = gone.portMapping();
  gone.StopBoard();
  const ScriptRun run = gone.RunScript("D 80000000\n", {.com1 = mapping});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace melotax::test
