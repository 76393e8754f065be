// The code commands typed into melotax-script, against the simulated board.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/elf_image.h"
#include "tests/isa/objdump_compare.h"
#include "tests/isa/test_support.h"
#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

// Eight upper-case digits with leading zeros, the form the console prints, so the result serves
// both as typed input and as expected output.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string DemoElf() { return MipsProgram("demo"); }
std::string DemoSource(const std::string& file) { return ProjectPath("target/demo/" + file); }

// The rows of the code pane in a run with the code pane.
std::vector<std::string> CodePaneRows(const ScriptRun& run) {
  // Line ends are dropped, so tests compare bare row text. A line end after the last row adds no
  // empty row.
  std::vector<std::string> rows;
  std::istringstream lines(run.CodePane());
  std::string line;
  while (std::getline(lines, line)) rows.push_back(line);
  return rows;
}

std::string SourceLine(const std::string& path, int number) {
  // Lines count from 1, as in the debugger's own line numbers: the loop reads and discards until
  // the wanted line is the last one read.
  std::ifstream file(path);
  std::string line;
  for (int i = 0; i < number && std::getline(file, line); ++i) {
  }
  return line;
}

// A source-view row of the code pane: the line number and the text.
std::string SourceRow(int number, const std::string& text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%04d|", number % 10000);
  return prefix + text;
}

// Offers two ways to run a session: one returns the command pane's text alone, the other also
// captures the code pane and lets the debugger find the demo's sources.
class CodeScript : public BoardTest {
 protected:
  // The command pane's text (UTF-8) after the keys.
  std::string Run(const std::string& keys) { return board().RunScript(keys).output; }
  // melotax-script with the code pane printed first, the demo's sources on the search path.
  ScriptRun RunWithCodePane(const std::string& keys) {
    return board().RunScript(keys,
                             {.rows = 40, .codePane = true, .environment = {"QVSRC=" + ProjectPath("target/demo")}});
  }
};

// The demo's first words of main, as the program file holds them.
std::vector<std::uint32_t> DemoWords(std::uint32_t& start, std::size_t count) {
  // The address goes back through the reference, and is 0 when the symbol is missing. The result
  // can be shorter than asked for when the segment ends early, so callers check its size before
  // using it.
  const board::ElfImage image = board::ElfImage::fromFile(DemoElf());
  start = image.symbol("main").value_or(0);
  std::vector<std::uint32_t> words;
  for (const board::ElfSegment& segment : image.segments()) {
    // Skips segments that don't hold the address. The end is exclusive: an address just behind the
    // last byte belongs to no segment.
    if (start < segment.vaddr || start >= segment.vaddr + segment.bytes.size()) continue;
    for (std::size_t i = start - segment.vaddr; words.size() < count && i + 4 <= segment.bytes.size(); i += 4) {
      // The program file is big-endian, so the first byte becomes the top one: 27 BD FF E8 gives
      // 27BDFFE8. The cast keeps the shift by 24 out of signed arithmetic.
      words.push_back(static_cast<std::uint32_t>(segment.bytes[i]) << 24 | segment.bytes[i + 1] << 16 |
                      segment.bytes[i + 2] << 8 | segment.bytes[i + 3]);
    }
  }
  return words;
}

// Our instruction text back in the disassembler's own form: the console expands
// the TAB after the mnemonic.
std::string WithTab(const std::string& text) {
  // Turns the run of blanks after the mnemonic into one TAB: "ADDIU", six blanks and "r29,r29,-18"
  // become "ADDIU", a TAB and the operands. Text without a blank, such as "NOP", is returned as it
  // is. Where there is a blank, operands must follow it.
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  const std::size_t operands = text.find_first_not_of(' ', blank);
  return text.substr(0, blank) + "\t" + text.substr(operands);
}

