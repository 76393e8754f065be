/*
 * Has the command task parse the typed frame number, and writes the caller's variable only after
 * the call succeeds.
 */
#include "ui/dialogs/hist_fadr_dialog.h"

#include <string>

#include "kernel/task/core_call.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"

namespace melotax::ui {

namespace {
constexpr unsigned kHelpContext = 1070;
}  // namespace

HistFadrDialog::HistFadrDialog(win::Window& parent, std::int32_t& frame)
    : TDialog(&parent, IDD_HISTFRAME, kHelpContext), frame_(frame) {}

// The task's reader expects two values, so a 0 stands in for the first: typing 25 sends "0,25",
// and the number comes back in request word 1.
void HistFadrDialog::CmOk() {
  const std::string text = FieldText(IDC_HISTFRAME);
  if (text.empty()) return;
  // The number is read in radix 10 as the second value.
  if (RunCoreCall(("0," + text).c_str(), CoreCallKind::ReadAddressAndCount) != 0) return;
  frame_ = static_cast<std::int32_t>(Core().RequestWord(1));
  CloseDialog(IDOK);
}

}  // namespace melotax::ui
