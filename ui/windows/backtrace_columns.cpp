#include "ui/windows/backtrace_columns.h"

#include "debug/stack/stack_lines.h"

namespace melotax::ui {

namespace {
// A prepared line: 20 characters of source position, one separator, the
// address field up to its blank, then the function.
constexpr std::size_t kSourceChars = 20;
}  // namespace

std::string ShownBacktraceLine(const std::string& prepared, std::uint16_t options) {
  if (prepared.size() <= kSourceChars) return prepared;
  std::string shown;
  if (options & kBacktraceSourceColumn) shown = prepared.substr(0, kSourceChars);
  shown += prepared[kSourceChars];
  std::size_t rest = kSourceChars + 1;
  if (!(options & kBacktraceAddressColumn))
    while (rest < prepared.size() && static_cast<unsigned char>(prepared[rest]) > ' ') ++rest;
  return shown + prepared.substr(rest);
}

}  // namespace melotax::ui
