#include "screen_dump.h"

#include <cstdio>

#include "kernel/text_screen.h"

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

}  // namespace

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
