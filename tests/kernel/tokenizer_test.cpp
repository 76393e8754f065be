/*
 * Checks how Tokenize cuts a statement into the argc and argv of a StatementBufferRecord. Commas
 * outside quotes and brackets separate the arguments, and blanks around each are dropped. The
 * command word stays joined to its first operand, so "F 100 , 200" gives "F 100" and "200". The
 * table covers accepted and refused texts, and the single tests cover comments, blank lines and
 * the size limits.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/macro/statement.h"

namespace melotax {
namespace {

struct TokenizeCase {
  std::string text;
  bool ok;
  std::vector<std::string> args;  // argv up to argc
};

std::vector<std::string> Args(const StatementBufferRecord& buffer) {
  std::vector<std::string> args;
  for (int i = 0; i < buffer.argc; ++i) args.emplace_back(buffer.argv[static_cast<std::size_t>(i)]);
  return args;
}

class TokenizeTable : public testing::TestWithParam<TokenizeCase> {};

TEST_P(TokenizeTable, CutsArguments) {
  const TokenizeCase& c = GetParam();
  StatementBufferRecord buffer;
  ASSERT_EQ(Tokenize(c.text.c_str(), buffer), c.ok) << c.text;
  EXPECT_EQ(Args(buffer), c.args) << c.text;
  // Holds for refused texts too: they leave argc at 0, so argv[0] must be null.
  EXPECT_EQ(buffer.argv[static_cast<std::size_t>(buffer.argc)], nullptr) << "argument vector ends with a null";
}

// An empty argument may stand between two commas, but not after the last one: "A 1,,3" passes and
// "a," fails. Text may follow a closing quote but not a closing bracket, and brackets nest.
INSTANTIATE_TEST_SUITE_P(
    Statements, TokenizeTable,
    testing::Values(TokenizeCase{"db 80000000", true, {"db 80000000"}},
                    TokenizeCase{"  F 100 , 200 ,3  ", true, {"F 100", "200", "3"}},
                    TokenizeCase{"PF 'a,b',1", true, {"PF 'a,b'", "1"}},
                    TokenizeCase{"'a,b'x,y", true, {"'a,b'x", "y"}}, TokenizeCase{"X [1,2],3", true, {"X [1,2]", "3"}},
                    TokenizeCase{"A 1,[2,[3]] ,4", true, {"A 1", "[2,[3]]", "4"}}, TokenizeCase{"A 1,[2] x", false, {}},
                    TokenizeCase{"a,", false, {}}, TokenizeCase{"'abc", false, {}}, TokenizeCase{"[1,2", false, {}},
                    TokenizeCase{"A 1,,3", true, {"A 1", "", "3"}}, TokenizeCase{"PC=80001000", true, {"PC=80001000"}},
                    TokenizeCase{"{NAME", true, {"{NAME"}}, TokenizeCase{"&x 1,2", true, {"&x 1", "2"}},
                    // A double-byte character whose trail byte is ',' is not cut there.
                    TokenizeCase{"PF \x83\x2C,1", true, {"PF \x83\x2C", "1"}},
                    // A lead-range byte at the end keeps the terminating NUL.
                    TokenizeCase{"\x8C", true, {"\x8C"}}, TokenizeCase{"\x95,2", true, {"\x95,2"}}));

TEST(Tokenize, CommentAndLoneCommaKeepTheWholeLine) {
  StatementBufferRecord buffer;
  ASSERT_TRUE(Tokenize("  * a, comment", buffer));
  // An argc of 0 does not mean that argv[0] is null: here it holds the line without its leading
  // blanks, whereas a blank line leaves it null.
  EXPECT_EQ(buffer.argc, 0);
  EXPECT_STREQ(buffer.argv[0], "* a, comment");
  ASSERT_TRUE(Tokenize(",", buffer));
  EXPECT_EQ(buffer.argc, 0);
  EXPECT_STREQ(buffer.argv[0], ",");
}

TEST(Tokenize, BlankLineHasNoArguments) {
  StatementBufferRecord buffer;
  ASSERT_TRUE(Tokenize("   ", buffer));
  EXPECT_EQ(buffer.argc, 0);
  EXPECT_EQ(buffer.argv[0], nullptr);
}

TEST(Tokenize, KeepsTheFirstFortyOfFortyOneArguments) {
  // "X 0" is the first argument, so the number n lands in argv[n]. The 40 finds no place and is
  // dropped without an error, and slot 40 holds the closing null.
  std::string text = "X 0";
  for (int i = 1; i <= 40; ++i) text += "," + std::to_string(i);
  StatementBufferRecord buffer;
  ASSERT_TRUE(Tokenize(text.c_str(), buffer));
  ASSERT_EQ(buffer.argc, kMaxArguments);
  EXPECT_STREQ(buffer.argv[39], "39");
  EXPECT_EQ(buffer.argv[40], nullptr);
}

TEST(Tokenize, LongestStatementFitsTheArgumentArea) {
  // One less than the size leaves room for the terminating NUL.
  std::string text(kStatementTextSize - 1, 'x');
  StatementBufferRecord buffer;
  ASSERT_TRUE(Tokenize(text.c_str(), buffer));
  EXPECT_EQ(std::string(buffer.argv[0]), text);
}

}  // namespace
}  // namespace melotax
