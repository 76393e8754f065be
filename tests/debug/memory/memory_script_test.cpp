// The memory commands typed into melotax-script, against the simulated board.
#include <gtest/gtest.h>

#include "script_run.h"

namespace memorytest {
namespace {

class MemoryScript : public ::testing::Test {
protected:
  void SetUp() override {
    if (linktest::boardProgram().empty()) GTEST_SKIP() << "no simulated board in this build";
    ASSERT_TRUE(session.started());
  }
  BoardSession session;
};

TEST_F(MemoryScript, DumpsInEveryForm) {
  const std::string out = session.RunScript(
      "F 80001000,8000101F,0,1,2,3,4,5,6,7,48,49,4A,4B,82,0A0,83,41\n"
      "D 80001000\n"
      "DW 80001000,,3\n"
      "DD 80001000,8000101F,/D\n"
      "D 80001000,8000100F,5,/H\n"
      "D\n"
      "DA 80001000,,20\n"
      "E 80001020,3F,0F0,0,0,0,0,0,0,3F,80,0,0\n"
      "DL 80001020\n"
      "DS 80001028\n");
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

}  // namespace
}  // namespace memorytest
