// The prefix operators of the expression evaluator: unary operators,
// dereference, address-of, casts, SIZEOF and VAL( ).
#include "symbols/eval/eval_internal.h"

namespace melotax {

using eval::Replace;

// The operand is parsed at level 120, above the 110, 100 and 50 that Infix hands to Binary. A
// doubled sign is tested first, so --a reaches IncDec instead of being read as two negations.
void Evaluator::PrefixUnary(ValueRecord& v, char op) {
  if ((op == '-' || op == '+') && Peek() == op) {  // ++a, --a
    ++pos_;
    EvalExpr(v, 120);
    if (!err_) IncDec(v, op == '+' ? 1 : -1, false);
    return;
  }
  // The precedence is still the level of the EvalExpr that asked for this operand. +5 at level 0
  // passes, while in -+5 the plus is met at level 120 and is a syntax error.
  if (op == '+' && v.precedence >= 16) {
    Fail();
    return;
  }
  EvalExpr(v, 120);
  if (err_) return;
  if (!v.HasValue()) {
    Fail();
    return;
  }
  switch (op) {
    case '!':
      Replace(v, PureValue(v.value == 0, IsC() ? BasicType(kInt) : kPlainNumber));
      return;
    case '~':
      Replace(v, PureValue(~v.value, v.type));
      return;
    case '-':
      // Unsigned subtraction wraps without undefined behaviour: 1 becomes 0xFFFFFFFF.
      Replace(v, PureValue(0u - v.value, v.type));
      return;
    default:
      Replace(v, PureValue(v.value, v.type, v.flags));
      return;
  }
}

void Evaluator::Dereference(ValueRecord& v) {
  if (Restricted()) {
    Fail();
    return;
  }
  EvalExpr(v, 120);
  if (err_) return;
  if (IsC()) {
    if (!access_.IndexValue(v, 0) || !access_.LoadValue(v)) Fail();
    return;
  }
  // In numeric mode the operand is itself the address, and four bytes are read there whatever its
  // type.
  uint32_t word = 0;
  if (!access_.ReadUnsigned(v.value, 4, word)) {
    Fail();
    return;
  }
  Replace(v, PureValue(word, kPlainNumber));
}

void Evaluator::AddressOf(ValueRecord& v) {
  EvalExpr(v, 120);
  if (err_) return;
  // A register variable is refused because it has no memory address to return.
  if (!v.IsLocated() || v.locationKind == kRegisterLocation) {
    Fail();
    return;
  }
  uint32_t address = access_.GetValueLocation(v).address;
  TypeIndex pointer = db_->types.MakePointer(v.type, 's');
  if (!pointer) {
    Fail(kEvalTableFull);
    return;
  }
  Replace(v, PureValue(address, pointer, kHoldsValue | kHoldsPointer));
}

// The cursor is already past the '('. When no type name follows, the text is a bracketed
// expression, and level 10 makes EvalExpr report a missing ')' at the end of the text.
void Evaluator::ParenOrCast(ValueRecord& v) {
  CastParse cast = ParseTypeName(db_->types, std::string_view(text_).substr(pos_, end_ - pos_));
  if (cast.status == CastParse::TableFull) {
    Fail(kEvalTableFull);
    return;
  }
  if (cast.status == CastParse::NotAType) {
    EvalExpr(v, 10);
    if (err_) return;
    SkipBlanks();
    if (Get() != ')') Fail();
    return;
  }
  pos_ += cast.consumed;
  EvalExpr(v, 115);
  if (err_) return;
  const TypeTable& types = db_->types;
  if (v.IsLocated()) {
    // An array cast to a pointer yields the array's own address; loading through the new type
    // would yield its first bytes instead.
    if (types.KindOf(types.Resolve(v.type)) == desc::kArray && types.PointerTarget(cast.type)) {
      Replace(v, PureValue(access_.GetValueLocation(v).address, cast.type, kHoldsValue | kHoldsPointer));
      return;
    }
    // A located operand is loaded again from its place under the new type, so the value fetched
    // earlier is not converted.
    v.type = cast.type;
    v.flags = 0;
    if (!access_.LoadValue(v)) Fail();
    return;
  }
  if (cast.flags == 0) {  // a pure value cannot become a float, double or struct
    Fail();
    return;
  }
  v.type = cast.type;
  v.flags = cast.flags;
  // The full range leaves a narrower one from the operand as it is, and fills in an empty one.
  Narrow(0, 0xFFFFFFFF);
}

void Evaluator::SizeOf(ValueRecord& v) {
  SkipBlanks();
  // The cursor moves only once a type has been parsed. Otherwise EvalExpr starts again at the '('
  // and treats it as part of an ordinary operand.
  if (Peek() == '(') {
    CastParse cast = ParseTypeName(db_->types, std::string_view(text_).substr(pos_ + 1, end_ - pos_ - 1));
    if (cast.status == CastParse::TableFull) {
      Fail(kEvalTableFull);
      return;
    }
    if (cast.status == CastParse::Parsed) {
      pos_ += 1 + cast.consumed;
      Replace(v, PureValue(db_->types.SizeOf(cast.type), BasicType(kUInt)));
      return;
    }
  }
  EvalExpr(v, 120);
  if (err_) return;
  uint32_t size = v.type == kPlainNumber ? 2 : db_->types.SizeOf(v.type);
  Replace(v, PureValue(size, BasicType(kUInt)));
}

void Evaluator::ValParen(ValueRecord& v) {
  EvalMode saved = mode_;
  mode_ = EvalMode::C;
  EvalExpr(v, 10);
  // The mode is restored before the error test, so a failed inner expression cannot leave the rest
  // of a numeric argument in C syntax.
  mode_ = saved;
  if (err_) return;
  SkipBlanks();
  if (Get() != ')' || !v.HasValue()) {
    Fail();
    return;
  }
  Replace(v, PureValue(v.value, kPlainNumber));
}

}  // namespace melotax
