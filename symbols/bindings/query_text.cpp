/*
 * Scans the ? command's text by character, to find where a scope address begins and to tell a lone
 * name from other text.
 */
#include "symbols/bindings/query_text.h"

namespace melotax {

namespace {
bool IsNameStart(char c) { return (c >= 'A' && c <= '_') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
}  // namespace

std::optional<size_t> FindScopeComma(std::string_view text) {
  std::optional<size_t> found;
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      // A backslash skips the next character, so an escaped quote does not end the quoted text.
      if (c == '\\' && i + 1 < text.size())
        ++i;
      else if (c == quote)
        quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        break;
      case '(':
      case '[':
      case '{':
        ++depth;
        break;
      case ')':
      case ']':
      case '}':
        // A stray closing bracket leaves the depth at 0, so later commas still count as outside.
        if (depth) --depth;
        break;
      case ',':
        // Later commas replace earlier ones: "f(1,2),a,b" gives 8, the comma before b.
        if (!depth) found = i;
        break;
      default:
        break;
    }
  }
  return found;
}

bool IsPlainName(std::string_view text) {
  if (text.empty() || !IsNameStart(text[0])) return false;
  size_t i = 1;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i == text.size();
}

}  // namespace melotax