// Checks the disassembler against an independent one, using real compiled code instead of
// hand-picked words. The words are typed into board memory, so no symbols or source lines are
// loaded that would add rows to the listing.
TEST_F(CodeScript, ListingOfTheDemoProgramAgreesWithObjdump) {
  if (!HaveMipsBinutils()) GTEST_SKIP() << "mips-linux-gnu binutils not installed";
  std::uint32_t main = 0;
  const std::vector<std::uint32_t> words = DemoWords(main, 16);
  ASSERT_EQ(words.size(), 16u);

  // The program's code goes in through the memory commands, then U moves the code
  // window there and UX lists from the window's address.
  std::string keys = "ED " + Hex(main);
  // The leading 0 makes a value start with a digit even when the word begins with A to F.
  for (const std::uint32_t word : words) keys += ",0" + Hex(word);
  // UX includes its end address, so this is the address of the last word itself: main + 3C for 16
  // words.
  const std::uint32_t last = main + 4 * static_cast<std::uint32_t>(words.size() - 1);
  keys += "\nU " + Hex(main) + "\nUX ," + Hex(last) + "\n";
  const std::string out = From(Run(keys), ">UX");

  const std::vector<std::string> theirs = ObjdumpInstructions(words, "4300", main);
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // the command
  for (std::size_t i = 0; i < words.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line)) << "listing ends early";
    const std::uint32_t address = main + 4 * static_cast<std::uint32_t>(i);
    // The fixed part is 21 columns wide: 8 for the address, a blank, 8 for the word and 4 blanks.
    // The instruction text starts behind it.
    EXPECT_EQ(line.substr(0, 21), Hex(address) + " " + Hex(words[i]) + "    ");
    const std::string ours = WithTab(line.substr(21));
    EXPECT_TRUE(AgreesWithObjdump(ours, theirs[i], words[i])) << line << " / objdump: " << theirs[i];
  }
  ASSERT_TRUE(std::getline(lines, line));
  // The prompt right after the sixteenth row proves that the listing stopped at the end address.
  EXPECT_EQ(line, ">");
}

// One session covers the whole path from typed text to memory and back through the disassembler.
// The second A has no address and continues at 80001014, where the first one ended.
TEST_F(CodeScript, AssembledLinesAreWrittenAndListed) {
  const std::string out =
      Run("A 80001000\n"
          "ADDIU r29,r29,-18\n"
          "loop:\n"
          "LW v0,8(sp)   ; the saved value\n"
          "SW r2,(r3)\n"
          "BEQ r1,r2,loop\n"
          "FROB r1\n"
          "DSLL r1,r2,32\n"
          "J loop\n"
          "\n"
          "A\n"
          "DD 1,xyz\n"
          "DD 11223344,55\n"
          "ORG 80001040\n"
          "BREAK 5\n"
          ".\n"
          "UX 80001000,8000101C\n"
          "UX 80001040,80001040\n");
  // Refused lines end in "?" and repeat their address. The branch at 8000100C goes back to
  // 80001004: (80001004 - 80001010) / 4 = -3, or FFFD. The jump holds 1004 / 4 = 401. The listing
  // shows what memory means, not what was typed: v0 comes back as r2, and the data word 11223344
  // as a branch to 80001018 + CD10 = 8000DD28. DD stored two words, so the prompt moved on by 8.
  EXPECT_EQ(From(out, ">A 80001000"),
            ">A 80001000\n"
            "80001000 27BDFFE8               ADDIU r29,r29,-18\n"
            "80001004                        loop:\n"
            "80001004 8FA20008               LW v0,8(sp)   ; the saved value\n"
            "80001008 AC620000               SW r2,(r3)\n"
            "8000100C 1022FFFD               BEQ r1,r2,loop\n"
            "80001010                        FROB r1?\n"
            "80001010                        DSLL r1,r2,32?\n"
            "80001010 08000401               J loop\n"
            "80001014\n"
            ">A\n"
            "80001014                        DD 1,xyz?\n"
            "80001014 11223344               DD 11223344,55\n"
            "8000101C                        ORG 80001040\n"
            "80001040 0000000D               BREAK 5\n"
            "80001044                        .\n"
            ">UX 80001000,8000101C\n"
            "80001000 27BDFFE8    ADDIU      r29,r29,-18\n"
            "loop:\n"
            "80001004 8FA20008    LW r2,8(r29)\n"
            "80001008 AC620000    SW r2,0(r3)\n"
            "8000100C 1022FFFD    BEQ        r1,r2,80001004 loop\n"
            "80001010 08000401    J  80001004 loop\n"
            "80001014 11223344    BEQ        r9,r2,8000DD28\n"
            "80001018 00000055    ????\n"
            "8000101C 00000000    NOP\n"
            ">UX 80001040,80001040\n"
            "80001040 0000000D    BREAK\n"
            ">\n");
}

