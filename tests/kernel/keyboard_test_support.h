// Shared pieces of the keyboard, line editor, scroll-back and settings-file
// tests: a scratch working directory, keys with modifiers, and a command
// task that does nothing but edit lines.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/input/history_ring.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/input/line_editor.h"
#include "kernel/services/string_table.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/headless_front_end.h"
#include "tests/support/scratch_directory.h"

namespace melotax {

using test::ScratchDirectory;

struct TestKey {
  std::uint16_t character = 0;
  std::uint16_t keyCode = 0;
  std::uint16_t modifiers = 0;
};

inline std::vector<TestKey> Typed(const std::string& text) {
  std::vector<TestKey> keys;
  for (const char ch : text) keys.push_back({static_cast<std::uint8_t>(ch == '\n' ? '\r' : ch), 0, 0});
  return keys;
}
inline TestKey Code(std::uint16_t keyCode, std::uint16_t modifiers = 0) { return {0, keyCode, modifiers}; }
inline TestKey CtrlChar(char letter) { return {static_cast<std::uint16_t>(letter - '@'), 0, ModCtrl}; }

// A command task whose only job is to edit lines: each finished line is
// kept in lines(). The history starts empty.
class EditorHarness {
 public:
  explicit EditorHarness(int maximum = kEditLineMax) {
    front_.Install();
    savedHooks_ = KeyHooks;
    KeyEvent = {};
    GuiRequest = {};
    KeyState = {};
    JapaneseText = 1;
    ClearHistory();
    CreateCmdTask([this, maximum] {
      for (;;) {
        LineEditActive = 1;
        KeyActionDepth = 0;
        char buffer[1024];
        EditLine(buffer, maximum);
        lines_.emplace_back(buffer);
      }
    });
    StepCmdTask(front_, false);
  }
  ~EditorHarness() {
    DestroyCmdTask();
    KeyHooks = savedHooks_;
    LineEditActive = 0;
    KeyEvent = {};
    GuiRequest = {};
  }
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  void Press(const TestKey& key) {
    SendKeyEvent(key.character, key.keyCode, key.modifiers, 10);
    StepCmdTask(front_, false);
  }
  void Press(const std::vector<TestKey>& keys) {
    for (const TestKey& key : keys) Press(key);
  }
  void Type(const std::string& text) { Press(Typed(text)); }

  const std::vector<std::string>& lines() const { return lines_; }
  std::string LastLine() const { return lines_.empty() ? std::string("<none>") : lines_.back(); }
  HeadlessFrontEnd& frontEnd() { return front_; }

 private:
  HeadlessFrontEnd front_;
  KeyActionHooks savedHooks_;
  std::vector<std::string> lines_;
};

}  // namespace melotax
