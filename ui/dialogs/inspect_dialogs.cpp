#include "ui/dialogs/inspect_dialogs.h"

#include "resources/resource_ids.h"
#include "ui/framework/strings.h"
#include "ui/windows/inspect_window.h"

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
}  // namespace

InsRngDialog::InsRngDialog(TInsWindow& window)
    : HistoryDialog(&window, IDD_INSPECTRANGE, kRangeHelp), window_(window) {}

bool InsRngDialog::InitDialog() {
  HistoryDialog::InitDialog();
  LimitText(IDC_INSPECTTEXT);
  LoadCombo(IDC_INSPECTTEXT, RangeHistory);
  return true;
}

void InsRngDialog::CmOk() {
  if (window_.SetRange(AddComboHistory(IDC_INSPECTTEXT, RangeHistory))) CloseDialog(IDOK);
}

InsChgDialog::InsChgDialog(TInsWindow& window)
    : HistoryDialog(&window, IDD_INSPECTCHANGE, kChangeHelp), window_(window) {}

bool InsChgDialog::InitDialog() {
  HistoryDialog::InitDialog();
  LimitText(IDC_INSPECTTEXT);
  LoadCombo(IDC_INSPECTTEXT, ChangeHistory);
  return true;
}

void InsChgDialog::CmOk() {
  if (window_.ChangeValue(AddComboHistory(IDC_INSPECTTEXT, ChangeHistory))) CloseDialog(IDOK);
}

InsWatchString::InsWatchString(win::Window& parent, bool inspect, std::string& result)
    : HistoryDialog(&parent, IDD_INSPECTORWATCH, inspect ? kInspectHelp : kWatchHelp),
      inspect_(inspect),
      result_(result) {
  result_.clear();
}

bool InsWatchString::InitDialog() {
  HistoryDialog::InitDialog();
  LimitText(IDC_EXPRESSION);
  LoadCombo(IDC_EXPRESSION, ExpressionHistory);
  SetCaption(win::LoadResourceString(inspect_ ? kInspectCaption : kWatchCaption));
  SetItemText(IDC_EXPRESSIONLABEL, win::LoadResourceString(inspect_ ? kInspectLabel : kWatchLabel));
  return true;
}

void InsWatchString::CmOk() {
  result_ = AddComboHistory(IDC_EXPRESSION, ExpressionHistory);
  CloseDialog(IDOK);
}

void InsWatchString::CmCancel() {
  result_.clear();
  CloseDialog(IDCANCEL);
}

}  // namespace melotax::ui
