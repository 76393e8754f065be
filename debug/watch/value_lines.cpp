/*
 * Evaluates C expressions and turns a value into display text, a cast and the child lines it opens
 * into. OpeningOf classifies the type, and ChildCount and ChildOf both switch on that result, so
 * their numbering agrees. ChildOf returns the child's value along with its expression and text,
 * which lets a caller descend another level without evaluating the expression again. Text is
 * collected in string sinks rather than printed.
 */
#include "debug/watch/value_lines.h"

#include <algorithm>

#include "debug/watch/expression_text.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/eval/member_walk.h"
#include "symbols/eval/value_format.h"

namespace melotax {

std::optional<ValueRecord> EvaluateInScope(std::string_view text, std::uint32_t scope) {
  ValueRecord value;
  if (ExpressionEvaluator().EvaluateExpression(value, scope, text, false) != kEvalOk) return std::nullopt;
  return value;
}

std::string ValueText(const ValueRecord& v) {
  StringTextSink out(kValueLineWidth);
  ValueRecord shown = v;
  // The change is made on a copy: a number without a C type is formatted as an int, while the
  // caller's record keeps its type.
  if (shown.type == kPlainNumber || shown.type == kNoType) shown.type = BasicType(kInt);
  ValueFormatter formatter(Symbols(), EvaluatorEnvironment(), ExpressionEvaluator().Access(), out);
  formatter.FormatValue(shown, FormatMode::Full);
  return out.Text();
}

std::string TypeCastText(const ValueRecord& v) {
  const TypeIndex type = v.type == kPlainNumber || v.type == kNoType ? BasicType(kInt) : v.type;
  return Symbols().types.TypeCast(type);
}

ValueOpening OpeningOf(const ValueRecord& v) {
  const TypeTable& types = Symbols().types;
  if (v.type == kPlainNumber || v.type == kNoType) return ValueOpening::None;
  // The kind is taken from the resolved type, so the tests below see the underlying array, struct
  // or pointer.
  const TypeIndex type = types.Resolve(v.type);
  const std::uint8_t kind = types.KindOf(type);
  if (kind == desc::kArray) return types.ArrayElement(type) ? ValueOpening::Elements : ValueOpening::None;
  if (kind == desc::kStruct || kind == desc::kClass) return ValueOpening::Members;
  const TypeIndex target = types.PointerTarget(type);
  // A target of size zero, such as void, or a function has no value to show, so such a pointer
  // does not open.
  if (target && types.SizeOf(target) != 0 && types.KindOf(types.Resolve(target)) != desc::kFunction)
    return ValueOpening::Pointer;
  return ValueOpening::None;
}

bool IsExpandable(const ValueRecord& v, std::string_view expression) {
  // A 63-character expression can still open and a 64-character one cannot. Child expressions are
  // built from their parent's, so this also bounds deep nesting.
  return expression.size() < kExpandableTextLimit && OpeningOf(v) != ValueOpening::None;
}

std::uint32_t ChildCount(const ValueRecord& v) {
  SymbolDb& db = Symbols();
  switch (OpeningOf(v)) {
    case ValueOpening::Pointer:
      return 1;
    case ValueOpening::Elements: {
      const TypeIndex type = db.types.Resolve(v.type);
      const std::uint32_t element = db.types.SizeOf(db.types.ArrayElement(type));
      const std::uint32_t total = db.types.SizeOf(type);
      // An array of 40 bytes with 4-byte elements gives 10 lines, and one of 1000 single bytes is
      // cut to 159. The test for a zero element size prevents a division by zero.
      return element ? std::min(total / element, kMaxChildLines) : 0;
    }
    case ValueOpening::Members: {
      std::uint32_t count = 0;
      MemberEntry entry;
      // There is no stored member count: the walk asks for entry 0, 1, 2 and so on until one is
      // not found or the limit is reached. The count doubles as the index of the next entry.
      while (count < kMaxChildLines &&
             NextMemberEntry(db, ExpressionEvaluator().Access(), v, count, entry) == kMemberFound)
        ++count;
      return count;
    }
    case ValueOpening::None:
      break;
  }
  return 0;
}

std::optional<ChildLine> ChildOf(std::string_view expression, const ValueRecord& v, std::uint32_t n) {
  SymbolDb& db = Symbols();
  ValueAccess& access = ExpressionEvaluator().Access();
  ChildLine child;
  switch (OpeningOf(v)) {
    case ValueOpening::Pointer: {
      if (n != 0) return std::nullopt;
      // IndexValue works in place, so the child starts as a copy of the parent and becomes element
      // 0, the value pointed at.
      child.value = v;
      if (!access.IndexValue(child.value, 0)) return std::nullopt;
      child.expression = DereferenceText(expression);
      child.text = std::string(" ").append(TypeCastText(child.value)).append(child.expression).append(" = ");
      child.text += ValueText(child.value);
      break;
    }
    case ValueOpening::Elements: {
      child.value = v;
      // The index is not checked against the array length here; callers keep n below ChildCount.
      if (!access.IndexValue(child.value, static_cast<std::int32_t>(n))) return std::nullopt;
      child.expression = ElementText(expression, n);
      child.text = std::string("  [").append(std::to_string(n)).append("] = ").append(ValueText(child.value));
      break;
    }
    case ValueOpening::Members: {
      MemberEntry entry;
      if (NextMemberEntry(db, access, v, n, entry) != kMemberFound) return std::nullopt;
      child.value = entry.value;
      child.expression = MemberText(expression, entry.name);
      StringTextSink out(kValueLineWidth);
      ValueFormatter formatter(db, EvaluatorEnvironment(), access, out);
      // The formatter writes the whole member line, name included, whereas the other two cases
      // assemble theirs here.
      formatter.PrintMemberEntry(entry, FormatMode::Full, false);
      child.text = out.Text();
      break;
    }
    case ValueOpening::None:
      return std::nullopt;
  }
  // The child's own, usually longer expression is tested, so a value may be openable by type and
  // still be refused for its text length.
  child.expandable = IsExpandable(child.value, child.expression);
  return child;
}

}  // namespace melotax
