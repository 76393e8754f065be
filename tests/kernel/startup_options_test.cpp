/*
 * Checks how ParseStartupOptions turns the option text into global settings and what it reports
 * when it refuses an option. The tests parse again and again without resetting those globals, so
 * they rely on each parse starting from the defaults. After a refusal the result carries the text
 * from the bad option onwards. The last two tests start a whole KernelSession to see the refusal
 * shown as a box while start-up goes on.
 */
#include "kernel/task/startup_options.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/kernel/kernel_session.h"
#include "tests/kernel/keyboard_test_support.h"

namespace melotax {
namespace {

TEST(StartupOptions, Defaults) {
  ASSERT_TRUE(ParseStartupOptions("").ok);
  EXPECT_EQ(SymbolArenaLimit, 4u);
  EXPECT_EQ(MacroStoreUnits, 0x800u);
  EXPECT_EQ(ToolchainKind, 16);
  EXPECT_EQ(ExecModeWord, 0x40);
  EXPECT_EQ(DefaultSourceExt, ".C");
  EXPECT_EQ(LoadAtStart, 0);
}

struct NumberCase {
  const char* text;
  std::uint32_t arenas;
  std::uint32_t macroUnits;
};

class StoreSizeOptions : public testing::TestWithParam<NumberCase> {};

TEST_P(StoreSizeOptions, SetArenasAndMacroStore) {
  ASSERT_TRUE(ParseStartupOptions(GetParam().text).ok);
  EXPECT_EQ(SymbolArenaLimit, GetParam().arenas);
  EXPECT_EQ(MacroStoreUnits, GetParam().macroUnits);
}

// The first number sets the arenas, the second the macro store at 64 units each, so 100 gives
// 6400. The store stays between 192 and 0x10000 units: 1 gives 192, not 64. A "$" marks a
// hexadecimal number ($2710 is 10000), and a missing first number leaves 4 arenas.
INSTANTIATE_TEST_SUITE_P(Sizes, StoreSizeOptions,
                         testing::Values(NumberCase{"-B0", 4, 0x800}, NumberCase{"-B,1", 4, 192},
                                         NumberCase{"-B10000", 10, 0x800}, NumberCase{"-G10000;100", 10, 6400},
                                         NumberCase{"-B,1000,7,8", 4, 64000}, NumberCase{"-b$2710", 10, 0x800},
                                         NumberCase{"-B,99999999", 4, 0x10000}));

struct LinkCase {
  const char* text;
  bool ok;
  std::uint32_t kind;
  std::uint32_t value;
};

class LinkOptionsTable : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkOptionsTable, SetThePort) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(ParseStartupOptions(c.text).ok, c.ok) << c.text;
  // The zeros in the refused rows are only filler and are not compared.
  if (!c.ok) return;
  EXPECT_EQ(StartupLinkOptions.portKind, c.kind) << c.text;
  EXPECT_EQ(StartupLinkOptions.portValue, c.value) << c.text;
}

// A serial speed is kept in hundreds: 9600 gives 96, and 576 is taken as it is. The single digits
// 1, 2 and 3 select 192, 384 and 1152. With -COM the port number becomes the kind, and -ISA reads
// its number as hexadecimal.
INSTANTIATE_TEST_SUITE_P(Ports, LinkOptionsTable,
                         testing::Values(LinkCase{"-BPS 1", true, 1, 192}, LinkCase{"-BPS 9600", true, 1, 96},
                                         LinkCase{"-GPS 3", true, 1, 1152}, LinkCase{"-BPS 576", true, 1, 576},
                                         LinkCase{"-BPS 76800", true, 1, 768}, LinkCase{"-BPS 4800", false, 0, 0},
                                         LinkCase{"-COM3:2", true, 3, 384}, LinkCase{"-COM9", false, 0, 0},
                                         LinkCase{"-COM", false, 0, 0}, LinkCase{"-COMD2", true, 2, 96},
                                         LinkCase{"-com1:115200", true, 1, 1152}, LinkCase{"-ISA:300", true, 9, 0x300},
                                         LinkCase{"-ISA", false, 0, 0}, LinkCase{"-LPT2", true, 11, 2},
                                         LinkCase{"-LPT4", false, 0, 0}, LinkCase{"-PCI", true, 10, 0}));

