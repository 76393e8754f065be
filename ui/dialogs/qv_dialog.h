#pragma once
// Base of the program's dialogs: each opens centred over the frame, its
// edits and combo boxes take at most 29 characters, Help (9) opens the help
// file at the dialog's own context, and combo boxes load from and store into
// their histories. While a dialog is open the test dump shows its controls.
#include <cstddef>
#include <string>

#include "ui/dialogs/combo_history.h"
#include "ui/framework/dialog.h"

namespace melotax::ui {

inline constexpr int kHelpButton = 9;

class TDialog : public win::Dialog {
 public:
  TDialog(win::Window* parent, UINT templateId, unsigned helpContext)
      : win::Dialog(parent, templateId), helpContext_(helpContext) {}
  // The dialog's own table first (DialogFind), then Help, then the base's;
  // the test dump follows every control's notification.
  bool Find(win::Message& m) final;

 protected:
  virtual bool DialogFind(win::Message&) { return false; }
  // The dialog's own set-up, after centring and the text limits. A set-up
  // that gives a control the focus keeps it; otherwise the first control
  // takes it.
  virtual void SetupDialog() {}
  void SetHelpContext(unsigned context) { helpContext_ = context; }
  void LimitItem(int id, int characters) const;
  // The history's texts into the combo box's list, its selection into the edit.
  void LoadCombo(int id, const ComboHistory& history) const;
  // The combo box's text taken into the history as its newest entry (the
  // history rule), the combo box shown again from it; answers the text.
  std::string AddComboHistory(int id, ComboHistory& history) const;
  // A field's text, cut to `characters` bytes without splitting a character.
  std::string FieldText(int id, std::size_t characters = kFieldTextMax) const;
  // The test dump of the controls, written again after each change.
  void DumpForTests() const;

 private:
  static const win::ResponseTable<TDialog>& Responses();
  bool InitDialog() final;
  void CmHelp();
  unsigned helpContext_;
};

}  // namespace melotax::ui
