/*
 * Evaluates constant arithmetic by recursive descent in unsigned 32-bit values, so results wrap
 * and "-1<0" gives 0. ReadPlainNumber puts a Reader on the text; Expression takes an operand from
 * Unary and folds in binary operators by level, and parentheses lead back into Expression. The
 * methods share one cursor, p_, and one sticky flag, failed_: a bad spot sets the flag and hands
 * back 0, the operator loops stop, and ReadPlainNumber turns the flag into ErrorFlag.
 */
#include "kernel/macro/number_reader.h"

#include <cctype>
#include <cstring>

#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

// The caller clears failed before apply, and operators other than / and % leave it alone. Both
// operands are evaluated by then, so "1||1/0" fails just as "1/0" does.
struct BinaryOperator {
  const char* token;
  int level;  // higher binds tighter
  std::uint32_t (*apply)(std::uint32_t a, std::uint32_t b, bool& failed);
};

// Longer tokens first, so "<<" is not taken for "<".
constexpr BinaryOperator kBinaryOperators[] = {
    {"||", 1, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a || b; }},
    {"&&", 2, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a && b; }},
    {"==", 6, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a == b; }},
    {"!=", 6, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a != b; }},
    {"<=", 7, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a <= b; }},
    {">=", 7, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a >= b; }},
    {"<<", 8, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return b < 32 ? a << b : 0; }},
    {">>", 8, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return b < 32 ? a >> b : 0; }},
    {"|", 3, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a | b; }},
    {"^", 4, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a ^ b; }},
    {"&", 5, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a & b; }},
    {"<", 7, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a < b; }},
    {">", 7, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a > b; }},
    {"+", 9, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a + b; }},
    {"-", 9, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a - b; }},
    {"*", 10, [](std::uint32_t a, std::uint32_t b, bool&) -> std::uint32_t { return a * b; }},
    {"/", 10,
     [](std::uint32_t a, std::uint32_t b, bool& failed) -> std::uint32_t {
       // Tested before dividing, since integer division by zero is undefined in C++; the 0 handed
       // back is dropped once Expression sets failed_.
       failed = b == 0;
       return failed ? 0 : a / b;
     }},
    {"%", 10,
     [](std::uint32_t a, std::uint32_t b, bool& failed) -> std::uint32_t {
       failed = b == 0;
       return failed ? 0 : a % b;
     }},
};

class Reader {
 public:
  explicit Reader(const char* text) : p_(text) {}

  // Precedence climbing: takes operators of at least minLevel and leaves weaker ones, unconsumed,
  // to the calling level. In "2+3*4" the right side of + is read with minLevel 10, takes the * and
  // gives 12, so the sum is 14.
  std::uint32_t Expression(int minLevel) {
    std::uint32_t left = Unary();
    while (!failed_) {
      SkipBlanks();
      const BinaryOperator* op = MatchOperator();
      if (op == nullptr || op->level < minLevel) break;
      p_ += std::strlen(op->token);
      // One level higher makes equal operators group to the left: in "10-4-3" the right side is
      // read at level 10 and stops at the second -, giving 6 and then 3.
      const std::uint32_t right = Expression(op->level + 1);
      bool divideFailed = false;
      left = op->apply(left, right, divideFailed);
      if (divideFailed) failed_ = true;
    }
    return left;
  }

  const char* position() const { return p_; }
  bool failed() const { return failed_; }

 private:
  void SkipBlanks() {
    while (*p_ == ' ' || *p_ == '\t') ++p_;
  }

  const BinaryOperator* MatchOperator() const {
    for (const BinaryOperator& op : kBinaryOperators)
      if (std::strncmp(p_, op.token, std::strlen(op.token)) == 0) return &op;
    return nullptr;
  }

  // Prefix operators recurse here rather than into Expression, so they bind tighter than binary
  // ones: "-2+3" is (0-2)+3 = 1.
  std::uint32_t Unary() {
    SkipBlanks();
    switch (*p_) {
      case '!':
        ++p_;
        return !Unary();
      case '~':
        ++p_;
        return ~Unary();
      case '-':
        ++p_;
        return 0u - Unary();
      case '+':
        ++p_;
        return Unary();
      case '(': {
        ++p_;
        const std::uint32_t value = Expression(0);
        SkipBlanks();
        if (*p_ != ')') return Fail();
        ++p_;
        return value;
      }
      case '\'':
        return CharConstant();
      default:
        return Number();
    }
  }

  std::uint32_t CharConstant() {
    ++p_;
    if (*p_ == '\0') return Fail();
    const std::uint32_t value = static_cast<unsigned char>(*p_++);
    if (*p_ != '\'') return Fail();
    ++p_;
    return value;
  }

  // Without a prefix the first character must be a decimal digit: with Radix 16, "0FF" reads as
  // 255 while "FF" fails.
  std::uint32_t Number() {
    unsigned radix = Radix;
    switch (*p_) {
      case '$':
        radix = 16;
        ++p_;
        break;
      case '@':
        radix = 2;
        ++p_;
        break;
      case '\\':
        radix = 8;
        ++p_;
        break;
      case '_':
        radix = 10;
        ++p_;
        break;
      default:
        if (p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
          radix = 16;
          p_ += 2;
        } else if (!std::isdigit(static_cast<unsigned char>(*p_))) {
          return Fail();  // names need the expression evaluator
        }
    }
    std::uint32_t value = 0;
    int digits = 0;
    for (;; ++p_, ++digits) {
      const int digit = DigitValue(*p_);
      // A digit outside the radix ends the number without failing it: "\19" gives 1 and leaves the
      // cursor on the 9.
      if (digit < 0 || digit >= static_cast<int>(radix)) break;
      value = value * radix + static_cast<unsigned>(digit);
    }
    if (digits == 0) return Fail();
    if (*p_ == 'L' || *p_ == 'l') ++p_;
    return value;
  }

  static int DigitValue(char ch) {
    const int c = std::toupper(static_cast<unsigned char>(ch));
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::uint32_t Fail() {
    failed_ = true;
    return 0;
  }

  const char* p_;
  bool failed_ = false;
};

}  // namespace

std::uint32_t ReadPlainNumber(const char* text, const char** end) {
  Reader reader(text);
  const std::uint32_t value = reader.Expression(0);
  // Set on failure too, where it shows how far reading got.
  if (end != nullptr) *end = reader.position();
  if (reader.failed()) {
    ErrorFlag = ErrFailed;
    return 0;
  }
  return value;
}

}  // namespace melotax