struct ToolchainCase {
  const char* text;
  std::uint16_t kind;
  std::uint16_t gccExt;
};

class ToolchainOptions : public testing::TestWithParam<ToolchainCase> {};

TEST_P(ToolchainOptions, SelectTheToolchain) {
  ASSERT_TRUE(ParseStartupOptions(GetParam().text).ok);
  EXPECT_EQ(ToolchainKind, GetParam().kind) << GetParam().text;
  EXPECT_EQ(GccExtFlag, GetParam().gccExt) << GetParam().text;
}

// -XZ selects nothing but is no error: the kind stays 16, or 8 after -XD. The "4" and ",12" behind
// -XC make no difference either.
INSTANTIATE_TEST_SUITE_P(Toolchains, ToolchainOptions,
                         testing::Values(ToolchainCase{"-X", 16, 0}, ToolchainCase{"-XC", 1, 0},
                                         ToolchainCase{"-XC4", 1, 0}, ToolchainCase{"-XC,12", 1, 0},
                                         ToolchainCase{"-XCW", 6, 0}, ToolchainCase{"-XD", 8, 0},
                                         ToolchainCase{"-XG", 4, 0}, ToolchainCase{"-XGX", 4, 1},
                                         ToolchainCase{"-XV", 7, 0}, ToolchainCase{"-XZ", 16, 0},
                                         ToolchainCase{"-XD -XZ", 8, 0}));

TEST(StartupOptions, TargetModelsAndSmallFlags) {
  ASSERT_TRUE(ParseStartupOptions("-MB64 -Q -N -TSR -TAB 40 -EASM -J").ok);
  EXPECT_EQ(TargetLittleEndian, 0);
  EXPECT_EQ(Target64Bit, 1);
  EXPECT_EQ(SetupAtExitFlag, 1);
  // A width of 40 is brought down to 16, whereas the 0 further down is dropped.
  EXPECT_EQ(TabWidth, 16);
  EXPECT_EQ(DefaultSourceExt, ".ASM");
  ASSERT_TRUE(ParseStartupOptions("-ML32 -MZ -E -TXYZ").ok);
  EXPECT_EQ(TargetLittleEndian, 1);
  EXPECT_EQ(Target64Bit, 0);
  // A bare -E gives ".C", not an empty extension.
  EXPECT_EQ(DefaultSourceExt, ".C");
  ASSERT_TRUE(ParseStartupOptions("-TAB 0").ok);
  EXPECT_EQ(TabWidth, 8);  // refused: the default stays
  ASSERT_TRUE(ParseStartupOptions("-TAB 4").ok);
  EXPECT_EQ(TabWidth, 4);
  ASSERT_TRUE(ParseStartupOptions("-Elongextension").ok);
  // The extension is put in capitals and cut to eight letters.
  EXPECT_EQ(DefaultSourceExt, ".LONGEXTE");
}

// Both options write the same name and mode, so the second one overwrites the first.
// LinkLogRequested is separate and stays set by -LOG even when -KEY wins.
TEST(StartupOptions, KeyFilesShareOneNameAndTheLaterWins) {
  ASSERT_TRUE(ParseStartupOptions("-LOG keys.log -KEY replay.key").ok);
  EXPECT_EQ(KeyFileName, "replay.key");
  EXPECT_EQ(KeyFileRequest, KeyFileMode::Replay);
  EXPECT_TRUE(LinkLogRequested);
  ASSERT_TRUE(ParseStartupOptions("-KEYa.key -LOGb.log").ok);
  EXPECT_EQ(KeyFileName, "b.log");
  EXPECT_EQ(KeyFileRequest, KeyFileMode::Record);
}

// Quotes let the text hold blanks; without them it ends at the first blank.
TEST(StartupOptions, StartupTextQuotedOrPlain) {
  ASSERT_TRUE(ParseStartupOptions("-SD\"C:\\SRC;D:\\X Y\" -J").ok);
  EXPECT_EQ(StartupString, "C:\\SRC;D:\\X Y");
  ASSERT_TRUE(ParseStartupOptions("-SDC:\\SRC -J").ok);
  EXPECT_EQ(StartupString, "C:\\SRC");
  EXPECT_FALSE(ParseStartupOptions("-SD$/nonexistent/startup.txt").ok);
}

