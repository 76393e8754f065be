/*
 * Takes a back-trace line apart by character position and moves the code pane to the frame it
 * names. In source view a line with a file name goes by file and line number; otherwise the
 * address is used. Text that yields no usable address or line leaves the view alone.
 */
#include "kernel/codeview/backtrace_frame.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

constexpr std::size_t kFileStart = 1;
constexpr std::size_t kAddressColon = 19;  // the ':' before the address
constexpr std::size_t kAddressStart = 21;

void ShowFrameAddress(std::string_view text) {
  if (text.size() <= kAddressStart || text[kAddressColon] != ':') return;
  std::string_view digits = text.substr(kAddressStart);
  digits = digits.substr(0, digits.find(' '));
  const std::string number = "0x" + std::string(digits);
  const std::uint16_t savedError = ErrorFlag;
  // EvaluateNumber reports failure through the shared ErrorFlag, so the flag is cleared for this
  // call and put back afterwards; a bad address here does not disturb an earlier error.
  ErrorFlag = 0;
  const char* end = nullptr;
  const std::uint32_t address = EvaluateNumber(number.c_str(), &end);
  const bool valid = ErrorFlag == 0 && end != nullptr && *end == '\0';
  ErrorFlag = savedError;
  if (!valid) return;
  CodeViewAddress = address;
  CodeCursor.screenRow = static_cast<std::uint16_t>(CodePaneTop());
  SetCodeViewMode(ViewDisassembly);
  ShowDisassemblyAt(RowInstruction);
}

void ShowFrameLine(std::string_view text) {
  const std::string_view rest = text.substr(kFileStart);
  const std::string file(rest.substr(0, rest.find_first_of(" :")));
  // The search for the line number starts behind the file name, so digits in the name are not
  // taken for it.
  std::size_t at = kFileStart + file.size();
  while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  std::uint32_t line = 0;
  // The bound stops a long run of digits before the 32-bit value can overflow.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && line < 0x10000; ++at)
    line = line * 10 + static_cast<std::uint32_t>(text[at] - '0');
  if (file.empty() || line == 0) return;
  // The line stands a third down the pane; the first lines of the file stand
  // where they fall from line 1.
  const std::uint32_t third = static_cast<std::uint32_t>(CodePaneRows() / 3);
  const std::uint32_t first = line <= third ? 1 : line - third;
  if (ShowSourceAtPc(file, first) != 0) return;
  HideCurrentLineBar();
  const bool scrolled = CodeHScroll != 0;
  CodeHScroll = 0;
  CodeCursor = {kFirstTextColumn, static_cast<std::uint16_t>(CodePaneTop() + (line - first)), kFirstTextColumn};
  // The first drawing used the old horizontal scroll, so the text is drawn again from column zero.
  if (scrolled) ShowSourceKeepMode(file, first);
  ShowCurrentLineBar();
}

}  // namespace

void ShowBacktraceFrame(const char* line) {
  const std::string_view text(line, strnlen(line, ExprTextSize));
  if (text.size() <= kFileStart) return;
  if (text[kFileStart] == ' ' || CodeViewMode != ViewSource)
    ShowFrameAddress(text);
  else
    ShowFrameLine(text);
}

}  // namespace melotax
