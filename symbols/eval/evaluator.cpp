// The entry points and the precedence core of the expression evaluator.
#include "symbols/eval/evaluator.h"

#include "isa/register_names.h"
#include "symbols/database/text_util.h"
#include "symbols/eval/eval_internal.h"

namespace melotax {

int EvalErrorMessage(uint16_t code, bool patternMatchedNothing) {
  switch (code) {
    case kEvalOk:
      return 0;
    case kEvalTableFull:
      return 45;
    case kEvalSideEffect:
      return 73;
    // Both the syntax error and a function name used as a value end here.
    default:
      return patternMatchedNothing ? 74 : 49;
  }
}

Evaluator::Evaluator(SymbolDb& db, EvalEnvironment& env) : db_(&db), env_(&env), access_(db, env) {}

// The text is cut at the first NUL because Peek and Get use that character to mean the end. The
// consumed count tells the caller where the argument stopped: for "1)" it is 1, since at level 0
// the ')' is handed back unread.
NumberResult Evaluator::EvaluateNumberArgument(std::string_view text, bool restricted) {
  text_ = std::string(text.substr(0, text.find('\0')));
  pos_ = 0;
  end_ = text_.size();
  err_ = kEvalOk;
  depth_ = 0;
  mode_ = restricted ? EvalMode::NumericRestricted : EvalMode::Numeric;
  scopeAddress_ = env_->ReadRegister(kRegisterPc);
  ValueRecord v;
  EvalExpr(v, 0);
  NumberResult result{v.value, err_, pos_};
  mode_ = EvalMode::Numeric;
  return result;
}

std::optional<SourceLocation> Evaluator::ParseSourceLocation(std::string_view text) {
  text_ = std::string(text.substr(0, text.find('\0')));
  pos_ = 0;
  end_ = text_.size();
  err_ = kEvalOk;
  depth_ = 0;
  mode_ = EvalMode::Numeric;
  std::optional<SourceLocation> location = ReadSourceLocation();
  SkipBlanks();
  // Apart from trailing blanks the whole text must be used, so "main.c:12 x" yields no location.
  if (pos_ != end_) return std::nullopt;
  return location;
}

uint16_t Evaluator::EvaluateExpression(ValueRecord& out, uint32_t scopeAddress, std::string_view text,
                                       bool allowAssignment) {
  // Positions from here on refer to the expanded text, which can differ in length from the
  // caller's.
  text_ = db_->defines.Expand(text.substr(0, text.find('\0')));
  pos_ = 0;
  end_ = text_.size();
  err_ = kEvalOk;
  depth_ = 0;
  mode_ = allowAssignment ? EvalMode::CAssign : EvalMode::C;
  scopeAddress_ = scopeAddress;
  out = ValueRecord{};
  EvalExpr(out, 0);
  mode_ = EvalMode::Numeric;
  return err_;
}

// Parses one operand, then applies infix operators to it until one is handed back. v is both the
// left operand and the result, and v.precedence tells the operator methods the current level. That
// field is saved and restored, so a nested call on the same record does not change the level of
// its caller.
uint16_t Evaluator::EvalExpr(ValueRecord& v, uint32_t level) {
  if (err_) return err_;
  // Each bracket or prefix operator recurses, so the limit keeps a long run of them from
  // exhausting the stack.
  if (++depth_ > eval::kMaxNesting) {
    Fail();
    --depth_;
    return err_;
  }
  uint32_t saved = v.precedence;
  v.precedence = level;
  Operand(v);
  for (;;) {
    SkipBlanks();
    if (err_) {
      // Fail keeps the first code it is given, so the function-name code has to be cleared before
      // Infix can report the call.
      if (err_ != kEvalFunctionName || Peek() != '(') break;
      err_ = kEvalOk;  // a call: the '(' operator reports it as a syntax error
    }
    size_t start = pos_;
    char c = Get();
    if (c == '\0') {
      // Levels 1 to 10 mark the inside of a bracket; ParenOrCast and ValParen pass 10. At level 0
      // the end of the text is the normal finish.
      if (level >= 1 && level <= 10) Fail();  // an unclosed bracket
      break;
    }
    if (Infix(v, c) == 1) {
      // The operator is put back so that the enclosing level reads it again.
      pos_ = start;
      break;
    }
  }
  v.precedence = saved;
  --depth_;
  return err_;
}

bool Evaluator::MatchWord(std::string_view word) const {
  if (pos_ + word.size() > end_) return false;
  return EqualNoCase(std::string_view(text_).substr(pos_, word.size()), word);
}

bool Evaluator::NeedsAssignMode() {
  if (mode_ == EvalMode::CAssign) return true;
  // In C syntax an assignment is valid but forbidden here, so it gets its own code; numeric syntax
  // has no assignment at all.
  Fail(IsC() ? kEvalSideEffect : kEvalSyntax);
  return false;
}

void Evaluator::Operand(ValueRecord& v) {
  SkipBlanks();
  // The parenthesis is part of the match, so VAL followed by a blank is read as a name.
  if (!IsC() && MatchWord("VAL(")) {
    pos_ += 4;
    ValParen(v);
    return;
  }
  if (IsC() && MatchWord("SIZEOF")) {
    char after = Peek(6);
    // A bracket, a blank or the end must follow, so a variable called sizeofx is still a name.
    if (after == '(' || uint8_t(after) <= ' ') {
      pos_ += 6;
      SizeOf(v);
      return;
    }
  }
  char c = Peek();
  switch (c) {
    case '!':
    case '~':
    case '-':
    case '+':
      ++pos_;
      PrefixUnary(v, c);
      return;
    case '*':
      ++pos_;
      Dereference(v);
      return;
    case '&':
      ++pos_;
      AddressOf(v);
      return;
    case '(':
      ++pos_;
      ParenOrCast(v);
      return;
    case '#':
    case '"':
    case '%':
    case ')':
    case ',':
    // The end of the text counts as a missing operand, so an empty expression is a syntax error.
    case '\0':
      Fail();
      return;
    default:
      Primary(v);
      return;
  }
}

int Evaluator::Infix(ValueRecord& v, char c) {
  switch (c) {
    case '*':
    case '/':
    case '%':
      return Binary(v, 110, true, c);
    case '+':
    case '-':
      return IsC() ? Additive(v, c) : Binary(v, 100, true, c);
    case '<':
    case '>':
      return Relational(v, c);
    case '=':
      return Equality(v, '=');
    case '!':
      if (Peek() == '=') return Equality(v, '!');
      Fail();
      return 0;
    case '&':
      return Ampersand(v);
    case '|':
      return Bar(v);
    case '^':
      return Binary(v, 50, true, '^');
    case '?':
      return Conditional(v);
    case ',':
      return Comma(v);
    case '[':
      return Subscript(v);
    case ']':
    case ')':
      return 1;  // consumed by the level that opened them
    case '.':
      return Member(v, false);
    default:
      Fail();
      return 0;  // calls, stray ':' and any other character
  }
}

}  // namespace melotax
