/*
 * Scans CP932 text byte by byte, stepping over double-byte pairs where names are upper-cased and
 * paths are cut.
 */
#include "symbols/database/text_util.h"

namespace melotax {

std::string UpperCaseName(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    // A lead byte that ends the text has no partner and is handled alone.
    if (IsCp932Lead(uint8_t(out[i])) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    out[i] = ToUpperAscii(out[i]);
  }
  return out;
}

std::string_view PathTail(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    // A second byte can be 0x5C, the code of '\', so 0x83 0x5C must be skipped as a pair.
    if (IsCp932Lead(uint8_t(c)) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == ':' || c == '/') start = i + 1;
  }
  return path.substr(start);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  return true;
}

}  // namespace melotax
