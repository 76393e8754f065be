#pragma once
// Base of the program's small entry dialogs: centred over the frame, each
// combo box loaded from a history that outlives the dialog, fields limited to
// 29 characters unless a dialog says otherwise, and Help at the dialog's own
// context.
#include <cstddef>
#include <string>

#include "ui/dialogs/qv_dialog.h"
#include "ui/framework/dialog.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

inline constexpr std::size_t kFieldChars = 29;

class HistoryDialog : public win::Dialog {
 public:
  HistoryDialog(win::Window* parent, UINT templateId, unsigned helpContext)
      : Dialog(parent, templateId), helpContext_(helpContext) {}
  bool Find(win::Message& m) override;

 protected:
  // Centres the dialog; the derived dialogs fill their fields after it.
  bool InitDialog() override;
  // The combo box's list from the history, its text the history's current one.
  void LoadCombo(int id, const ComboHistory& history) const;
  // The combo box's text becomes the newest entry of the history and of the
  // list, and stays the box's text; returns it.
  std::string AddComboHistory(int id, ComboHistory& history) const;
  void LimitText(int id, std::size_t chars = kFieldChars) const;
  // A field's text, cut to its limit.
  std::string FieldText(int id, std::size_t chars = kFieldChars) const;
  void SetHelpContext(unsigned context) { helpContext_ = context; }

 private:
  unsigned helpContext_;
};

}  // namespace melotax::ui
