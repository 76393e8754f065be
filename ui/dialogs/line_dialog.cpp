/*
 * Asks for a line number or an address and sends the typed text to the command core as a code view
 * jump. Whether the view shows source is read once, as the dialog is built, and picks the label,
 * the caption and the help context.
 */
#include "ui/dialogs/line_dialog.h"

#include "kernel/task/core_call.h"
#include "ui/console/command_core.h"
#include "ui/dialogs/qv_dialog.h"
#include "ui/framework/strings.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 114;
constexpr int kLabel = 100, kLineEdit = 101;
constexpr UINT kLineLabel = 1012, kAddressLabel = 1013, kLineCaption = 1014, kAddressCaption = 1015;
constexpr unsigned kLineHelp = 1063, kAddressHelp = 1000;

class CodeLineDialog final : public TDialog {
 public:
  CodeLineDialog(win::Window& parent, bool source)
      : TDialog(&parent, kTemplate, source ? kLineHelp : kAddressHelp), source_(source) {}

 private:
  void SetupDialog() override {
    SetItemText(kLabel, win::LoadResourceString(source_ ? kLineLabel : kAddressLabel));
    SetCaption(win::LoadResourceString(source_ ? kLineCaption : kAddressCaption));
  }

  void CmOk() override {
    const std::string text = ItemText(kLineEdit).substr(0, kFieldTextMax);
    // Nothing typed: the dialog waits for a line.
    if (text.empty()) return;
    // Only an answer of 0 closes the dialog; after any other the text stays for correcting.
    if (RunCoreCall(text.c_str(), CoreCallKind::JumpCodeView) == 0) CloseDialog(IDOK);
  }

  bool source_;
};

}  // namespace

bool RunCodeLineDialog(win::Window& codeWindow) {
  return CodeLineDialog(codeWindow, Core().CodeViewShowsSource()).Execute() == IDOK;
}

}  // namespace melotax::ui