TEST_F(CodeScript, TheCodeWindowShowsWhatAWrote) {
  // The window is placed before the words are written and not moved afterwards, so the rows show
  // that it follows changes in memory. The third row is untouched memory, and 0 reads as NOP.
  const std::vector<std::string> rows =
      CodePaneRows(RunWithCodePane("U 80003000\nA 80003000\nADDIU r4,r4,1\nJR ra\n\n"));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "80003000 24840001    ADDIU r4,r4,1");
  EXPECT_EQ(rows[1], "80003004 03E00008    JR r31");
  EXPECT_EQ(rows[2], "80003008 00000000    NOP");
}

TEST_F(CodeScript, AddressesOutsideTheMapOrMisalignedAreRefused) {
  // Memory ends at 80800000. A listing that crosses the end prints its two valid rows before the
  // error, so the range is not refused as a whole. An end address below the start counts as a
  // wrong address, not as an empty listing.
  const std::string out =
      Run("U 90000000\n"
          "UX 807FFFF8,80800004\n"
          "A 80001002\n"
          "A 90000000\n"
          "UX 80001010,80001000\n");
  EXPECT_EQ(From(out, ">U 90000000"),
            ">U 90000000\n"
            "バス／アドレス／マップエラー\n"
            ">UX 807FFFF8,80800004\n"
            "807FFFF8 00000000    NOP\n"
            "807FFFFC 00000000    NOP\n"
            "バス／アドレス／マップエラー\n"
            ">A 80001002\n"
            " アドレス指定が誤りです\n"
            ">A 90000000\n"
            "バス／アドレス／マップエラー\n"
            ">UX 80001010,80001000\n"
            " アドレス指定が誤りです\n"
            ">\n");
}

TEST_F(CodeScript, CodePaneShowsWordsBeyondTheMapAsAllOnesAndQuestionMarks) {
  // Unlike UX, the window does not stop at the end of the map: it fills the rows beyond it with
  // placeholders.
  const std::vector<std::string> rows = CodePaneRows(RunWithCodePane("U 807FFFF8\n"));
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], "807FFFF8 00000000    NOP");
  EXPECT_EQ(rows[1], "807FFFFC 00000000    NOP");
  EXPECT_EQ(rows[2], "80800000 FFFFFFFF    ???");
  EXPECT_EQ(rows[3], "80800004 FFFFFFFF    ???");
}

