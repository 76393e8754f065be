// Inspecting one C expression: the INS command, the code window's inspect
// key and what they hand to the inspect window, and the inspect window's
// lines (its header, the elements or members below, the expressions of
// those). The line routines run on either side: they print nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debug/watch/value_lines.h"

namespace melotax {

// The code address whose scopes the inspect window's expressions are
// evaluated in.
extern std::uint32_t InspectScope;

enum class InspectShow { Window = 0, Console = 1 };

// Evaluates the expression in OptionLine in the scope. Valid: "(cast) text =
// value" goes to an inspect window (GUI request 1 with the code cursor's
// cell) or to the console. Not valid: the text is taken as a function name
// and the code window shows its heading; none found: status string 722.
void EvaluateAndShow(InspectShow show, std::uint32_t scope);
// INS expression[,scope]: message 1 when the expression does not evaluate.
void InspectAtCommand();
// The code window's inspect key: the word under the code cursor (unless
// keepText, which inspects OptionLine as it stands) in the scope of the
// function holding the cursor line.
void InspectCommand(bool keepText);

// The inspect window's lines of an expression in InspectScope.
// Line 0: " (cast) text = value"; empty when it does not evaluate.
std::string InspectHeaderLine(std::string_view expression);
// The lines below the header: the value a pointer points at, the members of
// a struct, or the elements of an array.
std::uint32_t InspectLineCount(std::string_view expression);
std::string InspectLine(std::string_view expression, std::uint32_t n);
// The expression of line n below the header (for a nested inspect window).
std::string InspectLineExpression(std::string_view expression, std::uint32_t n);
// Whether the value is a pointer, struct, union or array.
bool IsExpandableExpression(std::string_view expression);
// What the value opens into: the inspect window's display mode.
ValueOpening InspectValueOpening(std::string_view expression);
// Element n of what a pointer points at (a display range may reach past
// the first): its line "  [n] = value" and its expression.
std::string InspectPointerElementLine(std::string_view expression, std::int32_t n);
std::string InspectPointerElementExpression(std::string_view expression, std::int32_t n);
// Evaluates with assignment allowed (the change action); a failure shows
// status message 1.
bool ValidateExpression(std::string_view expression);
// "n" gives (n, n); "first,last" gives (first, last + 1); both pure values,
// the second not below the first; otherwise none, with status message 1.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseIndexRange(std::string_view text);

}  // namespace melotax
