// The infix operators of the expression evaluator.
#include <cstdlib>

#include "symbols/database/text_util.h"
#include "symbols/eval/eval_internal.h"

namespace melotax {

using eval::Replace;

namespace {
// A plain number takes the type of the other side. Otherwise the higher index wins: int (130) with
// unsigned int (134) gives unsigned int.
TypeIndex CombineTypes(TypeIndex a, TypeIndex b) {
  if (a == kPlainNumber) return b;
  if (b == kPlainNumber) return a;
  if ((a == 2 && b == 3) || (a == 3 && b == 2)) return 2;
  return a > b ? a : b;
}

// Besides '<', the codes are G for >, l for <=, g for >=, E for ==, N for !=, A for && and O for
// ||. Binary gives their results type int in C mode, whatever the operands are.
bool IsComparison(char op) {
  switch (op) {
    case '<':
    case 'G':
    case 'l':
    case 'g':
    case 'E':
    case 'N':
    case 'A':
    case 'O':
      return true;
    default:
      return false;
  }
}
}  // namespace

uint32_t Evaluator::Compute(char op, const ValueRecord& a, const ValueRecord& b) {
  uint32_t x = a.value, y = b.value;
  bool isUnsigned = !IsC() || db_->types.IsUnsigned(a.type) || db_->types.IsUnsigned(b.type);
  // Signed order applies only in C mode with neither type unsigned: 0xFFFFFFFF is then below 1,
  // otherwise above it. The other three order tests are this one swapped or negated.
  auto less = [&](uint32_t p, uint32_t q) { return isUnsigned ? p < q : int32_t(p) < int32_t(q); };
  switch (op) {
    case '*':
      return x * y;  // the low 32 bits are the same signed or unsigned
    case '/':
      return y ? x / y : 0;
    case '%':
      return y ? x % y : 0;
    case '+':
      return x + y;
    case '-':
      return x - y;
    case 'L':
      // The mask keeps the count in 0-31, as C++ leaves larger shifts of a 32-bit word undefined;
      // a count of 33 shifts by 1.
      return x << (y & 31);
    case 'R':
      return x >> (y & 31);
    case '&':
      return x & y;
    case '|':
      return x | y;
    case '^':
      return x ^ y;
    case '<':
      return less(x, y);
    case 'G':
      return less(y, x);
    case 'l':
      return !less(y, x);
    case 'g':
      return !less(x, y);
    case 'E':
      return x == y;
    case 'N':
      return x != y;
    case 'A':
      // Both operands have been evaluated by now, so an assignment to the right of && happens even
      // when the left side is 0.
      return x != 0 && y != 0;
    case 'O':
      return x != 0 || y != 0;
    default:
      return 0;
  }
}

// Stores the result through v when compound, else turns v into a bare value. A compound result
// takes the type of v and ignores resultType; for the others, a resultType of 0 means the type
// comes from CombineTypes.
void Evaluator::Combine(ValueRecord& v, const ValueRecord& right, uint32_t result, bool compound,
                        TypeIndex resultType) {
  if (!IsC()) {
    if (compound) {
      Fail();
      return;
    }
    Replace(v, PureValue(result, kPlainNumber));
    return;
  }
  if (compound) {
    if (!NeedsAssignMode()) return;
    ValueRecord source = PureValue(result, v.type, v.HoldsPointer() ? kHoldsValue | kHoldsPointer : kHoldsValue);
    if (!access_.AssignValue(v, source)) Fail();
    return;
  }
  Replace(v, PureValue(result, resultType ? resultType : CombineTypes(v.type, right.type)));
}

// Returns 1 when the operator does not bind tighter than the level v was read at, leaving it to an
// outer level; pos_ is not put back then. Returns 0 when the operator was applied or err_ is set.
// Since an equal level also returns 1, a chain such as a & b & c groups to the left.
int Evaluator::Binary(ValueRecord& v, uint32_t level, bool compoundAllowed, char op) {
  bool compound = false;
  if (compoundAllowed && Peek() == '=') {
    if (!IsC()) {
      Fail();
      return 0;
    }
    if (15 < v.precedence) return 1;
    ++pos_;
    compound = true;
    // The low level lets the right side take in looser operators: a &= b | c stores a & (b | c),
    // while a & b | c reads only b as the right operand of '&'.
    level = 15;
  } else if (level <= v.precedence) {
    return 1;
  }
  ValueRecord right;
  EvalExpr(right, level);
  if (err_) return 0;
  if (IsC() && (!v.HasValue() || !right.HasValue())) {
    Fail();
    return 0;
  }
  TypeIndex type = IsC() && IsComparison(op) ? BasicType(kInt) : kNoType;
  Combine(v, right, Compute(op, v, right), compound, type);
  return 0;
}

uint32_t Evaluator::PointerStep(const ValueRecord& v) const {
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(v.type);
  uint32_t step = 0;
  if (types.KindOf(type) == desc::kArray) {
    step = types.SizeOf(types.ArrayElement(type));
  } else if (TypeIndex target = types.PointerTarget(type)) {
    step = types.SizeOf(target);
  }
  // Never 0, because Additive divides by the step; a target without a size therefore moves by
  // single bytes.
  return step ? step : 1;
}

// An array used in arithmetic becomes a pointer to its element type, which may need a new table
// entry. When the table is full this fails and returns 0, so callers test err_ before using the
// type.
TypeIndex Evaluator::ElementPointerType(const ValueRecord& v) {
  TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(v.type);
  if (types.KindOf(type) != desc::kArray) return v.type;
  TypeIndex pointer = types.MakePointer(types.ArrayElement(type), 's');
  if (!pointer) Fail(kEvalTableFull);
  return pointer;
}

int Evaluator::Additive(ValueRecord& v, char c) {
  if (c == '-' && Peek() == '>') return Member(v, true);
  // Postfix operators skip the level check, so in a * b++ it is b that is stepped, not the
  // product.
  if (Peek() == c) {  // a++ or a--
    ++pos_;
    IncDec(v, c == '+' ? 1 : -1, true);
    return 0;
  }
  bool compound = false;
  uint32_t level = 100;
  if (Peek() == '=') {
    if (15 < v.precedence) return 1;
    ++pos_;
    compound = true;
    level = 15;
  } else if (level <= v.precedence) {
    return 1;
  }
  ValueRecord right;
  EvalExpr(right, level);
  if (err_) return 0;
  if (!v.HasValue()) {
    Fail();
    return 0;
  }
  if (v.HoldsPointer()) {
    int32_t step = int32_t(PointerStep(v));
    if (c == '-' && right.HoldsPointer()) {
      // The division is signed so that a negative distance works: with 4-byte elements, 0x1000 -
      // 0x100C gives -12 / 4 = -3.
      Combine(v, right, uint32_t(int32_t(v.value - right.value) / step), compound, BasicType(kInt));
      return 0;
    }
    if (!right.HasValue()) {
      Fail();
      return 0;
    }
    uint32_t offset = right.value * uint32_t(step);
    uint32_t result = c == '+' ? v.value + offset : v.value - offset;
    if (compound) {
      Combine(v, right, result, true, kNoType);
      return 0;
    }
    TypeIndex type = ElementPointerType(v);
    if (!err_) Replace(v, PureValue(result, type, kHoldsValue | kHoldsPointer));
    return 0;
  }
  if (!right.HasValue()) {
    Fail();
    return 0;
  }
  Combine(v, right, c == '+' ? v.value + right.value : v.value - right.value, compound, kNoType);
  return 0;
}

void Evaluator::IncDec(ValueRecord& v, int delta, bool post) {
  if (!NeedsAssignMode()) return;
  if (!v.HasValue() || !v.IsLocated()) {
    Fail();
    return;
  }
  uint32_t old = v.value;
  uint32_t step = v.HoldsPointer() ? PointerStep(v) : 1;
  uint8_t flags = v.flags;
  // A delta of -1 becomes 0xFFFFFFFF and the product wraps, so 0x1000 with step 4 ends at 0xFFC.
  // The old value and flags were copied first because v is passed to the assignment by reference.
  if (!access_.AssignValue(v, PureValue(old + uint32_t(delta) * step, v.type, flags))) {
    Fail();
    return;
  }
  if (post) Replace(v, PureValue(old, v.type, flags));
}

int Evaluator::Relational(ValueRecord& v, char c) {
  if (Peek() == c) {
    ++pos_;
    return Binary(v, 90, true, c == '<' ? 'L' : 'R');
  }
  if (Peek() == '=') {
    ++pos_;
    return Binary(v, 80, false, c == '<' ? 'l' : 'g');
  }
  return Binary(v, 80, false, c == '<' ? '<' : 'G');
}

int Evaluator::Equality(ValueRecord& v, char c) {
  if (c == '!') {
    // Skips the '=' without looking at it, so the caller must already have seen "!=".
    ++pos_;
    return Binary(v, 70, false, 'N');
  }
  if (Peek() == '=') {
    ++pos_;
    return Binary(v, 70, false, 'E');
  }
  return Assign(v);
}

int Evaluator::Ampersand(ValueRecord& v) {
  if (Peek() == '&') {
    ++pos_;
    return Binary(v, 30, false, 'A');
  }
  return Binary(v, 60, true, '&');
}

int Evaluator::Bar(ValueRecord& v) {
  if (Peek() == '|') {
    ++pos_;
    return Binary(v, 20, false, 'O');
  }
  return Binary(v, 40, true, '|');
}

int Evaluator::Assign(ValueRecord& v) {
  if (15 < v.precedence) return 1;  // assignment groups to the right
  if (!NeedsAssignMode()) return 0;
  TypeIndex type = db_->types.Resolve(v.type);
  bool isFloat =
      IsBasicType(type) && !IsBasicPointer(type) && (BasicNumber(type) == kFloat || BasicNumber(type) == kDouble);
  if (isFloat && v.IsLocated()) {
    SkipBlanks();
    double value = 0;
    // Constants with a point or exponent are tried first because expression values are 32-bit
    // words. "3" has neither, so it goes through EvalExpr and is converted below.
    size_t used = ParseFloatConstant(value);
    if (used) {
      pos_ += used;
    } else {
      ValueRecord right;
      EvalExpr(right, 15);
      if (err_) return 0;
      if (!right.HasValue()) {
        Fail();
        return 0;
      }
      value = db_->types.IsUnsigned(right.type) ? double(right.value) : double(int32_t(right.value));
    }
    if (!access_.AssignFloat(v, value)) Fail();
    return 0;
  }
  ValueRecord right;
  EvalExpr(right, 15);
  if (err_) return 0;
  if (!v.HasValue() || !right.HasValue() || !access_.AssignValue(v, right)) Fail();
  return 0;
}

// A decimal constant with a point or an exponent, optionally signed, that
// makes up the whole operand.
size_t Evaluator::ParseFloatConstant(double& value) const {
  size_t start = pos_, end = pos_;
  if (end < end_ && (text_[end] == '-' || text_[end] == '+')) ++end;
  size_t digits = end;
  bool sawPoint = false;
  while (end < end_) {
    char c = text_[end];
    // A sign belongs to the number only right after the exponent letter, so "1.5-2" stops after
    // 1.5.
    bool exponentSign = (c == '+' || c == '-') && (text_[end - 1] == 'e' || text_[end - 1] == 'E');
    if (IsDigitChar(c) || exponentSign) {
      ++end;
    } else if (c == '.' || c == 'e' || c == 'E') {
      sawPoint = true;
      ++end;
    } else {
      break;
    }
  }
  // The first character after the sign must be a digit or a point, or a name like "e5" would pass
  // as a number.
  if (!sawPoint || end == digits || (!IsDigitChar(text_[digits]) && text_[digits] != '.')) return 0;
  std::string number = text_.substr(start, end - start);
  char* stop = nullptr;
  value = std::strtod(number.c_str(), &stop);
  // "1.2.3" gets through the scan, but strtod stops early and the text is refused.
  return stop == number.c_str() + number.size() ? number.size() : 0;
}

int Evaluator::Conditional(ValueRecord& v) {
  if (!IsC()) {
    Fail();
    return 0;
  }
  if (17 <= v.precedence) return 1;
  if (!v.HasValue()) {
    Fail();
    return 0;
  }
  size_t thenStart = pos_;
  size_t colon = text_.find(':', pos_);
  if (colon == std::string::npos || colon >= end_) {
    Fail();
    return 0;
  }
  // The else part is always evaluated; a true condition then evaluates the
  // then part, cut at the ':'.
  ValueRecord result;
  pos_ = colon + 1;
  EvalExpr(result, 17);
  size_t afterElse = pos_;
  if (err_) return 0;
  if (v.value != 0) {
    size_t savedEnd = end_;
    // Lowering end_ stops the then part at the ':'. It is restored before the error test, so a
    // failure does not leave the text cut short, and parsing resumes after the else part.
    end_ = colon;
    pos_ = thenStart;
    result = ValueRecord{};
    EvalExpr(result, 17);
    end_ = savedEnd;
    pos_ = afterElse;
    if (err_) return 0;
  }
  // Without a location the result is only a value, not something to assign to.
  result.locationKind = kNoLocation;
  Replace(v, result);
  return 0;
}

int Evaluator::Comma(ValueRecord& v) {
  if (12 <= v.precedence) return 1;
  ValueRecord right;
  EvalExpr(right, 12);
  // Unlike Conditional, this keeps the location of the right operand along with its value.
  if (!err_) Replace(v, right);
  return 0;
}

int Evaluator::Subscript(ValueRecord& v) {
  if (130 <= v.precedence) return 1;
  ValueRecord index;
  // Level 5 is below that of the comma (12), so the index may itself be a comma expression.
  EvalExpr(index, 5);
  if (err_) return 0;
  SkipBlanks();
  if (Get() != ']' || !index.HasValue()) {
    Fail();
    return 0;
  }
  if (!access_.IndexValue(v, int32_t(index.value)) || !access_.LoadValue(v)) Fail();
  return 0;
}

int Evaluator::Member(ValueRecord& v, bool throughPointer) {
  if (!IsC()) {
    Fail();
    return 0;
  }
  if (130 <= v.precedence) return 1;
  if (throughPointer) ++pos_;  // the '>' of "->"
  SkipBlanks();
  size_t end = IdentifierEnd(pos_);
  std::string name = text_.substr(pos_, end - pos_);
  pos_ = end;
  // p->m is handled as p[0].m. The steps must run in this order, since each works on the v the one
  // before it left, and the first failure skips the rest.
  if (name.empty() || (throughPointer && !access_.IndexValue(v, 0)) || !access_.SelectMember(v, name) ||
      !access_.LoadValue(v))
    Fail();
  return 0;
}

}  // namespace melotax
