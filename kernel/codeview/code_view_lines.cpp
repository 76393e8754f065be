// The code window's line provider, through which the window side reads the
// lines of the code view (its text search).
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/macro/statement.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

constexpr std::uint16_t kNoLine = 0xFFFF;

std::uint16_t HandOut(const std::string& text, char* buffer, std::size_t size) {
  const std::size_t n = std::min({text.size(), size - 1, kStatementTextSize - 1});
  std::copy_n(text.data(), n, buffer);
  buffer[n] = '\0';
  std::memcpy(CommandLine, buffer, n + 1);
  return 0;
}

std::uint16_t SourceLineText(char* buffer, std::size_t size, std::uint32_t index) {
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr || index < 1) return kNoLine;
  const std::optional<CodeSourceLine> line = services->SourceLine(CodeFileName, index);
  if (!line) return kNoLine;
  return HandOut(line->text, buffer, size);
}

// The row w9 of the find's copied rows; the rows slide up by one once the
// last is reached, so that the find reads on past the pane.
std::uint16_t DisassemblyRowLine(char* buffer, std::size_t size) {
  auto& w = GuiRequest.params.w;
  CodeRowInfo* rows = GuiRequest.params.codeRows;
  const std::uint32_t count = w[7];
  const std::uint32_t row = w[9];
  if (rows == nullptr || row == 0 || row >= count || count > kScreenRowsMax) return kNoLine;
  const auto result = static_cast<std::uint16_t>(w[8]);
  const std::uint32_t address = rows->entry[row];
  DisassemblyRowContent content;
  const std::uint16_t savedError = ErrorFlag;
  std::string text;
  RunUnderNestedErrorTrap([&] {
    content = ReadDisassemblyRow(address, rows->kind[row - 1]);
    text = DisassemblyRowText(content);
  });
  ErrorFlag = savedError;
  rows->kind[row] = content.kind;
  rows->entry[row + 1] = content.next;
  // The end mark: the rows ran past the end of the address space.
  w[8] = content.next < address ? kNoLine : 0;
  if (row + 1 < count) {
    w[9] = row + 1;
  } else {
    std::copy(rows->entry.begin() + 1, rows->entry.begin() + count + 1, rows->entry.begin());
    std::copy(rows->kind.begin() + 1, rows->kind.begin() + count + 1, rows->kind.begin());
  }
  HandOut(text, buffer, size);
  return result;
}

}  // namespace

std::uint16_t GetCodeViewLineText(char* buffer, std::size_t size, std::uint32_t index) {
  if (size == 0) return kNoLine;
  if (CodeViewMode == ViewSource) return SourceLineText(buffer, size, index);
  if (CodeViewMode == ViewDisassembly && GuiRequest.code == GuiRequestCode::FindText)
    return DisassemblyRowLine(buffer, size);
  return kNoLine;
}

}  // namespace melotax