TEST_F(CodeScript, PositionStackReturnsTheLastEightPositionsNewestFirst) {
  // Each UPUSH remembers the window's address and moves it 4 bytes up; a listing up
  // to the last position shows where the window stands after each UPOP.
  constexpr std::uint32_t kFirst = 0x80000100;
  std::string keys = "U " + Hex(kFirst) + "\n";
  // Push number i remembers kFirst + 4 * (i - 1), the address before the move. The ninth therefore
  // remembers 80000120.
  for (std::uint32_t i = 1; i <= 9; ++i) keys += "UPUSH " + Hex(kFirst + 4 * i) + "\n";
  // After each pop the listing's first row gives the window's address. The end stays at the
  // highest remembered position, so the range is never reversed: the first pop lists one row.
  for (int i = 0; i < 8; ++i) keys += "UPOP\nUX ," + Hex(kFirst + 4 * 8) + "\n";
  // One pop more than the stack holds, to provoke the error counted below.
  keys += "UPOP\n";
  const std::string out = Run(keys);

  std::vector<std::string> shown;
  std::size_t errors = 0;
  for (std::size_t at = out.find(">UPOP\n"); at != std::string::npos; at = out.find(">UPOP\n", at + 1)) {
    // Skips the 6 characters of the echoed pop, including its line end. If a UX prompt follows,
    // the pop worked and the address is the first 8 characters of the row below. Otherwise the row
    // must be the error message.
    const std::size_t next = at + 6;
    if (out.compare(next, 4, ">UX ") == 0) {
      const std::size_t row = out.find('\n', next) + 1;
      shown.push_back(out.substr(row, 8));
    } else {
      ++errors;
      EXPECT_EQ(out.substr(next, out.find('\n', next) - next), " コマンド エラー");
    }
  }
  // The ninth push dropped the oldest position (kFirst); the stack held the next eight.
  std::vector<std::string> expected;
  // Newest first: 80000120 down to 80000104. kFirst itself, 80000100, must not appear.
  for (std::uint32_t i = 8; i >= 1; --i) expected.push_back(Hex(kFirst + 4 * i));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(errors, 1u);
}

TEST_F(CodeScript, LoadedDemoShowsLabelsSourceLinesAndDisassembly) {
  std::uint32_t main = 0;
  const std::vector<std::uint32_t> words = DemoWords(main, 1);
  ASSERT_EQ(words.size(), 1u);
  // Symbols exist only after the load, so it has to come before the two commands that name main.
  const ScriptRun out = RunWithCodePane("L " + DemoElf() + "\nUX main,main+4\nU main\n");

  // The listing: the label, the source line that starts there, then the instruction.
  std::istringstream listing(From(out.CommandPane(), ">UX main"));
  std::string line;
  // Drops the echoed command.
  std::getline(listing, line);
  std::getline(listing, line);
  EXPECT_EQ(line, "main:");
  std::getline(listing, line);
  ASSERT_EQ(line.rfind("MAIN.C:", 0), 0u) << line;
  // The number starts behind the 7 characters of "MAIN.C:", and atoi stops at the colon after it.
  // The search from offset 7 finds that second colon, behind which the source text starts.
  const int number = std::atoi(line.c_str() + 7);
  EXPECT_EQ(line.substr(line.find(':', 7) + 1), SourceLine(DemoSource("main.c"), number));
  std::getline(listing, line);
  EXPECT_EQ(line.substr(0, 21), Hex(main) + " " + Hex(words[0]) + "    ");

  // U put the code pane at main: label, source line and instruction rows.
  const std::vector<std::string> rows = CodePaneRows(out);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "main:");
  // 17 columns cover the address, a blank and the word. Row 1 between the label and this row is
  // the source line.
  EXPECT_EQ(rows[2].substr(0, 17), Hex(main) + " " + Hex(words[0]));
}

TEST_F(CodeScript, AWithoutAddressStartsWhereTheTargetStopped) {
  // Two single steps of 4 bytes each move the PC from the entry to entry + 8, which the prompt of
  // A must show. The view has to be disassembly first, since T is to step instructions here.
  const std::uint32_t entry = board::ElfImage::fromFile(DemoElf()).entry();
  // U turns the view to disassembly, where T steps single instructions.
  const std::string out = Run("L " + DemoElf() + "\nU\nT\nT\nA\n\n");
  char prompt[16];
  std::snprintf(prompt, sizeof prompt, "%08X", entry + 8);  // upper case, as every command prints hexadecimal
  EXPECT_EQ(From(out, ">A"), ">A\n" + std::string(prompt) + "\n>\n") << out;
}

