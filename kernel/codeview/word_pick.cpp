/*
 * Finds the text under the code cursor that a command should work on. In source view a scan to the
 * left collects the names and access operators that lead to the cursor, and a scan to the right
 * finishes the name or index; brackets can be taken by their contents instead. In disassembly view
 * the word at a selectable column is taken, with the operands joined on for a mnemonic. Both ways
 * clear the output first, so an empty string means that nothing was picked.
 */
#include "kernel/codeview/word_pick.h"

#include <cctype>

#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/codeview/interactive_pick.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"

namespace melotax {

std::uint16_t DisasmPickColumn = kPickAddressColumn;

namespace {

// The mnemonic starts after column 19 of a disassembly row.
constexpr std::uint16_t kLastColumnBeforeMnemonic = 19;

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// What a bracket under the cursor encloses: a parenthesis with its pair, a
// subscript's inside only. None when the partner is not on the line.
std::optional<std::string> BracketContents(std::string_view line, std::size_t position) {
  const char c = line[position];
  const bool forward = c == '(' || c == '[';
  if (!forward && c != ')' && c != ']') return std::nullopt;
  const char open = c == '(' || c == ')' ? '(' : '[';
  const char close = open == '(' ? ')' : ']';
  int depth = 0;
  std::size_t partner = position;
  // The bracket under the cursor is counted first, so depth leaves 0 at once and returns to 0 at
  // its partner. In f(a[i]) the cursor on the first parenthesis gives (a[i]), and on either square
  // bracket it gives i.
  for (std::size_t i = position;; forward ? ++i : --i) {
    if (line[i] == open) depth += forward ? 1 : -1;
    if (line[i] == close) depth += forward ? -1 : 1;
    if (depth == 0) {
      partner = i;
      break;
    }
    // Tested before the step, which keeps the unsigned i from going below 0.
    if ((forward && i + 1 >= line.size()) || (!forward && i == 0)) return std::nullopt;
  }
  std::size_t from = std::min(position, partner);
  std::size_t to = std::max(position, partner) + 1;
  if (open == '[') {
    ++from;
    --to;
  }
  // An empty subscript has nothing to pick.
  if (to <= from) return std::nullopt;
  return std::string(line.substr(from, to - from));
}

std::string CursorLineText() {
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr) return {};
  const std::optional<CodeSourceLine> line =
      services->SourceLine(CodeFileName, CodeRowTable.entry[CodeCursor.screenRow]);
  return line ? line->text : std::string();
}

// A mnemonic's operands as one word: blanks and highlighted notes (0xFF to
// 0xFE) left out, up to a ';' comment.
std::string Operands(std::string_view text) {
  std::string operands;
  bool highlighted = false;
  for (char ch : text) {
    // A ';' inside a highlighted note does not end the operands. For " R1, R2 ;x" the result is
    // R1,R2.
    if (ch == ';' && !highlighted) break;
    if (ch == kAttrEscape) highlighted = true;
    if (ch == kAttrReset) {
      highlighted = false;
      continue;
    }
    if (!highlighted && ch != ' ' && ch != '\t') operands.push_back(ch);
  }
  return operands;
}

}  // namespace

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int ClassifyAccessOperator(std::string_view text, std::size_t position, int depth) {
  if (position >= text.size()) return AccessNone;
  const char c = text[position];
  if (c == '.') return AccessDot;
  if (c == '>' && position > 0 && text[position - 1] == '-') return AccessArrow;
  if (c == ']') return AccessCloseSubscript;
  if (c != '[') return AccessNone;
  // At depth 0 a '[' to the left means that the cursor is inside this subscript. A constant such
  // as [12] or [-0x1F] belongs to the expression; with [i] the scan stops, and i is picked by
  // itself.
  if (depth > 0) return AccessOpenSubscript;
  std::size_t i = position + 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const bool hex = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
  if (hex) i += 2;
  const std::size_t digits = i;
  while (i < text.size() && (hex ? IsHex(text[i]) : IsDigit(text[i]))) ++i;
  // At least one digit is required, so [+] and [0x] do not count as constants.
  return i > digits && i < text.size() && text[i] == ']' ? AccessConstantIndex : AccessNone;
}

