// The expression evaluator: one operator-precedence core for the numeric
// command syntax (radix from N, names as addresses, registers) and for C
// syntax (typed variables read from the target, optional assignment).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "symbols/database/scopes.h"
#include "symbols/database/symbol_db.h"
#include "symbols/eval/eval_environment.h"
#include "symbols/eval/value_access.h"
#include "symbols/eval/value_record.h"

namespace melotax {

// Result codes (the statement's error flag).
enum EvalResult : uint16_t {
  kEvalOk = 0,
  kEvalSyntax = 1,           // syntax error, unknown name, operand of the wrong kind
  kEvalSideEffect = 0xFFFE,  // assignment where it is not allowed
  kEvalFunctionName = 0xFFFD,
  kEvalTableFull = 0xFFFF,
};

// Message ids the ? and VAL commands show for a result code: 45 symbol area
// full, 73 side effect not allowed, 74 a symbol pattern that matches no C
// variable, 49 any other evaluation error; 0 for success.
int EvalErrorMessage(uint16_t code, bool patternMatchedNothing);

enum class EvalMode : uint8_t { Numeric = 0, NumericRestricted = 1, C = 2, CAssign = 3 };

struct NumberResult {
  uint32_t value = 0;
  uint16_t error = kEvalOk;
  size_t consumed = 0;  // bytes of the text the expression used
};

// A line of a source file, as a source location names it.
struct SourceLocation {
  std::string file;
  uint32_t line = 0;
};

class Evaluator {
 public:
  Evaluator(SymbolDb& db, EvalEnvironment& env);

  // A numeric command argument, in the scope of the PC. Restricted mode
  // refuses registers, __ERR__ and __RUN__.
  NumberResult EvaluateNumberArgument(std::string_view text, bool restricted = false);
  // A C expression in the scope of a code address, after #define expansion.
  uint16_t EvaluateExpression(ValueRecord& out, uint32_t scopeAddress, std::string_view text, bool allowAssignment);

  // A source location (what follows the '.' of a line constant): "file:line", a
  // line number of the code window's file, or a function name (empty: the PC's)
  // with an optional +n or -n in lines. Empty when the text names no line.
  std::optional<SourceLocation> ParseSourceLocation(std::string_view text);

  // The code range in which the names of the last C expression keep their
  // meaning; its users reset it.
  ScopeRange Validity() const { return validity_; }
  void ResetValidity() { validity_ = {}; }

  ValueAccess& Access() { return access_; }

 private:
  // Core
  uint16_t EvalExpr(ValueRecord& v, uint32_t level);
  void Operand(ValueRecord& v);
  int Infix(ValueRecord& v, char c);
  bool IsC() const { return mode_ == EvalMode::C || mode_ == EvalMode::CAssign; }
  bool Restricted() const { return mode_ == EvalMode::NumericRestricted; }
  void Fail(uint16_t code = kEvalSyntax) {
    if (!err_) err_ = code;
  }
  bool NeedsAssignMode();

  // Operators
  int Binary(ValueRecord& v, uint32_t level, bool compoundAllowed, char op);
  uint32_t Compute(char op, const ValueRecord& a, const ValueRecord& b);
  void Combine(ValueRecord& v, const ValueRecord& right, uint32_t result, bool compound, TypeIndex resultType);
  int Additive(ValueRecord& v, char c);
  int Relational(ValueRecord& v, char c);
  int Equality(ValueRecord& v, char c);
  int Ampersand(ValueRecord& v);
  int Bar(ValueRecord& v);
  int Conditional(ValueRecord& v);
  int Comma(ValueRecord& v);
  int Subscript(ValueRecord& v);
  int Member(ValueRecord& v, bool throughPointer);
  int Assign(ValueRecord& v);
  void IncDec(ValueRecord& v, int delta, bool post);
  uint32_t PointerStep(const ValueRecord& v) const;
  size_t ParseFloatConstant(double& value) const;  // bytes of a float constant at the cursor, 0 none
  TypeIndex ElementPointerType(const ValueRecord& v);

  // Prefix operators
  void PrefixUnary(ValueRecord& v, char op);
  void Dereference(ValueRecord& v);
  void AddressOf(ValueRecord& v);
  void ParenOrCast(ValueRecord& v);
  void SizeOf(ValueRecord& v);
  void ValParen(ValueRecord& v);

  // Primaries
  void Primary(ValueRecord& v);
  bool RegisterPrimary(ValueRecord& v);
  bool NumberForm(ValueRecord& v);
  void Name(ValueRecord& v);
  bool FindCName(ValueRecord& v, std::string_view name, uint32_t scope);
  uint32_t ParseNumber(unsigned radix);
  void CharConstant(ValueRecord& v);
  void FrameWord(ValueRecord& v);
  void SourceLine(ValueRecord& v);
  std::optional<SourceLocation> ReadSourceLocation();
  size_t IdentifierEnd(size_t from) const;
  void Narrow(uint32_t start, uint32_t length);

  // Text
  char Peek(size_t ahead = 0) const { return pos_ + ahead < end_ ? text_[pos_ + ahead] : '\0'; }
  char Get() { return pos_ < end_ ? text_[pos_++] : '\0'; }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++pos_;
  }
  bool MatchWord(std::string_view word) const;

  SymbolDb* db_;
  EvalEnvironment* env_;
  ValueAccess access_;
  EvalMode mode_ = EvalMode::Numeric;
  uint16_t err_ = kEvalOk;
  int depth_ = 0;
  std::string text_;
  size_t pos_ = 0, end_ = 0;
  uint32_t scopeAddress_ = 0;
  ScopeRange validity_;
};

}  // namespace melotax