TEST(StartupOptions, StartupTextFromAFile) {
  ScratchDirectory scratch;
  // The line end must not reach StartupString, while the blank inside the text must.
  std::ofstream("startup.txt", std::ios::binary) << "C:\\SRC;D:\\X Y\r\n";
  std::ofstream("empty.txt", std::ios::binary) << "";
  std::ofstream("blank.txt", std::ios::binary) << " \r\n";
  for (const char* text : {"-SD$startup.txt -J", "-SD$\"startup.txt\" -J"}) {
    ASSERT_TRUE(ParseStartupOptions(text).ok) << text;
    EXPECT_EQ(StartupString, "C:\\SRC;D:\\X Y") << text;
  }
  for (const char* text : {"-SD$empty.txt", "-SD$blank.txt", "-SD$missing.txt"}) {
    const StartupOptionResult result = ParseStartupOptions(text);
    EXPECT_FALSE(result.ok) << text;
    EXPECT_EQ(result.offendingText, text);
  }
}

// From the first word without a dash, everything belongs to ProgramFile: "-J arg" is not read as
// an option, and only the trailing blanks go.
TEST(StartupOptions, FirstWordWithoutDashIsTheProgramFile) {
  ASSERT_TRUE(ParseStartupOptions("-XG prog.elf -J arg  ").ok);
  EXPECT_EQ(ProgramFile, "prog.elf -J arg");
  EXPECT_EQ(LoadAtStart, 1);
  EXPECT_EQ(ToolchainKind, 4);
}

TEST(StartupOptions, IllegalOptionKeepsEarlierValuesAndStops) {
  const StartupOptionResult result = ParseStartupOptions("-XG -A -XV prog.elf");
  EXPECT_FALSE(result.ok);
  // Parsing stops at -A, so -XV is not applied and the kind below is still the 4 of -XG.
  EXPECT_EQ(result.offendingText, "-A -XV prog.elf");
  EXPECT_EQ(ToolchainKind, 4);
  EXPECT_EQ(LoadAtStart, 0);
  for (const char* bad :
       {"-D", "-F", "-H", "-O", "-R", "-U", "-V", "-W", "-Y", "-Z", "-1", "-CX", "-IX", "-LX", "-PX", "-SX"})
    EXPECT_FALSE(ParseStartupOptions(bad).ok) << bad;
  // An unknown letter after -T or -M is let through, unlike one after -C or -S above.
  for (const char* ignored : {"-TQ", "-MQ", "-K", "-N"}) EXPECT_TRUE(ParseStartupOptions(ignored).ok) << ignored;
}

TEST(StartupOptions, IllegalOptionBoxAtStartUpAndStartUpGoesOn) {
  KernelSession session;
  session.Start("-A -J");
  ASSERT_EQ(session.frontEnd().boxes().size(), 1u);
  // The box joins a fixed CP932 text, " : " and the rest of the options, so -J appears although
  // only -A is refused.
  EXPECT_EQ(session.frontEnd().boxes()[0],
            "\x95\x73\x90\xb3\x82\xc8\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x8e\x77\x92\xe8 : -A -J");
  EXPECT_EQ(CoreState, 1);
}

TEST(StartupOptions, OverlongOptionTextIsRefusedWhole) {
  KernelSession session;
  std::string options = "-XG ";
  options += std::string(5000, 'x');
  session.Start(options);
  ASSERT_EQ(session.frontEnd().boxes().size(), 1u);
  EXPECT_NE(session.frontEnd().boxes()[0].find("xxx"), std::string::npos);
  // -XG comes before the long word and would give 4; the 16 shows that nothing of an overlong text
  // is applied.
  EXPECT_EQ(ToolchainKind, 16);
  EXPECT_EQ(LoadAtStart, 0);
  EXPECT_EQ(CoreState, 1);
}

}  // namespace
}  // namespace melotax
