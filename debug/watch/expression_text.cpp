/*
 * Builds the texts of child expressions by classifying the parent text and adding parentheses
 * where operator binding would otherwise change the meaning. ClassifyExpressionText looks only at
 * the outer form, using the identifier and bracket scanners; nothing is evaluated.
 */
#include "debug/watch/expression_text.h"

#include <cctype>

namespace melotax {

namespace {
// Bytes from 0x80 up count as letters, so names with non-ASCII characters stay in one piece.
bool IsIdentifierChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }
}  // namespace

std::size_t SkipIdentifier(std::string_view text, std::size_t from) {
  while (from < text.size() && IsIdentifierChar(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

std::size_t FindMatchingBracket(std::string_view text, std::size_t open, char opening, char closing) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == opening) ++depth;
    // For "f(a(b))" with the bracket at 1, the inner pair raises and lowers the depth and the
    // result is 7, just past the outer bracket.
    if (text[i] == closing && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

ExpressionShape ClassifyExpressionText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // A leading star decides before the rest is looked at, so "*p[2]" is a dereference.
  if (at < text.size() && text[at] == '*') return ExpressionShape::Dereference;
  // A parenthesized start is treated like a name: "(a+b)[1]" is still plain, "a.b" is not. An
  // unclosed bracket counts as postfix operators, and an empty text as a plain name.
  std::size_t after =
      at < text.size() && text[at] == '(' ? FindMatchingBracket(text, at, '(', ')') : SkipIdentifier(text, at);
  if (after == std::string_view::npos) return ExpressionShape::PostfixOperators;
  // A chain of subscripts keeps it a plain name.
  while (after < text.size() && text[after] == '[') {
    after = FindMatchingBracket(text, after, '[', ']');
    if (after == std::string_view::npos) return ExpressionShape::PostfixOperators;
  }
  while (after < text.size() && text[after] == ' ') ++after;
  return after == text.size() ? ExpressionShape::PlainName : ExpressionShape::PostfixOperators;
}

void StrDeleteFront(std::string& text, std::size_t n) { text.erase(0, n < text.size() ? n : text.size()); }

void StrInsertFront(std::string& text, std::string_view prefix) { text.insert(0, prefix); }

std::string DereferenceText(std::string_view text) {
  // "a.b" becomes "*(a.b)", while "p" becomes "*p" and "*p" becomes "**p".
  if (ClassifyExpressionText(text) == ExpressionShape::PostfixOperators)
    return std::string("*(").append(text).append(")");
  return std::string("*").append(text);
}

std::string ElementText(std::string_view text, std::uint32_t n) {
  std::string base(text);
  // Subscripts bind tighter than a star, so element 2 of "*p" is "(*p)[2]"; "a[1]" simply becomes
  // "a[1][2]".
  if (ClassifyExpressionText(text) != ExpressionShape::PlainName) base = std::string("(").append(base).append(")");
  return base + "[" + std::to_string(n) + "]";
}

std::string PointerElementText(std::string_view text, std::int32_t n) {
  std::string out = std::string("*(").append(text);
  if (n != 0) {
    out += n < 0 ? '-' : '+';
    // Widened before the sign change because the lowest 32-bit value has no positive counterpart.
    // For n = -3 the text is "*(p-3)", for 0 just "*(p)".
    out += std::to_string(n < 0 ? -static_cast<std::int64_t>(n) : n);
  }
  return out + ")";
}

std::string MemberText(std::string_view text, std::string_view member) {
  if (ClassifyExpressionText(text) == ExpressionShape::Dereference) {
    std::string pointer(text);
    while (!pointer.empty() && pointer.front() == ' ') pointer.erase(0, 1);
    // Leading blanks are gone, so position 0 holds the star. Member x of "**p" becomes "(*p)->x",
    // and of "*p" it becomes "p->x".
    if (pointer.size() > 1 && pointer[1] == '*')
      return std::string("(").append(pointer, 1).append(")->").append(member);
    StrDeleteFront(pointer, 1);
    return pointer + "->" + std::string(member);
  }
  return std::string(text) + "." + std::string(member);
}

}  // namespace melotax
