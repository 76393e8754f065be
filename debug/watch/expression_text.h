// Texts of watch and inspect expressions: what kind of expression a text is,
// and the expressions of its elements, members and dereference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace melotax {

enum class ExpressionShape {
  PlainName = 0,         // a name, possibly followed by [ ] subscripts
  Dereference = 1,       // leading '*'s
  PostfixOperators = 2,  // a name or parenthesis followed by anything but subscripts
};

ExpressionShape ClassifyExpressionText(std::string_view text);
// The position after the bracket that closes the one at `open` (nesting
// counted); npos when it is not closed.
std::size_t FindMatchingBracket(std::string_view text, std::size_t open, char opening, char closing);
// The position after the identifier starting at `from`.
std::size_t SkipIdentifier(std::string_view text, std::size_t from);
void StrDeleteFront(std::string& text, std::size_t n);
void StrInsertFront(std::string& text, std::string_view prefix);

// The child expressions of the watch, locals and inspect lines.
// The dereference of a pointer: "*(" text ")" when the text carries postfix
// operators, else "*" text.
std::string DereferenceText(std::string_view text);
// Element n of an array: the text, in parentheses unless it is a plain name,
// then "[n]".
std::string ElementText(std::string_view text, std::uint32_t n);
// Element n of what a pointer points at: "*(" text "+n)" ("-n" below zero).
std::string PointerElementText(std::string_view text, std::int32_t n);
// A member: text "." member, or for a dereference the pointer form: a single
// leading '*' dropped and "->" member appended, a double '*' kept in
// parentheses before "->".
std::string MemberText(std::string_view text, std::string_view member);

}  // namespace melotax