// The line of main's opening brace, where its code starts.
int MainBraceLine() {
  std::ifstream file(DemoSource("main.c"));
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    // The brace stands on the line after the one that opens with "int main(", hence the + 1. A
    // result of 0 means no such line was found, as real lines count from 1.
    if (line.rfind("int main(", 0) == 0) return number + 1;
  }
  return 0;
}

// The keys may hold several commands, so a case can set up a file before the command it tests.
// Lines relative to main's brace keep those cases valid when code above main changes.
struct VCase {
  const char* keys;
  const char* file;  // below the demo's source directory
  int line;          // from main's brace when fromMain is set
  bool fromMain;
};

// The base class is already a test fixture, so only the parameter interface is added.
class VLocation : public CodeScript, public ::testing::WithParamInterface<VCase> {};

TEST_P(VLocation, ShowsTheSourceFromTheLine) {
  const VCase& c = GetParam();
  const int line = c.fromMain ? MainBraceLine() + c.line : c.line;
  ASSERT_GT(line, 0);
  const std::vector<std::string> rows =
      CodePaneRows(RunWithCodePane("L " + DemoElf() + "\n" + std::string(c.keys) + "\n"));
  ASSERT_GE(rows.size(), 2u);
  const std::string path = DemoSource(c.file);
  // Two consecutive rows are compared, which shows that the pane goes on through the file from the
  // requested line.
  EXPECT_EQ(rows[0], SourceRow(line, SourceLine(path, line)));
  EXPECT_EQ(rows[1], SourceRow(line + 1, SourceLine(path, line + 1)));
}

// An offset after a symbol counts source lines, not bytes: main+2 is two lines below the brace.
// Both ":" and "#" separate file and line, the file name may be in upper case, and a bare number
// refers to the file already shown.
INSTANTIATE_TEST_SUITE_P(CodeScript, VLocation,
                         ::testing::Values(VCase{"V main", "main.c", 0, true}, VCase{"V main+2", "main.c", 2, true},
                                           VCase{"V MAIN.C:40", "main.c", 40, false},
                                           VCase{"V inventory.c#5", "inventory.c", 5, false},
                                           VCase{"V main\nV 12", "main.c", 12, false}));

TEST_F(CodeScript, InSourceViewPositionsAreRefusedAndUShowsThePc) {
  const board::ElfImage image = board::ElfImage::fromFile(DemoElf());
  // Both position commands fail in source view, yet the session goes on, so the final U can still
  // switch the view.
  const ScriptRun out = RunWithCodePane("L " + DemoElf() + "\nV main\nUPUSH\nUEND\nU\n");
  EXPECT_EQ(From(out.CommandPane(), ">V main"), ">V main\n>UPUSH\n コマンド エラー\n>UEND\n コマンド エラー\n>U\n>\n");
  // U without an address leaves source view for the disassembly at the PC.
  const std::vector<std::string> rows = CodePaneRows(out);
  // Label and source rows can stand above the instruction, so the search takes the first row with
  // a blank right after 8 characters, where an address row has one.
  const auto pc =
      std::find_if(rows.begin(), rows.end(), [](const std::string& row) { return row.size() > 8 && row[8] == ' '; });
  ASSERT_NE(pc, rows.end());
  EXPECT_EQ(pc->substr(0, 8), Hex(image.entry()));
}

TEST_F(CodeScript, VWithoutLineInformationOrFileIsRefused) {
  // No program is loaded, so main has no line to show. A named file that can't be opened gets a
  // message of its own.
  const std::string out =
      Run("V\n"
          "V nosuchfile.c#3\n"
          "V main\n");
  EXPECT_EQ(From(out, ">V"),
            ">V\n"
            " データ指定が誤りです\n"
            ">V nosuchfile.c#3\n"
            " 指定ファイルがオープンできません\n"
            ">V main\n"
            " データ指定が誤りです\n"
            ">\n");
}

}  // namespace
}  // namespace melotax::test
