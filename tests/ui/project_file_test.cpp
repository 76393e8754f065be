// The project file: sections found and replaced byte for byte, the layout
// value parser, the Key=value lines of the window records and bars, and the
// file read whole and written through a temporary name.
#include "ui/project/project_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "debug/registers/register_table.h"
#include "debug/run/break_table.h"
#include "debug/trace/trace_display.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/shared_buffers.h"
#include "tests/support/file_text.h"
#include "tests/support/program_paths.h"
#include "tests/support/scratch_directory.h"
#include "ui/project/layout_lines.h"
#include "ui/project/layout_options.h"
#include "ui/project/layout_values.h"
#include "ui/project/project_sections.h"
#include "kernel/task/window_kinds.h"
#include "ui/windows/window_settings.h"

namespace melotax::ui {
namespace {

using test::FileText;

// Every test starts from the records and options of a fresh program and
// leaves them so.
class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the table is cleared, since TearDown writes it back. The
    // break list is not reset here, so a test that reads it clears it itself.
    saved_ = WindowSettingsTable();
    WindowSettingsTable() = {};
    ToolBarFlags = 0;
    // The end mark in the first slot makes the button list empty.
    ToolBarButtons = {kToolBarEnd};
    StatusBarShown = 1;
    ProportionalResize = 0;
    HintSetting = 0;
    ListViewOptions = {};
    DecimalRadixSetting = 0;
    HistoryFlags = 0;
    RegViewOptions = 0;
    Radix = 16;
    ProjectOptText.clear();
    ProjectPrjText.reset();
    LoadDirectory.clear();
    OptionLine[0] = '\0';
  }
  // Only the window records are put back; the other globals keep what the test left in them until
  // the next SetUp sets them again.
  void TearDown() override { WindowSettingsTable() = saved_; }

  // Binary mode keeps CR LF, Ctrl+Z and NUL bytes as given. The stream is a temporary, so the file
  // is closed before the next statement reads it.
  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

 private:
  std::array<WindowSettings, kSettingsRecords> saved_;
};

// --- sections -----------------------------------------------------------------

constexpr char kFile[] =
    "%SYS\r\nCode Window=[1,2,3,4]\r\n%USR1\r\n%BRK\r\nE main,0,? %END of break\r\n"
    "%OPT\r\n-N\r\n%DIR\r\nC:\\WORK\r\n%PRJ\r\nfree text\r\n%END\r\n\x1a";

// A replacement changes the text between a section's marker line and the next marker. With an
// empty body the marker line itself stays, as the %OPT case shows. The %PRJ case looks for its
// tail with rfind because the first "%END" in the file is part of the breakpoint line. Replacing
// %END leaves the file as it was.
TEST_F(ProjectFileTest, WritingOneStoredSectionKeepsEveryOtherByte) {
  struct Case {
    ProjectSection section;
    std::string body;
    std::string expected;
  };
  const std::string file = kFile;
  const Case cases[] = {
      {ProjectSection::Brk, "E 80001000,3\r\n",
       "%SYS\r\nCode Window=[1,2,3,4]\r\n%USR1\r\n%BRK\r\nE 80001000,3\r\n%OPT\r\n-N\r\n%DIR\r\nC:\\WORK\r\n"
       "%PRJ\r\nfree text\r\n%END\r\n\x1a"},
      {ProjectSection::Opt, "", file.substr(0, file.find("-N\r\n")) + file.substr(file.find("%DIR"))},
      {ProjectSection::Dir, "D:\\\r\n",
       file.substr(0, file.find("C:\\WORK")) + "D:\\\r\n" + file.substr(file.find("%PRJ"))},
      {ProjectSection::Prj, "other\r\n",
       file.substr(0, file.find("free text")) + "other\r\n" + file.substr(file.rfind("%END"))},
      {ProjectSection::End, "", file},
  };
  for (const Case& c : cases) {
    std::optional<std::string> written = ReplaceSection(file, c.section, c.body);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, c.expected) << kProjectSectionNames[static_cast<int>(c.section)];
  }
}

// The new section is inserted in front of the %END line, and the two Ctrl+Z after it come out as
// one. A file without %END has no place for a missing section, so the result is empty.
TEST_F(ProjectFileTest, AMissingSectionGoesBeforeEndAndWithoutEndTheWriteFails) {
  EXPECT_EQ(ReplaceSection("%SYS\r\nx\r\n%END\r\n\x1a\x1a", ProjectSection::Usr2, "y\r\n"),
            "%SYS\r\nx\r\n%USR2\r\ny\r\n%END\r\n\x1a");
  EXPECT_FALSE(ReplaceSection("%SYS\r\nx\r\n", ProjectSection::Opt, "-N\r\n").has_value());
}

