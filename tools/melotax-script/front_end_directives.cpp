/*
 * Carries out what a script says a window does between two keys. A CORE directive is looked up in
 * the route table, its fields are written straight into the state shared with the task (KeyEvent,
 * ClickCell, GuiRequest and the text lines), and the code with its window kind goes back to the
 * caller, who must still send it. FIND and MODULE instead leave an answer with the front end for a
 * later dialog. They return nothing, and so does a malformed directive, so an empty result means
 * only that there is no key to send.
 */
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
#include "kernel/task/window_kinds.h"
#include "symbols/bindings/code_window_symbols.h"

namespace melotax {

namespace {

enum class TextPlace { ExprText, OptionLine };

// Which window sends a code and where it puts the code's text.
struct CoreRoute {
  std::uint16_t code;
  std::uint16_t windowKind;
  TextPlace text;
};

// clang-format off
constexpr CoreRoute kCoreRoutes[] = {
    {CoreClick, kCodeKind, TextPlace::ExprText},
    {CoreDoubleClick, kCodeKind, TextPlace::ExprText},
    {CoreEvaluate, kCodeKind, TextPlace::ExprText},
    {CoreAddWatch, kCodeKind, TextPlace::OptionLine},
    {CoreEchoText, kInspectKind, TextPlace::OptionLine},
    {CoreSourceView, kCodeKind, TextPlace::ExprText},
    {CoreDisassemblyView, kCodeKind, TextPlace::ExprText},
    {CorePickSourceFile, kCodeKind, TextPlace::ExprText},
    {CoreSelectionEnd, kCodeKind, TextPlace::ExprText},
    {CoreSelectionStart, kCodeKind, TextPlace::ExprText},
    {CoreBreakListOp, kBreakKind, TextPlace::ExprText},
    {CoreShowSourcePosition, kBacktraceKind, TextPlace::ExprText},
};
// clang-format on

constexpr std::uint32_t kChoiceCancelled = 0xFFFF;

// A code without a table entry comes from the command window and puts its text in ExprText.
CoreRoute RouteOf(std::uint16_t code) {
  for (const CoreRoute& route : kCoreRoutes)
    if (route.code == code) return route;
  return {code, kCommandKind, TextPlace::ExprText};
}

// The whole text must be digits of the base: empty text, a sign, a trailing character or a value
// over 32 bits gives none. In base 16 "0x10" fails too, since reading stops at the x.
std::optional<std::uint32_t> Number(std::string_view text, int base) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// On a mismatch the text is left as it was, so callers can try one word after another.
bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

// Cuts "8010 CELL=2,5" into "8010" and leaves "CELL=2,5". Just one space is taken, so a doubled
// space yields an empty field, which ApplyField refuses.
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
    // This word is read as hexadecimal, unlike the other fields: W0=10 stores 16, POS=10 stores
    // 10.
    const std::optional<std::uint32_t> word = Number(field, 16);
    if (word) GuiRequest.params.w[0] = *word;
    return word.has_value();
  }
  if (TakeWord(field, "CELL=")) {
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos) return false;
    const std::optional<std::uint32_t> column = Number(field.substr(0, comma), 10);
    const std::optional<std::uint32_t> row = Number(field.substr(comma + 1), 10);
    // Both numbers must read before ClickCell is touched, so half a cell changes nothing.
    if (!column || !row) return false;
    ClickCell = {static_cast<std::uint16_t>(*column), static_cast<std::uint16_t>(*row)};
    return true;
  }
  return false;
}

std::optional<CoreKey> CoreCommand(std::string_view fields, std::string_view directive) {
  const std::optional<std::uint32_t> code = Number(NextField(fields), 16);
  // The range is checked before the narrowing; otherwise 18010 would be cut to 8010 and pass as a
  // click.
  if (!code || *code > 0xFFFF || !IsCoreCommandCode(static_cast<std::uint16_t>(*code))) return Malformed(directive);
  const CoreRoute route = RouteOf(static_cast<std::uint16_t>(*code));
  // The route's kind is only the default and KIND= may replace it, but the place of the text still
  // follows the code.
  CoreKey key{route.code, route.windowKind};
  while (!fields.empty()) {
    // Tested on all that remains, before it is split at a space, so the text may hold spaces. It
    // must therefore come last: in "TEXT=a KIND=5" the KIND is part of the text.
    if (TakeWord(fields, "TEXT=")) {
      PutText(fields, route.text);
      break;
    }
    if (!ApplyField(NextField(fields), key)) return Malformed(directive);
  }
  return key;
}

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts keep bytes above 127 from reaching toupper as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// "main.c" names "src\MAIN.C", but "ain.c" does not: the last path part must match as a whole.
bool NamesFile(std::string_view file, std::string_view name) {
  const std::size_t slash = file.find_last_of("/\\");
  return SameName(file, name) || (slash != std::string_view::npos && SameName(file.substr(slash + 1), name));
}

// The module dialog's choice of the file named.
void ChooseModule(std::string name, HeadlessFrontEnd& frontEnd) {
  // The answer runs when the dialog is requested, after this function has returned, so it holds
  // its own copy of the name.
  frontEnd.ScriptAnswer(GuiRequestCode::SelectSourceFile, [name](GuiRequestRecord& request) {
    // The low half of the word brings the number of files in the list, and the high half takes the
    // choice back.
    const std::uint32_t count = request.params.w[0] & 0xFFFF;
    std::uint32_t choice = kChoiceCancelled;
    for (std::uint32_t i = 0; i < count && request.params.sortedIndex != nullptr && choice == kChoiceCancelled; ++i)
      if (NamesFile(GetSourceFileNameByIndex(request.params.sortedIndex[i]), name)) choice = i;
    // With three files and the second one chosen the word becomes 0x00010003; cancelled, it is
    // 0xFFFF0003. The first match wins, as the loop ends once choice is set.
    request.params.w[0] = (request.params.w[0] & 0xFFFF) | choice << 16;
  });
}

}  // namespace

std::optional<CoreKey> RunFrontEndDirective(std::string_view directive, HeadlessFrontEnd& frontEnd) {
  // The words are taken off a copy, so that the error message can show the whole directive.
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
