/*
 * Turns the dialog's fields into one comma-separated argument line and has the command task run it
 * as a breakpoint command. The fields are not checked here: a call result of 0 is the only thing
 * that closes the dialog through OK.
 */
#include "ui/dialogs/break_point_dialog.h"

#include "kernel/task/core_call.h"
#include "resources/resource_ids.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {
constexpr unsigned kHelpContext = 1051;
constexpr std::size_t kCommandChars = 126;
constexpr std::size_t kArgumentChars = 127;
}  // namespace

BreakPointDialog::BreakPointDialog(win::Window& parent) : TDialog(&parent, IDD_BREAKPOINT, kHelpContext) {}

void BreakPointDialog::SetupDialog() {
  LimitItem(IDC_BREAKCOMMAND, kCommandChars);
  LoadCombo(IDC_BREAKADDRESS, BreakAddressHistory);
  SetItemText(IDC_BREAKPASS, "1");
}

void BreakPointDialog::CmOk() {
  // The breakpoint command's arguments: address, pass count[, command].
  std::string text = AddComboHistory(IDC_BREAKADDRESS, BreakAddressHistory);
  text += "," + FieldText(IDC_BREAKPASS);
  // An empty command adds no trailing comma: address 1000 and pass count 1 give "1000,1", and with
  // the command r the line is "1000,1,r".
  if (const std::string command = FieldText(IDC_BREAKCOMMAND, kCommandChars); !command.empty()) text += "," + command;
  if (text.size() > kArgumentChars) text.resize(kArgumentChars);
  if (RunCoreCall(text.c_str(), CoreCallKind::SetBreakPoint) == 0) CloseDialog(IDOK);
}

}  // namespace melotax::ui
