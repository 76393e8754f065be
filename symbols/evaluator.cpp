// The precedence core and the operators of the expression evaluator.
#include "evaluator.h"

#include <cstdlib>

#include "register_names.h"
#include "text_util.h"

namespace melotax {

namespace {
// Counted in nested EvalExpr calls: brackets, prefix operators and right-hand operands use one
// each.
constexpr int kMaxNesting = 200;  // deeper input is refused rather than overflowing the stack

// Keeps the binding level of the operand slot while its contents change.
void Replace(ValueRecord& v, const ValueRecord& with) {
    // Fresh records carry precedence 0, and losing the level would let weaker operators bind
    // inside an operand. In 2*-3+1 the right operand runs at level 110; at 0 it would swallow the
    // +1 and give 2*(-3+1).
    uint32_t precedence = v.precedence;
    v = with;
    v.precedence = precedence;
}

// A plain number takes the other side's type. Otherwise the larger type index wins, except that 2
// with 3 gives 2 in either order.
TypeIndex CombineTypes(TypeIndex a, TypeIndex b) {
    if (a == kPlainNumber) return b;
    if (b == kPlainNumber) return a;
    if ((a == 2 && b == 3) || (a == 3 && b == 2)) return 2;
    return a > b ? a : b;
}

// Operators whose result is int in C mode whatever the operand types are; && ('A') and || ('O')
// count among them.
bool IsComparison(char op) {
    switch (op) {
    case '<': case 'G': case 'l': case 'g': case 'E': case 'N': case 'A': case 'O': return true;
    default: return false;
    }
}
}  // namespace

Evaluator::Evaluator(SymbolDb& db, EvalEnvironment& env) : db_(&db), env_(&env), access_(db, env) {}

// Parses a private copy up to the first NUL, without expanding defines, and uses the current PC as
// scope address. The result holds the position where parsing stopped, such as an unmatched ')',
// and its value counts only when the error is kEvalOk.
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

uint16_t Evaluator::EvaluateExpression(ValueRecord& out, uint32_t scopeAddress, std::string_view text,
                                       bool allowAssignment) {
    // Defines are expanded before parsing, so pos_ and end_ index the expanded text and not the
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

// Reads one operand, then folds in infix operators while they bind tighter than level. In 2+3*4
// the right side of + runs at 100, and * at 110 exceeds that, so 3*4 is computed first. In 8-3-2
// the second - is not above 100, so it goes back to the outer loop and the result is 3.
uint16_t Evaluator::EvalExpr(ValueRecord& v, uint32_t level) {
    if (err_) return err_;
    if (++depth_ > kMaxNesting) {
        Fail();
        --depth_;
        return err_;
    }
    // The level travels in v.precedence because the infix handlers compare against it. The old
    // level returns on exit, so prefix operators can evaluate into the same record.
    uint32_t saved = v.precedence;
    v.precedence = level;
    Operand(v);
    for (;;) {
        SkipBlanks();
        if (err_) {
            if (err_ != kEvalFunctionName || Peek() != '(') break;
            err_ = kEvalOk;  // a call: the '(' operator reports it as a syntax error
        }
        size_t start = pos_;
        char c = Get();
        if (c == '\0') {
            // Round brackets run at level 10 and subscripts at 5, so only the level waiting for a
            // closing bracket objects to the end of the text.
            if (level >= 1 && level <= 10) Fail();  // an unclosed bracket
            break;
        }
        // A result of 1 leaves the operator to an outer level. Going back to start also undoes a
        // second character the handler consumed, such as the other < of <<.
        if (Infix(v, c) == 1) {
            pos_ = start;
            break;
        }
    }
    v.precedence = saved;
    --depth_;
    return err_;
}

// A prefix test that ignores case and leaves pos_ alone. It honours end_, which Conditional moves
// forward to the ':' for a while, and does not check that the word ends there.
bool Evaluator::MatchWord(std::string_view word) const {
    if (pos_ + word.size() > end_) return false;
    return EqualNoCase(std::string_view(text_).substr(pos_, word.size()), word);
}

// Gate for everything that writes to the target: plain C mode reports kEvalSideEffect, the numeric
// modes kEvalSyntax.
bool Evaluator::NeedsAssignMode() {
    if (mode_ == EvalMode::CAssign) return true;
    Fail(IsC() ? kEvalSideEffect : kEvalSyntax);
    return false;
}

// Handles what may stand where a value is expected, so '*', '&' and '-' are prefix operators here
// and binary ones in Infix. VAL( exists only in the numeric modes and SIZEOF only in the C modes.
void Evaluator::Operand(ValueRecord& v) {
    SkipBlanks();
    if (!IsC() && MatchWord("VAL(")) {
        pos_ += 4;
        ValParen(v);
        return;
    }
    if (IsC() && MatchWord("SIZEOF")) {
        // Without this look at the next character, a name that merely begins with sizeof would be
        // taken for the operator.
        char after = Peek(6);
        if (after == '(' || uint8_t(after) <= ' ') {
            pos_ += 6;
            SizeOf(v);
            return;
        }
    }
    char c = Peek();
    switch (c) {
    case '!': case '~': case '-': case '+': ++pos_; PrefixUnary(v, c); return;
    case '*': ++pos_; Dereference(v); return;
    case '&': ++pos_; AddressOf(v); return;
    case '(': ++pos_; ParenOrCast(v); return;
    case '#': case '"': case '%': case ')': case ',': case '\0': Fail(); return;
    default: Primary(v); return;
    }
}

// The operator's first character c is already consumed, so handlers peek at the second. They
// return 0 when the operator was handled or failed, with err_ telling which, and 1 when it belongs
// to an outer level.
int Evaluator::Infix(ValueRecord& v, char c) {
    switch (c) {
    case '*': case '/': case '%': return Binary(v, 110, true, c);
    case '+': case '-': return IsC() ? Additive(v, c) : Binary(v, 100, true, c);
    case '<': case '>': return Relational(v, c);
    case '=': return Equality(v, '=');
    case '!':
        if (Peek() == '=') return Equality(v, '!');
        Fail();
        return 0;
    case '&': return Ampersand(v);
    case '|': return Bar(v);
    case '^': return Binary(v, 50, true, '^');
    case '?': return Conditional(v);
    case ',': return Comma(v);
    case '[': return Subscript(v);
    case ']': case ')': return 1;  // consumed by the level that opened them
    case '.': return Member(v, false);
    default: Fail(); return 0;     // calls, stray ':' and any other character
    }
}

// ---- binary operators ----

uint32_t Evaluator::Compute(char op, const ValueRecord& a, const ValueRecord& b) {
    // Two-character operators arrive as letters: L and R for the shifts, G for >, l for <=, g for
    // >=, E for ==, N for !=.
    uint32_t x = a.value, y = b.value;
    // Ordering is signed only in C mode with neither type unsigned: 0xFFFFFFFF < 1 is then true,
    // and false otherwise.
    bool isUnsigned = !IsC() || db_->types.IsUnsigned(a.type) || db_->types.IsUnsigned(b.type);
    auto less = [&](uint32_t p, uint32_t q) { return isUnsigned ? p < q : int32_t(p) < int32_t(q); };
    switch (op) {
    case '*': return x * y;  // the low 32 bits are the same signed or unsigned
    case '/': return y ? x / y : 0;
    case '%': return y ? x % y : 0;
    case '+': return x + y;
    case '-': return x - y;
    // The count is taken modulo 32, as C++ leaves larger shifts of a 32-bit value undefined; 1 <<
    // 33 gives 2.
    case 'L': return x << (y & 31);
    case 'R': return x >> (y & 31);
    case '&': return x & y;
    case '|': return x | y;
    case '^': return x ^ y;
    case '<': return less(x, y);
    case 'G': return less(y, x);
    case 'l': return !less(y, x);
    case 'g': return !less(x, y);
    case 'E': return x == y;
    case 'N': return x != y;
    case 'A': return x != 0 && y != 0;
    case 'O': return x != 0 || y != 0;
    default: return 0;
    }
}

// Last step of a binary operator. Numeric modes give a plain number and refuse compound
// assignment; in C a compound form writes result to the variable in v under its own type, and
// other forms leave a pure value with no location.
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

// Shared path of the binary operators. With compoundAllowed a following '=' turns the operator
// into an assignment, which drops it to level 15 whatever its normal level. The right side runs at
// the operator's own level, so equal operators group to the left.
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

// Bytes that one unit of pointer arithmetic moves: the element size of an array or the size of a
// pointer's target. A size of 0 becomes 1, which also keeps the pointer difference in Additive
// from dividing by zero.
uint32_t Evaluator::PointerStep(const ValueRecord& v) const {
    const TypeTable& types = db_->types;
    TypeIndex type = types.Resolve(v.type);
    uint32_t step = 0;
    if (types.KindOf(type) == desc::kArray) {
        step = types.SizeOf(types.ArrayElement(type));
    } else if (TypeIndex target = types.PointerTarget(type)) {
        step = types.SizeOf(target);
    }
    return step ? step : 1;
}

// In arithmetic an array acts as a pointer to its element, so that type is made here; other types
// pass through. When no type can be made, err_ is set and the caller must not use the result.
TypeIndex Evaluator::ElementPointerType(const ValueRecord& v) {
    TypeTable& types = db_->types;
    TypeIndex type = types.Resolve(v.type);
    if (types.KindOf(type) != desc::kArray) return v.type;
    TypeIndex pointer = types.MakePointer(types.ArrayElement(type), 's');
    if (!pointer) Fail(kEvalTableFull);
    return pointer;
}

// C-mode + and -. The tokens -> and ++ or -- are recognised before the level test, so they apply
// to the operand just read, however tightly the surrounding operator binds.
int Evaluator::Additive(ValueRecord& v, char c) {
    if (c == '-' && Peek() == '>') return Member(v, true);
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
            // A difference counts elements: 0x1010 - 0x1000 with 4-byte elements gives 4, as an
            // int.
            Combine(v, right, uint32_t(int32_t(v.value - right.value) / step), compound, BasicType(kInt));
            return 0;
        }
        if (!right.HasValue()) {
            Fail();
            return 0;
        }
        // The number is scaled by the element size: adding 3 to 0x1000 with 4-byte elements gives
        // 0x100C.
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

// Serves both forms of ++ and --, and needs a located operand with a value. For the postfix form v
// becomes the old value without a location, so it cannot be stepped again.
void Evaluator::IncDec(ValueRecord& v, int delta, bool post) {
    if (!NeedsAssignMode()) return;
    if (!v.HasValue() || !v.IsLocated()) {
        Fail();
        return;
    }
    uint32_t old = v.value;
    uint32_t step = v.HoldsPointer() ? PointerStep(v) : 1;
    uint8_t flags = v.flags;
    // Unsigned wrap-around does the subtraction: delta -1 with step 4 adds 0xFFFFFFFC, taking
    // 0x1000 to 0x0FFC.
    if (!access_.AssignValue(v, PureValue(old + uint32_t(delta) * step, v.type, flags))) {
        Fail();
        return;
    }
    if (post) Replace(v, PureValue(old, v.type, flags));
}

// The doubled character is tested first, and Binary then finds the '=' of <<= or >>= by itself.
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

// For '!' Infix has already seen the '=', so it is skipped without a test. A single '=' is an
// assignment.
int Evaluator::Equality(ValueRecord& v, char c) {
    if (c == '!') {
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

// Operand values are 32-bit integers, so a float or double target takes its own path: a floating
// constant is parsed directly, and any other right side is evaluated as an integer and converted
// by its signedness.
int Evaluator::Assign(ValueRecord& v) {
    if (15 < v.precedence) return 1;  // assignment groups to the right
    if (!NeedsAssignMode()) return 0;
    TypeIndex type = db_->types.Resolve(v.type);
    bool isFloat = IsBasicType(type) && !IsBasicPointer(type) &&
                   (BasicNumber(type) == kFloat || BasicNumber(type) == kDouble);
    if (isFloat && v.IsLocated()) {
        SkipBlanks();
        double value = 0;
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

// Returns the length of the constant at pos_, or 0 when there is none, without moving pos_. A
// point or exponent is required, so 12 goes the integer way while 1e-3 uses 4 characters. A sign
// counts only right after the e.
size_t Evaluator::ParseFloatConstant(double& value) const {
    size_t end = pos_;
    bool sawPoint = false;
    while (end < end_) {
        char c = text_[end];
        bool exponentSign = (c == '+' || c == '-') && end > pos_ && (text_[end - 1] == 'e' || text_[end - 1] == 'E');
        if (IsDigitChar(c) || exponentSign) {
            ++end;
        } else if (c == '.' || c == 'e' || c == 'E') {
            sawPoint = true;
            ++end;
        } else {
            break;
        }
    }
    if (!sawPoint || end == pos_ || (!IsDigitChar(text_[pos_]) && text_[pos_] != '.')) return 0;
    std::string number = text_.substr(pos_, end - pos_);
    char* stop = nullptr;
    value = std::strtod(number.c_str(), &stop);
    // strtod must use up the whole run; 1e stops after the 1 and is refused.
    return stop == number.c_str() + number.size() ? number.size() : 0;
}

// In 1?2:3 the else part gives 3 and fixes where parsing goes on; then pos_ returns to the 2 with
// end_ cut at the colon, and 2 replaces the result. Both are restored before the error check.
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
        end_ = colon;
        pos_ = thenStart;
        result = ValueRecord{};
        EvalExpr(result, 17);
        end_ = savedEnd;
        pos_ = afterElse;
        if (err_) return 0;
    }
    // Without its location the result is a pure value and no longer stands for the variable it
    // came from.
    result.locationKind = kNoLocation;
    Replace(v, result);
    return 0;
}

// The left value is dropped. Level 12 lies below assignment's 15, so a=1,b=2 is two assignments.
int Evaluator::Comma(ValueRecord& v) {
    if (12 <= v.precedence) return 1;
    ValueRecord right;
    EvalExpr(right, 12);
    if (!err_) Replace(v, right);
    return 0;
}

// At 130 this binds tighter than the prefix operators' 120, so *p[1] indexes p first. The index
// runs at 5, below the comma, and stops in front of the ']' checked here.
int Evaluator::Subscript(ValueRecord& v) {
    if (130 <= v.precedence) return 1;
    ValueRecord index;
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

// Serves '.' and "->"; the arrow first follows the pointer as element 0. The steps must run in
// this order, and the first that fails ends the chain.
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
    if (name.empty() || (throughPointer && !access_.IndexValue(v, 0)) || !access_.SelectMember(v, name) ||
        !access_.LoadValue(v))
        Fail();
    return 0;
}

// ---- prefix operators ----

void Evaluator::PrefixUnary(ValueRecord& v, char op) {
    if ((op == '-' || op == '+') && Peek() == op) {  // ++a, --a
        ++pos_;
        EvalExpr(v, 120);
        if (!err_) IncDec(v, op == '+' ? 1 : -1, false);
        return;
    }
    // Unary plus is accepted only where a weak level begins, such as the start, a bracket or after
    // '='. In 2 + +3 the operand runs at 100, so it fails.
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
    case '!': Replace(v, PureValue(v.value == 0, IsC() ? BasicType(kInt) : kPlainNumber)); return;
    case '~': Replace(v, PureValue(~v.value, v.type)); return;
    case '-': Replace(v, PureValue(0u - v.value, v.type)); return;
    default: Replace(v, PureValue(v.value, v.type, v.flags)); return;
    }
}

// C mode follows the operand's type as element 0. Numeric mode has no types and reads a 4-byte
// unsigned word at the address, unless the mode is restricted.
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
    // A pure value or a register variable has no memory address to give.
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

// A type name is tried first, and only text that is not a type is read as a bracketed expression.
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
    // No ')' is checked after this, so consumed has to cover it. Level 115 sits between the prefix
    // operators and '*', so (char)a*b casts a alone.
    pos_ += cast.consumed;
    EvalExpr(v, 115);
    if (err_) return;
    const TypeTable& types = db_->types;
    if (v.IsLocated()) {
        if (types.KindOf(types.Resolve(v.type)) == desc::kArray && types.PointerTarget(cast.type)) {
            // An array cast to a pointer yields its address; loading from the location would fetch
            // the contents instead.
            Replace(v, PureValue(access_.GetValueLocation(v).address, cast.type, kHoldsValue | kHoldsPointer));
            return;
        }
        v.type = cast.type;
        // Clearing the flags drops the value read under the old type before the location is loaded
        // under the new one.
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
    Narrow(0, 0xFFFFFFFF);
}

// Tries a type in brackets, then an expression at prefix level, so sizeof a + 1 is the size of a
// plus 1.
void Evaluator::SizeOf(ValueRecord& v) {
    SkipBlanks();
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

// Reads C syntax inside a numeric expression; the opening bracket is already consumed. Mode C, not
// CAssign, bars assignments, and the mode is put back before the error check so that a failure
// cannot leave it changed.
void Evaluator::ValParen(ValueRecord& v) {
    EvalMode saved = mode_;
    mode_ = EvalMode::C;
    EvalExpr(v, 10);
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
