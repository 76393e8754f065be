// The texts of watch and inspect expressions: their kind, and the
// expressions of the element, member and dereference lines they open into.
#include "debug/watch/expression_text.h"

#include <gtest/gtest.h>

namespace melotax {
namespace {

// One expression with its expected kind and the exact text of each child expression built from it.
struct TextCase {
  const char* text;
  ExpressionShape shape;
  const char* dereference;
  const char* member;   // with the member "m"
  const char* element;  // element 2
};

class ExpressionTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExpressionTexts, ShapeAndChildren) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ClassifyExpressionText(c.text), c.shape);
  EXPECT_EQ(DereferenceText(c.text), c.dereference);
  EXPECT_EQ(MemberText(c.text, "m"), c.member);
  EXPECT_EQ(ElementText(c.text, 2), c.element);
}

// Postfix operators bind tighter than a star, so element 2 of *p is (*p)[2]; without the brackets
// p would be indexed first. A member of a dereference drops one star and uses an arrow instead:
// **pp gives (*pp)->m.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionTexts,
    ::testing::Values(TextCase{"box", ExpressionShape::PlainName, "*box", "box.m", "box[2]"},
                      TextCase{"list[1][3]", ExpressionShape::PlainName, "*list[1][3]", "list[1][3].m",
                               "list[1][3][2]"},
                      TextCase{"*p", ExpressionShape::Dereference, "**p", "p->m", "(*p)[2]"},
                      TextCase{"**pp", ExpressionShape::Dereference, "***pp", "(*pp)->m", "(**pp)[2]"},
                      TextCase{"*(p+1)", ExpressionShape::Dereference, "**(p+1)", "(p+1)->m", "(*(p+1))[2]"},
                      TextCase{"a.b", ExpressionShape::PostfixOperators, "*(a.b)", "a.b.m", "(a.b)[2]"},
                      TextCase{"(q)", ExpressionShape::PlainName, "*(q)", "(q).m", "(q)[2]"},
                      TextCase{"x+1", ExpressionShape::PostfixOperators, "*(x+1)", "x+1.m", "(x+1)[2]"}));

TEST(ExpressionText, BracketsAndIdentifiers) {
  // The result is the index just past the match: the outer bracket opens at 1 and closes at 6,
  // giving 7. Nested pairs have to be counted, or the bracket at 5 would end the search.
  EXPECT_EQ(FindMatchingBracket("a[b[1]]+2", 1, '[', ']'), 7u);
  EXPECT_EQ(FindMatchingBracket("a[b[1]", 1, '[', ']'), std::string_view::npos);
  EXPECT_EQ(SkipIdentifier("total_2+1", 0), 7u);
  std::string text = "abcdef";
  StrDeleteFront(text, 2);
  EXPECT_EQ(text, "cdef");
  StrInsertFront(text, "*(");
  EXPECT_EQ(text, "*(cdef");
  EXPECT_EQ(PointerElementText("p", 3), "*(p+3)");
  // A negative index brings its own sign, so no plus is written.
  EXPECT_EQ(PointerElementText("p", -1), "*(p-1)");
}

}  // namespace
}  // namespace melotax
