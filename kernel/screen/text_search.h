#pragma once
// The text search of the debugger windows: a scan over numbered lines for a
// byte string, never splitting a double-byte character. Portable, so that it
// is tested natively; the windows supply the lines and the cancel poll.
#include <functional>
#include <string>

namespace melotax {

struct SearchScan {
  std::string pattern;
  int startLine = 0;
  // Forward scans stop at this line; unused when untilNoLine is set.
  int lineCount = 0;
  bool forward = true;
  // Scan until the reader reports no line (the history window).
  bool untilNoLine = false;
  // The match now shown (line + 1, 0 none) and its column: a scan from that
  // line continues one character after it.
  int shownFoundLine = 0;
  int shownFoundColumn = 0;
};

enum class SearchResult { Found, NotFound, Cancelled };

struct SearchHit {
  SearchResult result = SearchResult::NotFound;
  int line = 0;
  int column = 0;
};

// Reads one line; false when the line does not exist.
using LineReader = std::function<bool(int line, std::string& text)>;
// Asked after every 16th line; true ends the scan as cancelled.
using CancelPoll = std::function<bool()>;

SearchHit ScanForText(const SearchScan& scan, const LineReader& readLine, const CancelPoll& cancelled);

}  // namespace melotax