// A marker inside a section's text (a breakpoint's command here) is text,
// and a section saved after the others is not swallowed by the one before it.
TEST_F(ProjectFileTest, SectionsEndAtTheNextMarkerLine) {
  std::optional<SectionSpan> brk = FindSection(kFile, ProjectSection::Brk);
  ASSERT_TRUE(brk.has_value());
  // The span is a pair of offsets into the file: body is the first byte after the marker line, end
  // the first byte of the next marker line. The "%END" in the middle of the breakpoint line does
  // not stop it.
  EXPECT_EQ(std::string_view(kFile).substr(brk->body, brk->end - brk->body), "E main,0,? %END of break\r\n");

  const std::string file = "%SYS\r\n%PRJ\r\nfree\r\n%USR1\r\nCode Window=[5,6,7,8]\r\n%END\r\n\x1a";
  // Here %USR1 follows %PRJ, unlike the order in kFile. Writing %PRJ back with its own text must
  // give the same file, which fails if its span runs on to %END.
  EXPECT_EQ(ReplaceSection(file, ProjectSection::Prj, "free\r\n"), file);
  std::optional<std::string> written = ReplaceSection(file, ProjectSection::Usr1, "Code Window=[9,9,9,9]\r\n");
  ASSERT_TRUE(written.has_value());
  EXPECT_NE(written->find("%PRJ\r\nfree\r\n%USR1\r\nCode Window=[9,9,9,9]\r\n%END"), std::string::npos) << *written;
}

// --- values -------------------------------------------------------------------

TEST_F(ProjectFileTest, ValueParserTakesNumbersAndListsOfAtMostNine) {
  struct Case {
    std::string_view text;
    int count;
    std::int32_t first;
    std::string_view rest;
  };
  // The cursor is left at the first character not taken, so a caller can go on from there. One
  // leading comma is skipped, and a number without brackets counts as one value. Values read
  // before a failure stay stored: "[1 2]" reports the missing digit but has put 1 into the list.
  // With ten values the comma after the ninth is consumed too, which leaves "10]".
  const Case cases[] = {
      {",-14,5", 1, -14, ",5"},
      {"[1,-2,3]x", 3, 1, "x"},
      {"[1 2]", kLayoutNoDigit, 1, " 2]"},
      {"[]", 0, 0, ""},
      {"[1,2,3,4,5,6,7,8,9]", 9, 1, ""},
      {"[1,2,3,4,5,6,7,8,9,10]", kLayoutListFull, 1, "10]"},
      {"[1,2", kLayoutNoDigit, 1, ""},
      {"x", kLayoutNoDigit, 0, "x"},
  };
  for (const Case& c : cases) {
    // Zeroed for each case, so a text that yields no number shows 0 as its first value.
    LayoutValueList values{};
    std::string_view cursor = c.text;
    EXPECT_EQ(ParseLayoutValues(values, cursor), c.count) << c.text;
    EXPECT_EQ(values[0], c.first) << c.text;
    EXPECT_EQ(cursor, c.rest) << c.text;
  }
  std::string_view hex = "7fZ";
  EXPECT_EQ(ParseLayoutNumber(hex, 16), 0x7Fu);
  EXPECT_EQ(hex, "Z");
  // Without a single valid digit the result is empty, not zero.
  std::string_view none = "g";
  EXPECT_FALSE(ParseLayoutNumber(none, 16).has_value());
}

// --- layout lines -------------------------------------------------------------

TEST_F(ProjectFileTest, AWindowLineStoresWhatItHoldsAndLeavesTheRest) {
  // The fields of a line come in a fixed order: rectangle, show state, z-order, background, flags,
  // font values and face name. A line that ends after the rectangle must leave the z-order and the
  // face name set here.
  WindowSettings& code = WindowSettingsTable()[kCodeKind];
  code.zOrder = 7;
  code.faceName = "Courier";
  ApplyLayoutLines("Code Window=[10,20,300,200]\r\n", false);
  EXPECT_EQ(code.rect, (LayoutRect{10, 20, 300, 200}));
  EXPECT_EQ(code.zOrder, 7);
  EXPECT_EQ(code.faceName, "Courier");

  // A value list that stops early ends the line there.
  ApplyLayoutLines("Code Window=[1,2,3,4],2,5,[1,2],4\r\n", false);
  EXPECT_EQ(code.showState, 2);
  EXPECT_EQ(code.zOrder, 5);
  // The background list holds two values where three are needed, so neither it nor the 4 after it
  // is stored.
  EXPECT_EQ(code.background, 0xFFFFFFu);
  EXPECT_EQ(code.flags, 0);
}

