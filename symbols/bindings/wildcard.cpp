/*
 * Matches a name against a pattern by walking both in step, and recurses only where a '*' leaves
 * open how much of the name it covers. WildcardMatch then turns success into exact or wildcard by
 * whether a '*' or '?' was met on the way.
 */
#include "symbols/bindings/wildcard.h"

namespace melotax {

namespace {
char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool Same(char a, char b, bool caseSensitive) { return caseSensitive ? a == b : Fold(a) == Fold(b); }

// Matches pattern[p..] against name[n..]; sets used when a wildcard took part.
bool Match(std::string_view pattern, size_t p, std::string_view name, size_t n, bool caseSensitive, bool& used) {
  for (; p < pattern.size(); ++p, ++n) {
    char c = pattern[p];
    if (c == '*') {
      used = true;
      while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) {
        // A '?' inside the run still needs a character of its own.
        if (pattern[p] == '?') {
          if (n >= name.size()) return false;
          ++n;
        }
        ++p;
      }
      // A '*' run that ends the pattern takes whatever is left of the name, even nothing.
      if (p == pattern.size()) return true;
      // The next pattern character is a literal here, so only names positions that hold it are
      // tried. "A*B" on "AXBYB" fails at the first B, with "YB" left over, and matches at the
      // last.
      for (size_t at = n; at < name.size(); ++at)
        if (Same(pattern[p], name[at], caseSensitive) && Match(pattern, p, name, at, caseSensitive, used)) return true;
      return false;
    }
    if (n >= name.size()) return false;
    if (c == '?') {
      used = true;
      continue;
    }
    if (!Same(c, name[n], caseSensitive)) return false;
  }
  return n == name.size();
}
}  // namespace

int WildcardMatch(std::string_view pattern, std::string_view name, bool caseSensitive) {
  bool used = false;
  if (!Match(pattern, 0, name, 0, caseSensitive, used)) return kNoMatch;
  return used ? kWildcardMatch : kExactMatch;
}

}  // namespace melotax
