// Random expression trees printed with C's minimal parentheses must evaluate
// to the value of the tree: every binary operator's precedence and left
// associativity against every other.
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "symbols/eval/evaluator.h"
#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

struct Operator {
  const char* text;
  int level;  // C's binding strength, higher binds tighter
};

// clang-format off
constexpr Operator kOperators[] = {
    {"*", 10}, {"/", 10}, {"%", 10}, {"+", 9},  {"-", 9},  {"<<", 8}, {">>", 8}, {"<", 7},  {"<=", 7},
    {">", 7},  {">=", 7}, {"==", 6}, {"!=", 6}, {"&", 5},  {"^", 4},  {"|", 3},  {"&&", 2}, {"||", 1},
};
// clang-format on

struct Node {
  int op = -1;  // -1: a number
  uint32_t number = 0;
  std::unique_ptr<Node> left, right;

  int Level() const { return op < 0 ? 100 : kOperators[op].level; }

  // The debugger's C semantics for plain numbers: 32-bit wrap-around,
  // unsigned division (0 for a zero divisor), shifts by the low five bits,
  // signed comparisons.
  uint32_t Value() const {
    if (op < 0) return number;
    uint32_t a = left->Value(), b = right->Value();
    std::string_view t = kOperators[op].text;
    if (t == "*") return a * b;
    if (t == "/") return b ? a / b : 0;
    if (t == "%") return b ? a % b : 0;
    if (t == "+") return a + b;
    if (t == "-") return a - b;
    if (t == "<<") return a << (b & 31);
    if (t == ">>") return a >> (b & 31);
    if (t == "<") return int32_t(a) < int32_t(b);
    if (t == "<=") return int32_t(a) <= int32_t(b);
    if (t == ">") return int32_t(a) > int32_t(b);
    if (t == ">=") return int32_t(a) >= int32_t(b);
    if (t == "==") return a == b;
    if (t == "!=") return a != b;
    if (t == "&") return a & b;
    if (t == "^") return a ^ b;
    if (t == "|") return a | b;
    if (t == "&&") return a && b;
    return a || b;
  }

  // Whether some operand on the way has its top bit set, where unsigned and
  // signed comparisons part.
  bool AnyTopBit() const { return (Value() & 0x80000000u) || (op >= 0 && (left->AnyTopBit() || right->AnyTopBit())); }

  std::string Text() const {
    if (op < 0) return std::to_string(number);
    std::string l = left->Text(), r = right->Text();
    if (left->Level() < Level()) l = "(" + l + ")";
    if (right->Level() <= Level()) r = "(" + r + ")";
    return l + " " + kOperators[op].text + " " + r;
  }
};

std::unique_ptr<Node> RandomTree(std::mt19937& random, int depth) {
  auto node = std::make_unique<Node>();
  if (depth == 0 || random() % 4 == 0) {
    node->number = random() % 21;
    return node;
  }
  node->op = int(random() % std::size(kOperators));
  node->left = RandomTree(random, depth - 1);
  node->right = RandomTree(random, depth - 1);
  return node;
}

TEST(Precedence, RandomTreesEvaluateLikeC) {
  sample::SampleProgram p;
  Evaluator e(p.db, p.target);
  std::mt19937 random(2024);
  for (int i = 0; i < 3000; ++i) {
    std::unique_ptr<Node> tree = RandomTree(random, 4);
    std::string text = tree->Text();
    ValueRecord v;
    ASSERT_EQ(e.EvaluateExpression(v, 0, text, false), 0) << text;
    ASSERT_EQ(v.value, tree->Value()) << text;
  }
}

TEST(Precedence, NumericSyntaxGroupsTheSameWay) {
  sample::SampleProgram p;
  p.target.radix = 10;
  Evaluator e(p.db, p.target);
  std::mt19937 random(99);
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<Node> tree = RandomTree(random, 3);
    std::string text = tree->Text();
    NumberResult r = e.EvaluateNumberArgument(text);
    ASSERT_EQ(r.error, 0) << text;
    ASSERT_EQ(r.consumed, text.size()) << text;
    // Comparisons are unsigned in the command syntax.
    if (!tree->AnyTopBit()) {
      ASSERT_EQ(r.value, tree->Value()) << text;
    }
  }
}

}  // namespace
}  // namespace melotax
