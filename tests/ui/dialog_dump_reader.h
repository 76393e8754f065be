#pragma once
// Reading what the program's test dump says of the open dialog
// ("<dump>.dialog"), its texts turned from CP932 into UTF-8.
#include <string>
#include <vector>

namespace melotax::uitest {

struct DialogDump {
  struct Entry {
    bool selected = false;
    std::string text;
  };
  struct Control {
    int id = 0;
    std::string kind;  // the window class: Button, Edit, ComboBox, ListBox, Static, ScrollBar
    bool enabled = false, checked = false, focused = false;
    std::string text;  // a scroll bar's position
    std::vector<Entry> entries;
  };
  bool open = false;
  std::string caption;
  std::vector<Control> controls;

  const Control* ControlOf(int id) const;
  // The control's text, empty when there is no such control.
  std::string TextOf(int id) const;
  bool Checked(int id) const;
  bool Enabled(int id) const;
};
DialogDump ParseDialogDump(const std::string& cp932);

// UTF-8 of a CP932 text.
std::string Utf8FromCp932(const std::string& cp932);

}  // namespace melotax::uitest
