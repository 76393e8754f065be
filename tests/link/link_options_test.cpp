// The link options as the link reads them before it opens the port; the
// command task's start-up reading goes through the same reader.
#include "link/link_options.h"

#include <gtest/gtest.h>

using namespace melotax;

namespace {

struct OptionCase {
  const char* text;
  int result;
  uint32_t kind;
  uint32_t value;
  bool byteLog;
};

class LinkOptionTable : public ::testing::TestWithParam<OptionCase> {};

TEST_P(LinkOptionTable, GivesThePortAndTheLog) {
  const OptionCase& c = GetParam();
  LinkOptions options;
  EXPECT_EQ(ParseLinkOptions(c.text, options), c.result) << c.text;
  EXPECT_EQ(options.portKind, c.kind) << c.text;
  EXPECT_EQ(options.portValue, c.value) << c.text;
  EXPECT_EQ(options.byteLog, c.byteLog) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Options, LinkOptionTable,
    ::testing::Values(OptionCase{"", 0, 1, 96, false},  // defaults: COM1 at 9600 baud
                      OptionCase{"-COM2:115200", 0, 2, 1152, false}, OptionCase{"-COM2:3", 0, 2, 1152, false},
                      OptionCase{"-com 4 : 19200", 0, 4, 192, false},  // blanks after COM and before ':'
                      OptionCase{"-COMD3:96", 0, 3, 96, false},
                      OptionCase{"-COM5", 0, 5, 96, false},                 // the rate may be left out
                      OptionCase{"-COM5 -SDsrc -BPS 2", 0, 5, 384, false},  // ... with more options after it
                      OptionCase{"-COM9:96", 1, 1, 96, false},
                      OptionCase{"-COM2:4800", 1, 1, 96, false},  // a rate the link does not know
                      OptionCase{"-COM2:", 1, 1, 96, false}, OptionCase{"-BPS 576", 0, 1, 576, false},
                      OptionCase{"-BPS76800", 0, 1, 768, false}, OptionCase{"-GPS 2", 0, 1, 384, false},
                      OptionCase{"-ISA:300", 0, 9, 0x300, false}, OptionCase{"-ISA:3A0", 0, 9, 0x3A0, false},
                      OptionCase{"-ISA:30", 1, 1, 96, false}, OptionCase{"-LPT2 -LOG", 0, 11, 2, true},
                      OptionCase{"-LPT4", 1, 1, 96, false}, OptionCase{"-PCI", 0, 10, 0, false},
                      OptionCase{"-PCX", 1, 1, 96, false},
                      OptionCase{"-CONSOLE", 1, 1, 96, false},               // C, I, L, P words must be link options
                      OptionCase{"-LOG keys.log -COM3:1", 0, 3, 192, true},  // the key file name is skipped
                      OptionCase{"-B100 -EASM -TAB 4 -COM2:2", 0, 2, 384, false},  // other options are skipped
                      OptionCase{"-SD\"A B\" -COM6:0", 0, 6, 96, false},
                      OptionCase{"-COM2:1 prog.elf -COM3:2", -1, 2, 192, false},  // options end at a program name
                      OptionCase{"-COM2:1 -COM9 -COM3:2", 1, 2, 192, false}));    // reading stops at the fault

TEST(LinkOptionWords, LeaveOtherOptionsToTheCaller) {
  LinkOptions options;
  const char* word = "KEY replay.key";
  EXPECT_EQ(ReadLinkOptionWord(word, options), LinkOptionWord::NotLinkOption);
  EXPECT_STREQ(word, "KEY replay.key");
  word = "BPS 2 -X";
  EXPECT_EQ(ReadLinkOptionWord(word, options), LinkOptionWord::Taken);
  EXPECT_STREQ(word, " -X");
  EXPECT_EQ(options.portValue, 384u);
}

TEST(LinkRates, CodesHundredsAndBaud) {
  // clang-format off
  const uint32_t rates[][2] = {{0, 96},     {1, 192},      {2, 384},      {3, 1152},    {96, 96},  {576, 576},
                               {9600, 96},  {57600, 576},  {115200, 1152}, {4, 0},       {4800, 0}, {1153, 0}};
  // clang-format on
  for (const auto& r : rates) EXPECT_EQ(PortValueOfRate(r[0]), r[1]) << r[0];
}

}  // namespace