TEST_F(ProjectFileTest, FaceNamesStopAtThirtyOneBytesWithoutSplittingACharacter) {
  // Thirty bytes of ASCII, then a double-byte character: it does not fit.
  const std::string face = std::string(30, 'F') + "\x83\x53";
  // The lead byte alone would be the 31st byte and fit, but the pair needs 32, so the whole
  // character is dropped.
  ApplyLayoutLines("Memo Window=[0,0,1,1],0,1,[0,0,0],0,[-12,0,400,0,0,0,0,49,128]," + face + "\r\n", false);
  EXPECT_EQ(WindowSettingsTable()[kMemoKind].faceName, std::string(30, 'F'));
}

TEST_F(ProjectFileTest, ToolBarLinesTakeTheFlagsAndUpToSixtyThreeIds) {
  // The button set here must go: a line with flags and no ids gives an empty list, it does not
  // keep the old buttons.
  ToolBarButtons = {411, kToolBarEnd};
  ApplyLayoutLines("Tool Bar=5\r\n", true);
  EXPECT_EQ(ToolBarFlags, 5);
  EXPECT_EQ(ToolBarButtons[0], kToolBarEnd);

  std::string many = "Tool Bar=1";
  for (int i = 0; i < 70; ++i) many += ",411";
  ApplyLayoutLines(many + "\r\n", true);
  // Of the 70 ids the first 63 fill slots 0 to 62; slot 63 is kept for the end mark.
  EXPECT_EQ(ToolBarButtons[62], 411);
  EXPECT_EQ(ToolBarButtons[63], kToolBarEnd);
}

// The second argument of ApplyLayoutLines decides whether the bar keys count. The same three lines
// are applied with false and then with true, so the difference comes from that argument alone.
TEST_F(ProjectFileTest, BarKeysCountOnlyWhenAskedFor) {
  ApplyLayoutLines("Status Bar=0\r\nReSize Status=[1,1]\r\nOptWin Status=[4096,1,2,3,1]\r\n", false);
  EXPECT_EQ(StatusBarShown, 1);
  EXPECT_EQ(ProportionalResize, 0);
  ApplyLayoutLines("Status Bar=0\r\nReSize Status=[1,1]\r\nOptWin Status=[4096,1,2,3,1]\r\n", true);
  EXPECT_EQ(StatusBarShown, 0);
  EXPECT_EQ(ProportionalResize, 1);
  EXPECT_EQ(HintSetting, 1);
  // The five values go to the register view options, the three list view options and the decimal
  // radix setting, in that order.
  EXPECT_EQ(RegViewOptions, 4096);
  EXPECT_EQ(ListViewOptions, (std::array<std::uint16_t, 3>{1, 2, 3}));
  EXPECT_EQ(DecimalRadixSetting, 1);
  // Exactly two and exactly five values, or nothing.
  ApplyLayoutLines("ReSize Status=[0]\r\nOptWin Status=[0,0,0,0]\r\n", true);
  EXPECT_EQ(ProportionalResize, 1);
  EXPECT_EQ(RegViewOptions, 4096);
  // TearDown restores only the window records, so the option is cleared by hand.
  RegViewOptions = 0;
}

TEST_F(ProjectFileTest, TheHistoryLineIsIgnoredWhileTheTraceHistoryIsOff) {
  HistoryFlags = HistoryTraceOff;
  ApplyLayoutLines("History Window=[1,1,2,2]\r\n", false);
  // Equal to a fresh record's rectangle, which means that the line was skipped and nothing of it
  // stored.
  EXPECT_EQ(WindowSettingsTable()[kHistoryKind].rect, WindowSettings{}.rect);
  HistoryFlags = 0;
  ApplyLayoutLines("History Window=[1,1,2,2]\r\n", false);
  EXPECT_EQ(WindowSettingsTable()[kHistoryKind].rect, (LayoutRect{1, 1, 2, 2}));
}

