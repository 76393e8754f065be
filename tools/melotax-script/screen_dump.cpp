#include "tools/melotax-script/screen_dump.h"

#include <cstdio>

#include "kernel/screen/text_screen.h"

namespace melotax {

namespace {

std::string RowText(int row) {
  std::string text;
  for (int column = 0; column < kScreenColumnsMax; ++column) {
    const char ch = static_cast<char>(GetCellChar(column, row));
    text.push_back(ch == '\0' ? ' ' : ch);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string RowAttributes(int row, std::size_t columns) {
  std::string text;
  char hex[4];
  for (std::size_t column = 0; column < columns; ++column) {
    std::snprintf(hex, sizeof hex, "%02X", GetCellAttr(static_cast<int>(column), row));
    text += hex;
  }
  return text;
}

// Source rows carry the break attribute from the text column on, after the
// line-number prefix; the bars cover the whole row. A found text has the
// marker bar's attribute on its own cells only.
char RowMark(int row) {
  constexpr int kTextColumn = 5;
  const std::uint8_t text = GetCellAttr(kTextColumn, row);
  const std::uint8_t first = GetCellAttr(0, row);
  if (text == AttrPcBar) return 'P';
  if (text == AttrBreakRow) return 'B';
  if (first == AttrMarkerBar) return 'M';
  for (int column = 0; column < kScreenColumnsMax; ++column)
    if (GetCellAttr(column, row) == AttrMarkerBar) return 'F';
  return first == AttrCurrentLineNumber ? 'C' : ' ';
}

}  // namespace

std::string DumpCodeRowsWithMarks(int first, int last) {
  std::string out;
  for (int row = first; row < last; ++row) {
    std::string line = std::string(1, RowMark(row)) + ' ' + RowText(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

std::string DumpRows(int first, int last, bool attributes) {
  std::string out;
  bool started = false;
  for (int row = first; row < last; ++row) {
    const std::string text = RowText(row);
    if (!started && text.empty()) continue;
    started = true;
    out += text + '\n';
    if (attributes) out += RowAttributes(row, text.size()) + '\n';
  }
  return out;
}

}  // namespace melotax
