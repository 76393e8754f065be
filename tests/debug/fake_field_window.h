// The controls of a field dialog as plain values, for tests of what the
// dialog's data side puts into them and reads back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debug/fields/field_dialog.h"

namespace melotax {

struct FieldControl {
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool smallFont = false;
  std::vector<std::string> items;
  int selection = -1;
};

class FakeFieldWindow : public FieldWindow {
 public:
  void SetText(std::uint16_t id, const std::string& text) override { controls[id].text = text; }
  std::string GetText(std::uint16_t id, std::size_t limit) override { return controls[id].text.substr(0, limit); }
  bool IsChecked(std::uint16_t id) override { return controls[id].checked; }
  void SetChecked(std::uint16_t id, bool checked) override { controls[id].checked = checked; }
  void Enable(std::uint16_t id, bool enabled) override { controls[id].enabled = enabled; }
  void AddComboItem(std::uint16_t id, const std::string& text) override { controls[id].items.push_back(text); }
  int ComboSelection(std::uint16_t id) override { return controls[id].selection; }
  void SelectComboItem(std::uint16_t id, int index) override { controls[id].selection = index; }
  void SetSmallFont(std::uint16_t id) override { controls[id].smallFont = true; }

  std::map<std::uint16_t, FieldControl> controls;
};

// A user at the modal field dialog: sees it filled, types the texts given
// into their controls and presses OK, then Cancel when OK keeps it open.
class ScriptedFieldDialog {
 public:
  ScriptedFieldDialog() {
    FieldDialogFrontEnd = [this](std::uint16_t id, std::uint16_t help, FieldTable table) {
      ++runs;
      dialogId = id;
      helpContext = help;
      window = FakeFieldWindow();
      FieldDialog dialog(window, table);
      dialog.ShowFields(true);
      filled = window;
      for (const auto& [control, text] : typed) window.controls[control].text = text;
      return dialog.ReadFields(kFieldOnEmptyOrOk);
    };
  }
  ~ScriptedFieldDialog() {
    FieldDialogFrontEnd = [](std::uint16_t, std::uint16_t, FieldTable) { return 0; };
  }
  ScriptedFieldDialog(const ScriptedFieldDialog&) = delete;
  ScriptedFieldDialog& operator=(const ScriptedFieldDialog&) = delete;

  std::map<std::uint16_t, std::string> typed;
  FakeFieldWindow filled;  // the controls as the dialog opened
  FakeFieldWindow window;  // and as OK left them
  int runs = 0;
  std::uint16_t dialogId = 0;
  std::uint16_t helpContext = 0;
};

}  // namespace melotax