TEST_F(ProjectFileTest, TheDefaultLayoutReadsBackAsItIsWritten) {
  Radix = 10;
  ApplyLayoutLines(kDefaultLayout, true);
  // The last value of the OptWin line is written from Radix, not from the setting just read, so
  // Radix must be 16 again for the output to match the default; with 10 that value is 1.
  Radix = 16;
  EXPECT_EQ(FormatLayoutSection(true), kDefaultLayout);
  EXPECT_EQ(ToolBarButtons[14], 420);
  // The default layout has fifteen buttons, in slots 0 to 14, and the end mark follows them.
  EXPECT_EQ(ToolBarButtons[15], kToolBarEnd);
  // The radix is saved as it stands at the write.
  Radix = 10;
  EXPECT_NE(FormatLayoutSection(true).find("OptWin Status=[0,0,0,0,1]\r\n"), std::string::npos);
  Radix = 16;
  EXPECT_EQ(FormatLayoutSection(false).find("Tool Bar"), std::string::npos);
}

// The project shipped beside the program holds the default layout, every
// section in order, and the closing Ctrl+Z.
TEST_F(ProjectFileTest, TheShippedProjectFileHoldsTheDefaultLayout) {
  const std::string shipped = FileText(test::ShippedProjectFilePath());
  std::optional<SectionSpan> sys = FindSection(shipped, ProjectSection::Sys);
  ASSERT_TRUE(sys.has_value());
  EXPECT_EQ(SectionLines(shipped, *sys), kDefaultLayout);
  std::size_t at = 0;
  for (std::string_view marker : kProjectSectionNames) {
    if (marker == "%TRC") continue;
    // Each search starts where the last marker was found, so a marker out of order is not found.
    // After one miss the start is npos and the later searches fail as well.
    std::size_t found = shipped.find(std::string(marker) + "\r\n", at);
    EXPECT_NE(found, std::string::npos) << marker;
    at = found;
  }
  EXPECT_EQ(shipped.back(), kEndOfFile);
}

// --- the file -----------------------------------------------------------------

TEST_F(ProjectFileTest, StoredSectionsAreKeptForTheWriter) {
  test::ScratchDirectory scratch;
  // Stands for options already present before the project file is read. The file's options are put
  // in front of them with a blank between, and the line break is left out; ProjectOptText keeps
  // the section's text with its line break for the writer.
  std::strcpy(OptionLine, " -Q ");
  ReadStoredSection(kFile, ProjectSection::Opt);
  EXPECT_EQ(ProjectOptText, "-N\r\n");
  EXPECT_STREQ(OptionLine, "-N  -Q ");
  ReadStoredSection(kFile, ProjectSection::Dir);
  EXPECT_EQ(LoadDirectory, "C:\\WORK");
  // The word @Current stands for the current directory. The comparison is made between paths, not
  // strings, so the kind of separator does not matter.
  ReadStoredSection("%DIR\r\n@Current\r\n%END\r\n", ProjectSection::Dir);
  EXPECT_EQ(std::filesystem::path(LoadDirectory), std::filesystem::current_path());
  ReadStoredSection(kFile, ProjectSection::Prj);
  EXPECT_EQ(ProjectPrjText, "free text\r\n");
  // Cleared before and after, because SetUp does not reset this list.
  SavedBreakList.clear();
  ReadStoredSection(kFile, ProjectSection::Brk);
  EXPECT_EQ(SavedBreakList, "E main,0,? %END of break\r\n");
  SavedBreakList.clear();
  // Without a marker after it a section is not taken.
  ProjectOptText.clear();
  // The section runs to the end of the text with no marker to close it, so the cleared option text
  // must stay empty.
  ReadStoredSection("%OPT\r\n-J\r\n", ProjectSection::Opt);
  EXPECT_EQ(ProjectOptText, "");
}

