// One C value as the watch, locals and inspect lines show it, and the lines
// it opens into: the value a pointer points at, a struct's members, an
// array's elements. Evaluation and formatting go to strings: usable on the
// window side, where nothing may be printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "symbols/eval/value_record.h"

namespace melotax {

inline constexpr std::uint32_t kMaxChildLines = 159;
// An expression this long (or longer) opens no further.
inline constexpr std::size_t kExpandableTextLimit = 64;
inline constexpr std::size_t kValueLineWidth = 200;

enum class ValueOpening { None, Pointer, Members, Elements };

struct ChildLine {
  std::string expression;  // the child's own expression
  std::string text;        // its line, without indentation
  ValueRecord value;
  bool expandable = false;
};

// A C expression evaluated in the scope of a code address (no assignment);
// none when it does not evaluate.
std::optional<ValueRecord> EvaluateInScope(std::string_view text, std::uint32_t scope);
// The value in the ? command's full form.
std::string ValueText(const ValueRecord& v);
// The type cast of a value's type, a value of the plain-number type as an int.
std::string TypeCastText(const ValueRecord& v);

// What a value of this type opens into; none for scalars, functions, null
// targets and void pointers.
ValueOpening OpeningOf(const ValueRecord& v);
bool IsExpandable(const ValueRecord& v, std::string_view expression);
// How many lines a value opens into (arrays at most kMaxChildLines).
std::uint32_t ChildCount(const ValueRecord& v);
// Child n of a value whose expression is `expression`.
std::optional<ChildLine> ChildOf(std::string_view expression, const ValueRecord& v, std::uint32_t n);

}  // namespace melotax
