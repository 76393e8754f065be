/*
 * Three small dialogs over the TDialog base: each loads its combo box from a shared history at
 * set-up and, on OK, offers the typed text to that history first. The range and change dialogs
 * then pass the text to the inspect window and stay open when it answers false. The expression
 * dialog has no such check and hands its text back through a string the caller owns.
 */
#include "ui/dialogs/inspect_dialogs.h"

#include "resources/resource_ids.h"
#include "ui/framework/strings.h"
#include "ui/windows/inspect_window.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {

constexpr unsigned kRangeHelp = 1031;
constexpr unsigned kChangeHelp = 1024;
constexpr unsigned kInspectHelp = 1003;
constexpr unsigned kWatchHelp = 1006;
constexpr UINT kInspectCaption = 1008;
constexpr UINT kWatchCaption = 1009;
constexpr UINT kInspectLabel = 1010;
constexpr UINT kWatchLabel = 1011;

class InsWatchString final : public TDialog {
 public:
  InsWatchString(win::Window& parent, bool inspect, std::string& result)
      : TDialog(&parent, IDD_INSPECTORWATCH, inspect ? kInspectHelp : kWatchHelp), inspect_(inspect), result_(result) {
    // The answer starts empty, so only CmOk can give it text.
    result_.clear();
  }

 private:
  void SetupDialog() override {
    LoadCombo(IDC_EXPRESSION, ExpressionHistory);
    SetCaption(win::LoadResourceString(inspect_ ? kInspectCaption : kWatchCaption));
    SetItemText(IDC_EXPRESSIONLABEL, win::LoadResourceString(inspect_ ? kInspectLabel : kWatchLabel));
  }
  void CmOk() override {
    result_ = AddComboHistory(IDC_EXPRESSION, ExpressionHistory);
    CloseDialog(IDOK);
  }
  void CmCancel() override {
    result_.clear();
    CloseDialog(IDCANCEL);
  }

  bool inspect_;
  // The caller's string; it must outlive the dialog.
  std::string& result_;
};

}  // namespace

InsRngDialog::InsRngDialog(TInsWindow& window) : TDialog(&window, IDD_INSPECTRANGE, kRangeHelp), window_(window) {}

void InsRngDialog::SetupDialog() { LoadCombo(IDC_INSPECTTEXT, RangeHistory); }

void InsRngDialog::CmOk() {
  // The history takes the text before the window judges it, so a refused range does not close the
  // dialog and can be corrected.
  if (window_.SetRange(AddComboHistory(IDC_INSPECTTEXT, RangeHistory))) CloseDialog(IDOK);
}

InsChgDialog::InsChgDialog(TInsWindow& window) : TDialog(&window, IDD_INSPECTCHANGE, kChangeHelp), window_(window) {}

void InsChgDialog::SetupDialog() { LoadCombo(IDC_INSPECTTEXT, ChangeHistory); }

void InsChgDialog::CmOk() {
  if (window_.ChangeValue(AddComboHistory(IDC_INSPECTTEXT, ChangeHistory))) CloseDialog(IDOK);
}

std::string AskInspectOrWatchExpression(win::Window& parent, bool inspect) {
  std::string expression;
  InsWatchString(parent, inspect, expression).Execute();
  return expression;
}

}  // namespace melotax::ui