TEST_F(ProjectFileTest, TheFileIsReadWholeAndRefusedWhenTooLargeOrHoldingANul) {
  test::ScratchDirectory scratch;
  FixProjectFilePath();
  std::string text;
  // The scratch directory has no project file yet; a missing file is told apart from a damaged
  // one.
  EXPECT_EQ(ReadProjectText(text), ProjectFileState::CannotOpen);
  WriteFile(kProjectFileName, kFile);
  EXPECT_EQ(ReadProjectText(text), ProjectFileState::Read);
  EXPECT_EQ(text, kFile);
  // The limit itself is still accepted, and one byte more makes the file damaged.
  WriteFile(kProjectFileName, std::string(kProjectFileLimit, ' '));
  EXPECT_EQ(ReadProjectText(text), ProjectFileState::Read);
  WriteFile(kProjectFileName, std::string(kProjectFileLimit + 1, ' '));
  EXPECT_EQ(ReadProjectText(text), ProjectFileState::Damaged);
  // The length is given because the literal holds a NUL, at which the string would otherwise end:
  // 6 bytes of marker line, the NUL, a line break and 6 bytes for %END make 15.
  WriteFile(kProjectFileName, std::string("%SYS\r\n\0\r\n%END\r\n", 15));
  EXPECT_EQ(ReadProjectText(text), ProjectFileState::Damaged);
}

TEST_F(ProjectFileTest, WritesGoThroughATemporaryFileAndAFailureKeepsTheOldOne) {
  test::ScratchDirectory scratch;
  FixProjectFilePath();
  // The writer replaces a section in a file that is there; it does not create one.
  EXPECT_FALSE(WriteProjectSection(ProjectSection::Sys)) << "no file to rewrite";
  EXPECT_FALSE(std::filesystem::exists(kProjectFileName));

  WriteFile(kProjectFileName, kFile);
  LoadDirectory = "D:\\PROGRAMS";
  ASSERT_TRUE(WriteProjectSection(ProjectSection::Dir));
  // The new text comes from LoadDirectory, and the writer adds the line break.
  EXPECT_NE(FileText(kProjectFileName).find("%DIR\r\nD:\\PROGRAMS\r\n%PRJ"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("VKDVR4300X.WP$"));

  // The temporary name taken by a folder: nothing can be written there.
  std::filesystem::create_directory("VKDVR4300X.WP$");
  const std::string before = FileText(kProjectFileName);
  LoadDirectory = "E:\\";
  EXPECT_FALSE(WriteProjectSection(ProjectSection::Dir));
  EXPECT_EQ(FileText(kProjectFileName), before);

  // A damaged file is not rewritten either.
  std::filesystem::remove("VKDVR4300X.WP$");
  // The folder is gone by now, so the failure below can only come from the file's size, one byte
  // over the limit.
  WriteFile(kProjectFileName, std::string(kProjectFileLimit + 1, ' '));
  EXPECT_FALSE(WriteProjectSection(ProjectSection::Dir));
  EXPECT_EQ(FileText(kProjectFileName).size(), kProjectFileLimit + 1);
}

// What the program writes reads back to the same records and writes the
// same bytes again.
TEST_F(ProjectFileTest, AWrittenFileReadsBackAndWritesTheSameBytes) {
  test::ScratchDirectory scratch;
  FixProjectFilePath();
  // The writer needs a file to start from, and %END is the least it can hold, as missing sections
  // are inserted before it. The order of the loop below thus becomes the order in the file.
  WriteFile(kProjectFileName, std::string("%END\r\n\x1a"));
  ApplyLayoutLines(kDefaultLayout, true);
  // A face name of double-byte characters, to show that its bytes pass through the file unchanged.
  WindowSettingsTable()[kCommandKind].faceName = "\x83\x53\x83\x56\x83\x62\x83\x4e";
  for (ProjectSection s : {ProjectSection::Sys, ProjectSection::Brk, ProjectSection::Opt, ProjectSection::Dir,
                           ProjectSection::Prj, ProjectSection::End})
    ASSERT_TRUE(WriteProjectSection(s));
  const std::string first = FileText(kProjectFileName);
  // This has to be a copy; a reference would be cleared with the table in the next statement.
  auto records = WindowSettingsTable();
  WindowSettingsTable() = {};
  std::string text;
  ASSERT_EQ(ReadProjectText(text), ProjectFileState::Read);
  ASSERT_TRUE(ReadLayoutSection(text, ProjectSection::Sys, true));
  EXPECT_EQ(WindowSettingsTable()[kCommandKind].faceName, records[kCommandKind].faceName);
  ASSERT_TRUE(WriteProjectSection(ProjectSection::Sys));
  // Only %SYS is written again, from the records just read, so equal bytes show that both the
  // layout and the untouched sections survive the round trip.
  EXPECT_EQ(FileText(kProjectFileName), first);
}

}  // namespace
}  // namespace melotax::ui
