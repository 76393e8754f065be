// The file name argument of RD and WR.
#include "debug/images/image_files.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/macro/arguments.h"

namespace melotax {
namespace {

struct NameCase {
  const char* text;
  const char* name;
  const char* extension;
  const char* rest;
};

class FileNameArg : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameArg, IsUpperCasedUpToTheCommaWithItsExtension) {
  const NameCase& c = GetParam();
  std::vector<char> line(c.text, c.text + std::char_traits<char>::length(c.text) + 1);
  ParseCursor = line.data();
  const FileNameArgument argument = ParseFileNameArg();
  EXPECT_EQ(argument.name, c.name);
  EXPECT_EQ(argument.extension, c.extension);
  EXPECT_STREQ(ParseCursor, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameArg,
    ::testing::Values(NameCase{" x.s,80000000", "X.S", "S", ",80000000"}, NameCase{"prog.hex", "PROG.HEX", "HEX", ""},
                      NameCase{"dir.v2/image ,1", "DIR.V2/IMAGE", "V2/IMAGE", ",1"}, NameCase{"noext", "NOEXT", "", ""},
                      NameCase{"a.mx", "A.MX", "MX", ""},
                      // A double-byte pair is kept as it is: its second byte is no letter to upper-case.
                      NameCase{"\x83\x61.s", "\x83\x61.S", "S", ""}, NameCase{"", "", "", ""}));

}  // namespace
}  // namespace melotax
