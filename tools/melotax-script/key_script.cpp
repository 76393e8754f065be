/*
 * Turns the script into a flat list of keys and window directives in one pass over its bytes. At a
 * brace ParseKeyScript tries the window directives, then the key names; what neither knows is
 * typed as it stands, so parsing cannot fail. A directive is recognised by its first word alone,
 * and its text is handed on unread.
 */
#include "tools/melotax-script/key_script.h"

#include <optional>
#include <string_view>

#include "kernel/input/key_maps.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

// A named key fills one of the two and leaves the other 0.
struct KeyCodes {
  std::uint16_t character;
  std::uint16_t keyCode;
};

struct NamedKey {
  std::string_view name;
  KeyCodes key;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"ESC", {27, 0}},        {"ENTER", {13, 0}},        {"BS", {8, 0}},          {"TAB", {9, 0}},
    {"END-TASK", {0, KeyEndTask}},
    {"F1", {0, KeyF1}},      {"F2", {0, KeyF1 + 1}},    {"F3", {0, KeyF1 + 2}},  {"F4", {0, KeyF1 + 3}},
    {"F5", {0, KeyF5}},      {"F6", {0, KeyF1 + 5}},    {"F7", {0, KeyF7}},      {"F8", {0, KeyF8}},
    {"F9", {0, KeyF9}},      {"F10", {0, KeyF10}},
    {"PGDN", {0, KeyPageDown}}, {"PGUP", {0, KeyPageUp}}, {"INS", {0, KeyInsert}}, {"DEL", {0, KeyDelete}},
    {"UP", {0, KeyUp}},      {"LEFT", {0, KeyLeft}},    {"RIGHT", {0, KeyRight}}, {"DOWN", {0, KeyDown}},
    {"HOME", {0, KeyHome}},  {"END", {0, KeyEnd}},
};
// clang-format on

// What the windows do between keys: list windows (SHOW, OPEN), core command
// codes (CORE), dialog answers (FIND, MODULE).
bool IsWindowDirective(std::string_view name) {
  // The space belongs to each word: {SHOW} alone is typed as text.
  for (std::string_view word : {"SHOW ", "OPEN ", "CORE ", "FIND ", "MODULE "})
    if (name.starts_with(word)) return true;
  return false;
}

bool TakePrefix(std::string_view& name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  return true;
}

std::optional<ScriptKey> KeyByName(std::string_view name) {
  std::uint16_t modifiers = 0;
  // The order is fixed: in {CTRL-SHIFT-F3} the name left after CTRL- is "SHIFT-F3", which is
  // unknown, so the brace is typed out.
  if (TakePrefix(name, "SHIFT-")) modifiers |= ModShift;
  if (TakePrefix(name, "CTRL-")) modifiers |= ModCtrl;
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return ScriptKey{k.key.character, k.key.keyCode, modifiers, {}};
  if (name.size() == 1 && (modifiers & ModCtrl)) {
    const char ch = name[0];
    // Ctrl with a letter gives its control character: 'C' (67) less '@' (64) is 3. A digit keeps
    // its own character and differs only by the modifier.
    if (ch >= 'A' && ch <= 'Z') return ScriptKey{static_cast<std::uint16_t>(ch - '@'), 0, modifiers, {}};
    if (ch >= '0' && ch <= '9') return ScriptKey{static_cast<std::uint16_t>(ch), 0, modifiers, {}};
  }
  return std::nullopt;
}

}  // namespace

bool StopsABusyCommand(const ScriptKey& key) {
  constexpr std::uint16_t kEsc = 27;
  constexpr std::uint16_t kCtrlC = 3;
  // Modifiers do not count, so {SHIFT-ESC} stops a command too, as does a raw byte 27 or 3.
  return key.keyCode == 0 && (key.character == kEsc || key.character == kCtrlC);
}

std::vector<ScriptKey> ParseKeyScript(const std::string& text) {
  std::vector<ScriptKey> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // Dropped so that a CR LF line end gives one Enter.
    if (ch == '\r') continue;
    if (ch == '\n') {
      keys.push_back({13, 0, 0, {}});
      continue;
    }
    if (ch == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string::npos) {
        const std::string_view name(text.data() + i + 1, close - i - 1);
        if (IsWindowDirective(name)) {
          keys.push_back({0, 0, 0, std::string(name)});
          // The loop's own step then moves past the closing brace.
          i = close;
          continue;
        }
        if (const auto key = KeyByName(name)) {
          keys.push_back(*key);
          i = close;
          continue;
        }
      }
    }
    // Without the cast a byte such as 0x83 could be sign-extended to 0xFF83. For an unknown brace
    // only the '{' is taken here, and the rest is read on as ordinary input.
    keys.push_back({static_cast<std::uint8_t>(ch), 0, 0, {}});
  }
  return keys;
}

}  // namespace melotax
