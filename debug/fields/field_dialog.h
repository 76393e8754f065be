// The data side of the field dialog: its controls filled from a field
// table's variables, read back into them on OK, clicks on check boxes and
// callback controls, and the enable chains. The window front end supplies
// the controls (FieldWindow) and runs the modal dialog (FieldDialogFrontEnd).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "debug/fields/field_table.h"

namespace melotax {

// The controls of one open field dialog, by control id.
class FieldWindow {
 public:
  virtual void SetText(std::uint16_t control, const std::string& text) = 0;
  // At most `limit` characters of the control's text.
  virtual std::string GetText(std::uint16_t control, std::size_t limit) = 0;
  virtual bool IsChecked(std::uint16_t control) = 0;
  virtual void SetChecked(std::uint16_t control, bool checked) = 0;
  virtual void Enable(std::uint16_t control, bool enabled) = 0;
  virtual void AddComboItem(std::uint16_t control, const std::string& text) = 0;
  // The selected item's index, -1 for none.
  virtual int ComboSelection(std::uint16_t control) = 0;
  virtual void SelectComboItem(std::uint16_t control, int index) = 0;
  virtual void SetSmallFont(std::uint16_t control) = 0;

 protected:
  ~FieldWindow() = default;
};

// Notification codes the dialog passes on: a click or edit change (0), a
// selection change (1), a double click or focus loss (3).
inline constexpr int kFieldNotifyClick = 0;
inline constexpr int kFieldNotifySelect = 1;
inline constexpr int kFieldNotifyOther = 3;

// Longest text read back from a value control.
inline constexpr std::size_t kFieldTextLimit = 32;

class FieldDialog {
 public:
  FieldDialog(FieldWindow& window, FieldTable table) : window_(window), table_(table) {}

  // Fills every control from its variable; combo items are added on the
  // first fill only.
  void ShowFields(bool first);
  // Reads every control back into its variable (callbacks with the OK
  // control id only when `button` is that id). 1 on success; 0 keeps the
  // dialog open, with the message of a parse error in the status bar.
  int ReadFields(std::uint16_t button);
  // A notification from a control other than OK, Cancel and Help.
  void ControlNotified(std::uint16_t control, int notification);
  // Enables or disables the controls after field `index` by its check state.
  void UpdateFieldEnables(std::size_t index);

 private:
  void ShowField(std::size_t index, bool first);
  bool ReadField(std::size_t& index, std::uint16_t button, bool& stayOpen);
  int ComboIndex(std::size_t index) const;
  bool IsSelected(std::size_t index);

  FieldWindow& window_;
  FieldTable table_;
};

// The value text of a value field as its control shows it (label first).
std::string FieldValueText(const FieldDescriptor& field);

// What RunFieldDialog shows: the modal dialog of the window front end over
// the active code window; returns 1 for OK and 0 for Cancel. Without a front
// end no dialog can be shown and the edit counts as cancelled.
using FieldDialogRunner = std::function<int(std::uint16_t dialogId, std::uint16_t helpContext, FieldTable table)>;
extern FieldDialogRunner FieldDialogFrontEnd;

// Clears the command error flag and the link error text, then runs the dialog.
int RunFieldDialog(std::uint16_t dialogId, std::uint16_t helpContext, FieldTable table);

}  // namespace melotax
