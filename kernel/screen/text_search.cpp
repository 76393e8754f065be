/*
 * Lines are fetched one at a time through a callback and compared at character boundaries until a
 * match, a limit, a missing line or a cancel ends the scan.
 */
#include "kernel/screen/text_search.h"

#include "kernel/services/byte_primitives.h"

namespace melotax {

namespace {
size_t CharLength(const std::string& text, size_t at) {
  return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}
}  // namespace

SearchHit ScanForText(const SearchScan& scan, const LineReader& readLine, const CancelPoll& cancelled) {
  if (scan.pattern.empty()) return {};
  std::string text;
  for (int line = scan.startLine;; line += scan.forward ? 1 : -1) {
    if (line < 0 || (!scan.untilNoLine && line >= scan.lineCount)) return {};
    if (!readLine(line, text)) return {};
    size_t at = 0;
    // With "aa" shown at column 0 of "aaaa", the scan resumes at column 1, so overlapping matches
    // are found too.
    if (line == scan.startLine && scan.shownFoundLine == line + 1) {
      size_t shown = static_cast<size_t>(scan.shownFoundColumn);
      at = shown < text.size() ? shown + CharLength(text, shown) : text.size();
    }
    for (; at + scan.pattern.size() <= text.size(); at += CharLength(text, at))
      if (text.compare(at, scan.pattern.size(), scan.pattern) == 0)
        return {SearchResult::Found, line, static_cast<int>(at)};
    // The poll comes after the line was searched, so a match in it wins over a cancel.
    if (line % 16 == 0 && cancelled()) return {SearchResult::Cancelled, line, 0};
  }
}

}  // namespace melotax