std::optional<std::string> PickExpressionAt(std::string_view line, std::size_t position, int mode) {
  if (position >= line.size()) return std::nullopt;
  const char c = line[position];
  const bool bracketOfExpression = mode == PickExpression && (c == '[' || c == ']');
  if (!IsIdentChar(c) && !bracketOfExpression) return BracketContents(line, position);
  // The start: left over names and the operators that join them; inside a
  // subscript (depth above 0) anything is passed.
  int depth = c == ']' ? 1 : 0;
  // In p->a[2].b with the cursor on b, the scan passes the dot, goes to depth 1 at ']', back to 0
  // at '[', and on over a, the arrow and p. It reaches the start of the line, so the whole text is
  // picked.
  int constantIndexes = 0;
  std::size_t start = 0;
  for (std::size_t i = position; i > 0;) {
    const std::size_t at = i - 1;
    if (IsIdentChar(line[at])) {
      --i;
      continue;
    }
    const int code = ClassifyAccessOperator(line, at, depth);
    if (code == AccessNone) {
      if (depth == 0) {
        start = i;
        break;
      }
      --i;
      continue;
    }
    if (code == AccessCloseSubscript) ++depth;
    if (code == AccessOpenSubscript) --depth;
    if (code == AccessConstantIndex && ++constantIndexes > 1) return std::nullopt;
    // The low four bits of an operator's code are the number of characters to step over; the
    // minimum keeps i from wrapping.
    i -= std::min<std::size_t>(static_cast<std::size_t>(code & 0xF), i);
    if (i == 0 && depth > 0) return std::nullopt;
  }
  // Catches a ']' in the first column, for which the loop never runs.
  if (depth > 0) return std::nullopt;
  // With the cursor on '[' itself, its subscript counts as one still to be closed, so a[i] is
  // picked whole.
  if (c == '[' && ++constantIndexes > 1) return std::nullopt;
  // The end: over the names right of the cursor and, after a constant
  // index, to the ']' that closes it.
  std::size_t end = position + 1;
  while (end < line.size() && IsIdentChar(line[end])) ++end;
  // With the cursor on the 1 of a[12], the start is at a and end has just passed the 2. This loop
  // takes in the ']' and any nested pairs before it; a line that ends first gives no pick.
  if (constantIndexes > 0) {
    int open = 1;
    for (;;) {
      if (end >= line.size()) return std::nullopt;
      const char ch = line[end++];
      if (ch == '[') ++open;
      if (ch == ']' && --open == 0) break;
    }
  }
  return std::string(line.substr(start, end - start));
}

int PickWordFromSource(std::string& out, int mode) {
  out.clear();
  // Columns left of the text hold the line number. Refusing them also keeps the subtraction below
  // from wrapping.
  if (CodeViewMode != ViewSource || CodeCursor.textColumn < kFirstTextColumn) return 0;
  const std::string line = CursorLineText();
  const std::size_t position = CodeCursor.textColumn - kFirstTextColumn;
  if (mode == PickInteractive) return RunInteractivePick(line, position, out);
  const std::optional<std::string> picked = PickExpressionAt(line, position, mode);
  if (!picked) return 0;
  out = *picked;
  return 1;
}

int GetOperandAtCursor(std::string& out) {
  out.clear();
  CodeViewServices* services = CodeViewServicesInstalled();
  const auto row = static_cast<std::size_t>(CodeCursor.screenRow);
  if (services == nullptr || CodeViewMode != ViewDisassembly || CodeRowTable.kind[row] != RowInstruction) {
    SoundBeep();
    return 0;
  }
  const std::string text = services->InstructionText(CodeRowTable.entry[row]);
  const std::size_t column = DisasmPickColumn;
  // The column may lie past a short row or on a blank or unknown value, and then there is no word
  // to take.
  if (column >= text.size() || text[column] == '?' || text[column] == ' ') {
    SoundBeep();
    return 0;
  }
  const std::size_t end = text.find_first_of(" \t", column);
  out = text.substr(column, end == std::string::npos ? std::string::npos : end - column);
  // Operands are added for the mnemonic column alone, joined by one blank. Address and code words
  // end at the first blank.
  if (column > kLastColumnBeforeMnemonic && end != std::string::npos) {
    const std::string operands = Operands(std::string_view(text).substr(end));
    if (!operands.empty()) out += " " + operands;
  }
  return 1;
}

void CycleDisasmPickColumn() {
  // A value that is neither of the first two columns goes back to the address column.
  DisasmPickColumn = DisasmPickColumn == kPickAddressColumn ? kPickWordColumn
                     : DisasmPickColumn == kPickWordColumn  ? kPickMnemonicColumn
                                                            : kPickAddressColumn;
}

std::string WordAtCodeCursor() {
  std::string word;
  if (CodeViewMode == ViewSource)
    PickWordFromSource(word, PickExpression);
  else
    GetOperandAtCursor(word);
  return word;
}

}  // namespace melotax
