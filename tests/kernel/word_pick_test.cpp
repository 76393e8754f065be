// The expression pick of the code window over source lines, and the operator
// classes its walk goes by.
#include "kernel/codeview/word_pick.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace melotax {
namespace {

struct PickCase {
  const char* line;
  const char* cursorOn;  // the text that starts at the cursor (its first occurrence)
  int mode;
  // Empty when nothing can be picked: the cursor is on a blank or on an operator such as +, or its
  // bracket is not closed on the line.
  std::optional<std::string> picked;
};

// Lets a failed case print its line, cursor text and mode instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PickCase& c) {
  return out << '"' << c.line << "\" at \"" << c.cursorOn << "\" mode " << c.mode;
}

class Pick : public ::testing::TestWithParam<PickCase> {};

// The pick reaches left over ., -> and subscripts but not right past the word under the cursor: in
// "x = a.b->c[2];" the c gives "a.b->c". A cursor on a constant subscript takes the whole element,
// "a.b->c[2]", while the i of a[i] gives just "i". On a bracket, the pick runs to its partner.
// PickBracketInside drops square brackets but keeps round ones: "2" from [2], yet "(g(x)+1)" with
// its parentheses.
TEST_P(Pick, PicksTheExpressionAroundTheCursor) {
  const PickCase& c = GetParam();
  const std::string line = c.line;
  const std::size_t position = line.find(c.cursorOn);
  // Stops a mistyped cursor text here, before npos is used as a position.
  ASSERT_NE(position, std::string::npos);
  EXPECT_EQ(PickExpressionAt(line, position, c.mode), c.picked);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, Pick, ::testing::Values(
    PickCase{"x = a.b->c[2];", "2]", PickExpression, "a.b->c[2]"},
    PickCase{"x = a.b->c[2];", "[2]", PickExpression, "a.b->c[2]"},
    PickCase{"x = a.b->c[2];", "c[", PickExpression, "a.b->c"},
    PickCase{"x = a.b->c[2];", "b->", PickExpression, "a.b"},
    PickCase{"x = a.b->c[2];", "[2]", PickBracketInside, "2"},
    PickCase{"a->b[3].c", "c", PickExpression, "a->b[3].c"},
    PickCase{"a[1][2]", "2]", PickExpression, "a[1][2]"},
    PickCase{"f(x+1)", "(", PickExpression, "(x+1)"},
    PickCase{"f(x+1)", ")", PickExpression, "(x+1)"},
    PickCase{"f(g(x)+1);", "(g", PickBracketInside, "(g(x)+1)"},
    PickCase{"a[2]", "]", PickExpression, "a[2]"},
    PickCase{"a[2]", "]", PickBracketInside, "2"},
    PickCase{"a[i]", "[", PickBracketInside, "i"},
    PickCase{"n = a[i].b;", "i]", PickExpression, "i"},
    PickCase{"n = a[i].b;", "b;", PickExpression, "a[i].b"},
    PickCase{"total += stock->items[i].price;", "price", PickExpression, "stock->items[i].price"},
    PickCase{"v = a[-2];", "[-2]", PickExpression, "a[-2]"},
    PickCase{"v = a[-2];", "2]", PickExpression, "2"},  // the sign ends the walk
    PickCase{"v = a[0x1F];", "F]", PickExpression, "a[0x1F]"},
    PickCase{"v = a[2] + 1;", "+", PickExpression, std::nullopt},
    PickCase{"v = a[2", "[2", PickExpression, std::nullopt},   // never closed on the line
    PickCase{"f(x", "(", PickExpression, std::nullopt},
    PickCase{"x]", "x", PickExpression, "x"},
    PickCase{"  y", " ", PickExpression, std::nullopt}));
// clang-format on

TEST(Pick, NothingBeyondTheLine) { EXPECT_EQ(PickExpressionAt("abc", 3, PickExpression), std::nullopt); }

struct OperatorCase {
  const char* text;
  std::size_t position;
  // Decides what an opening bracket means: at position 1 of "a[2]", depth 1 gives
  // AccessOpenSubscript and depth 0 gives AccessConstantIndex.
  int depth;
  int code;
};

class AccessOperator : public ::testing::TestWithParam<OperatorCase> {};

// An arrow is recognised at its > and only with a - before it, so position 2 of "a->b" counts and
// position 1 does not. At depth 0 an opening bracket counts only before a complete number, with or
// without a sign, and a closing bracket: [+0x1f] passes, while [0x], [i] and an unclosed [2 do
// not.
TEST_P(AccessOperator, IsClassified) {
  const OperatorCase& c = GetParam();
  EXPECT_EQ(ClassifyAccessOperator(c.text, c.position, c.depth), c.code) << c.text << " at " << c.position;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, AccessOperator, ::testing::Values(
    OperatorCase{"a.b", 1, 0, AccessDot},
    OperatorCase{"a->b", 2, 0, AccessArrow},
    OperatorCase{"a->b", 1, 0, AccessNone},
    OperatorCase{"a>b", 1, 0, AccessNone},
    OperatorCase{"a[i]", 1, 1, AccessOpenSubscript},
    OperatorCase{"a[2]", 1, 1, AccessOpenSubscript},
    OperatorCase{"a[2]", 1, 0, AccessConstantIndex},
    OperatorCase{"a[+0x1f]", 1, 0, AccessConstantIndex},
    OperatorCase{"a[0x]", 1, 0, AccessNone},
    OperatorCase{"a[i]", 1, 0, AccessNone},
    OperatorCase{"a[2", 1, 0, AccessNone},
    OperatorCase{"a[2]", 3, 0, AccessCloseSubscript},
    OperatorCase{"a+b", 1, 0, AccessNone}));
// clang-format on

TEST(AccessOperator, TheLowBitsAreTheLength) {
  // The low four bits give the number of characters the operator itself takes: two for the arrow,
  // one for the others. A constant index also counts one, although its text runs on to the closing
  // bracket.
  for (int code : {AccessDot, AccessArrow, AccessOpenSubscript, AccessCloseSubscript, AccessConstantIndex})
    EXPECT_EQ(code & 0xF, code == AccessArrow ? 2 : 1) << std::hex << code;
}

}  // namespace
}  // namespace melotax
