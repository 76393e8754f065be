#include "key_script.h"

#include <string_view>

#include "kernel/handoff.h"

namespace melotax {

namespace {

struct NamedKey {
  std::string_view name;
  ScriptKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"ESC", {27, 0}},         {"ENTER", {13, 0}},       {"BS", {8, 0}},           {"TAB", {9, 0}},
    {"CTRL-C", {3, 0}},       {"CTRL-S", {0x13, 0}},    {"END-TASK", {0, KeyEndTask}},
    {"F1", {0, KeyF1}},       {"F2", {0, KeyF1 + 1}},   {"F3", {0, KeyF1 + 2}},   {"F4", {0, KeyF1 + 3}},
    {"F5", {0, KeyF5}},       {"F6", {0, KeyF1 + 5}},   {"F7", {0, KeyF7}},       {"F8", {0, KeyF8}},
    {"F9", {0, KeyF9}},       {"F10", {0, KeyF10}},
};

}  // namespace

std::vector<ScriptKey> ParseKeyScript(const std::string& text) {
  std::vector<ScriptKey> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r') continue;
    if (ch == '\n') {
      keys.push_back({13, 0});
      continue;
    }
    if (ch == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string::npos) {
        const std::string_view name(text.data() + i + 1, close - i - 1);
        bool named = false;
        for (const NamedKey& k : kNamedKeys)
          if (k.name == name) {
            keys.push_back(k.key);
            named = true;
            break;
          }
        if (named) {
          i = close;
          continue;
        }
      }
    }
    keys.push_back({static_cast<std::uint8_t>(ch), 0});
  }
  return keys;
}

}  // namespace melotax
