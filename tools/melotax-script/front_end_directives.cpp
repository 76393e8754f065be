#include "tools/melotax-script/front_end_directives.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

#include "kernel/input/key_input.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/code_window_symbols.h"

namespace melotax {

namespace {

// Window kinds (the window table's).
enum : std::uint16_t {
  BacktraceWindow = 5,
  BreakWindow = 6,
  InspectWindow = 9,
  CommandWindow = 10,
  CodeWindow = 11,
};

enum class TextPlace { ExprText, OptionLine };

// Which window sends a code and where it puts the code's text.
struct CoreRoute {
  std::uint16_t code;
  std::uint16_t windowKind;
  TextPlace text;
};

// clang-format off
constexpr CoreRoute kCoreRoutes[] = {
    {CoreClick, CodeWindow, TextPlace::ExprText},
    {CoreDoubleClick, CodeWindow, TextPlace::ExprText},
    {CoreEvaluate, CodeWindow, TextPlace::ExprText},
    {CoreAddWatch, CodeWindow, TextPlace::OptionLine},
    {CoreEchoText, InspectWindow, TextPlace::OptionLine},
    {CoreSourceView, CodeWindow, TextPlace::ExprText},
    {CoreDisassemblyView, CodeWindow, TextPlace::ExprText},
    {CorePickSourceFile, CodeWindow, TextPlace::ExprText},
    {CoreSelectionEnd, CodeWindow, TextPlace::ExprText},
    {CoreSelectionStart, CodeWindow, TextPlace::ExprText},
    {CoreBreakListOp, BreakWindow, TextPlace::ExprText},
    {CoreShowSourcePosition, BacktraceWindow, TextPlace::ExprText},
};
// clang-format on

constexpr std::uint32_t kChoiceCancelled = 0xFFFF;

CoreRoute RouteOf(std::uint16_t code) {
  for (const CoreRoute& route : kCoreRoutes)
    if (route.code == code) return route;
  return {code, CommandWindow, TextPlace::ExprText};
}

std::optional<std::uint32_t> Number(std::string_view text, int base) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

std::string_view NextField(std::string_view& text) {
  const std::size_t end = text.find(' ');
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return field;
}

void PutText(std::string_view text, TextPlace place) {
  if (place == TextPlace::OptionLine)
    SetOptionLine(text);
  else
    SetInputLine(std::string(text).c_str(), false);
}

std::optional<CoreKey> Malformed(std::string_view directive) {
  std::cerr << "melotax-script: cannot read {" << directive << "}\n";
  return std::nullopt;
}

// One KEY=value field of a CORE directive put in place; false when it is
// not one or its value does not read.
bool ApplyField(std::string_view field, CoreKey& key) {
  if (TakeWord(field, "KIND=")) {
    const std::optional<std::uint32_t> kind = Number(field, 10);
    if (kind) key.windowKind = static_cast<std::uint16_t>(*kind);
    return kind.has_value();
  }
  if (TakeWord(field, "POS=")) {
    const std::optional<std::uint32_t> position = Number(field, 10);
    if (position) KeyEvent.scrollPosition = static_cast<std::uint16_t>(*position);
    return position.has_value();
  }
  if (TakeWord(field, "W0=")) {
    const std::optional<std::uint32_t> word = Number(field, 16);
    if (word) GuiRequest.params.w[0] = *word;
    return word.has_value();
  }
  if (TakeWord(field, "CELL=")) {
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos) return false;
    const std::optional<std::uint32_t> column = Number(field.substr(0, comma), 10);
    const std::optional<std::uint32_t> row = Number(field.substr(comma + 1), 10);
    if (!column || !row) return false;
    ClickCell = {static_cast<std::uint16_t>(*column), static_cast<std::uint16_t>(*row)};
    return true;
  }
  return false;
}

std::optional<CoreKey> CoreCommand(std::string_view fields, std::string_view directive) {
  const std::optional<std::uint32_t> code = Number(NextField(fields), 16);
  if (!code || *code > 0xFFFF || !IsCoreCommandCode(static_cast<std::uint16_t>(*code))) return Malformed(directive);
  const CoreRoute route = RouteOf(static_cast<std::uint16_t>(*code));
  CoreKey key{route.code, route.windowKind};
  while (!fields.empty()) {
    if (TakeWord(fields, "TEXT=")) {
      PutText(fields, route.text);
      break;
    }
    if (!ApplyField(NextField(fields), key)) return Malformed(directive);
  }
  return key;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool NamesFile(std::string_view file, std::string_view name) {
  const std::size_t slash = file.find_last_of("/\\");
  return SameName(file, name) || (slash != std::string_view::npos && SameName(file.substr(slash + 1), name));
}

// The module dialog's choice of the file named.
void ChooseModule(std::string name, HeadlessFrontEnd& frontEnd) {
  frontEnd.ScriptAnswer(GuiRequestCode::SelectSourceFile, [name](GuiRequestRecord& request) {
    const std::uint32_t count = request.params.w[0] & 0xFFFF;
    std::uint32_t choice = kChoiceCancelled;
    for (std::uint32_t i = 0; i < count && request.params.sortedIndex != nullptr && choice == kChoiceCancelled; ++i)
      if (NamesFile(GetSourceFileNameByIndex(request.params.sortedIndex[i]), name)) choice = i;
    request.params.w[0] = (request.params.w[0] & 0xFFFF) | choice << 16;
  });
}

}  // namespace

std::optional<CoreKey> RunFrontEndDirective(std::string_view directive, HeadlessFrontEnd& frontEnd) {
  std::string_view rest = directive;
  if (TakeWord(rest, "CORE ")) return CoreCommand(rest, directive);
  if (TakeWord(rest, "FIND ")) {
    frontEnd.ScriptFindText(std::string(rest));
    return std::nullopt;
  }
  if (TakeWord(rest, "MODULE ")) {
    ChooseModule(std::string(rest), frontEnd);
    return std::nullopt;
  }
  return Malformed(directive);
}

}  // namespace melotax
