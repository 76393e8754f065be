#include "ui/app/startup_options.h"

#include <gtest/gtest.h>

namespace melotax {
namespace {

struct LineCase {
  const char* line;
  bool valid;
  const char* directory;
  const char* optionFile;  // nullptr: none given
  const char* optionLine;
};

class StartupLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(StartupLine, SplitsDirectoryOptionFileAndOptionText) {
  const LineCase& c = GetParam();
  StartupOptions o = ParseStartupOptions(c.line);
  EXPECT_EQ(o.valid, c.valid);
  if (!c.valid) {
    return;
  }
  EXPECT_EQ(o.directory, c.directory);
  ASSERT_EQ(o.optionFile.has_value(), c.optionFile != nullptr);
  if (c.optionFile) {
    EXPECT_EQ(*o.optionFile, c.optionFile);
  }
  EXPECT_EQ(o.optionLine, c.optionLine);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupLine,
                         ::testing::Values(
                             // A program file and -N: blank, upper-cased name, blank, -N, blank.
                             LineCase{"demo.elf -n", true, "", nullptr, " DEMO.ELF -N "},
                             // Lower-case -d works and the directory arrives upper-cased.
                             LineCase{"-dwork -J", true, "WORK", nullptr, "        -J "},
                             // A quoted value may hold blanks; option and quotes are blanked.
                             LineCase{"-D\"my dir\" x", true, "MY DIR", nullptr, "            X "},
                             LineCase{"-D\"my dir x", false, "", nullptr, ""},
                             // Unquoted values end at a double-byte character's first byte.
                             LineCase{"-Dab\x83\x41 z", true, "AB", nullptr, "     \x83\x41 Z "},
                             LineCase{"@opts.txt -q", true, "", "OPTS.TXT", "           -Q "},
                             LineCase{"-q @\"a b.txt\"", true, "", "A B.TXT", " -Q            "},
                             LineCase{"@\"open", false, "", nullptr, ""},
                             // Only the first -D is taken; a later one stays in the text.
                             LineCase{"-DA -DB", true, "A", nullptr, "     -DB "},
                             // -D is found as a plain substring, even inside a file name.
                             LineCase{"x-dir.elf", true, "IR.ELF", nullptr, " X         "},
                             LineCase{"", true, "", nullptr, ""}));

TEST(StartupLine, InvalidLineIsShownUpperCased) {
  StartupOptions o = ParseStartupOptions("-d\"abc");
  EXPECT_FALSE(o.valid);
  EXPECT_EQ(o.upperLine, "-D\"ABC");
}

TEST(CommandLineTail, SkipsProgramNameAndBlanks) {
  EXPECT_EQ(CommandLineTail("melotax.exe  -N x"), "-N x");
  EXPECT_EQ(CommandLineTail("\"C:\\Program Files\\m.exe\" @a"), "@a");
  EXPECT_EQ(CommandLineTail("melotax.exe"), "");
}

TEST(ProgramDirectory, CutsAfterLastSeparatorButNeverATrailByte) {
  EXPECT_EQ(ProgramDirectoryOf("C:\\TOOLS\\MELOTAX.EXE"), "C:\\TOOLS\\");
  EXPECT_EQ(ProgramDirectoryOf("C:MELOTAX.EXE"), "C:");
  EXPECT_EQ(ProgramDirectoryOf("MELOTAX.EXE"), "");
  // 0x95 0x5C is one double-byte character whose trail byte is a backslash.
  EXPECT_EQ(ProgramDirectoryOf("C:\\\x95\x5C.EXE"), "C:\\");
  EXPECT_EQ(ProgramDirectoryOf("C:\\\x95\x5C\\M.EXE"), "C:\\\x95\x5C\\");
}

TEST(OptionFile, JoinsLinesAndDropsFinalCtrlZ) {
  EXPECT_EQ(OptionFileText("-J\r\n-N\r\n\x1A"), "-J  -N   ");
  EXPECT_EQ(OptionFileText("-J"), "-J ");
  EXPECT_EQ(OptionFileText(""), "");
  EXPECT_EQ(OptionFileText("\x1A"), "");
}

}  // namespace
}  // namespace melotax
