/*
 * Asks for a search string and direction on behalf of a text window. The direction travels in the
 * window's SearchFlags, the string in the caller's variable, and both are filled in only on the OK
 * path.
 */
#include "ui/dialogs/find_dialog.h"

#include "ui/dialogs/qv_dialog.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 107;
constexpr unsigned kHelpContext = 1076;
constexpr int kStringCombo = 100, kTowardTop = 102, kTowardEnd = 103;
constexpr std::uint16_t kTowardEndFlag = 1, kOnlyTowardEnd = 0x8000;

class FindDialog final : public TDialog {
 public:
  FindDialog(TQVWindow& window, std::string& text)
      : TDialog(&window, kTemplate, kHelpContext), window_(window), text_(text) {}

 private:
  static const win::ResponseTable<FindDialog>& Responses() {
    static const auto table = win::ResponseTable<FindDialog>()
                                  .OnCommand(kTowardTop, &FindDialog::CmTowardTop)
                                  .OnCommand(kTowardEnd, &FindDialog::CmTowardEnd);
    return table;
  }
  bool DialogFind(win::Message& m) override { return Responses().Dispatch(*this, m); }

  void SetupDialog() override {
    EnableItem(kTowardTop, !(window_.SearchFlags & kOnlyTowardEnd));
    EnableItem(kTowardEnd, true);
    Choose((window_.SearchFlags & kTowardEndFlag) != 0);
    // Cleared once the flags have set up the buttons, so the restriction holds for one opening and
    // Cancel leaves 0. Flags of 0x8001 open with the upward button disabled and the downward one
    // checked.
    window_.SearchFlags = 0;
    LoadCombo(kStringCombo, FindHistory);
  }

  // Sets both buttons together so that exactly one is checked.
  void Choose(bool towardEnd) const {
    CheckItem(kTowardEnd, towardEnd);
    CheckItem(kTowardTop, !towardEnd);
  }
  void CmTowardTop() { Choose(false); }
  void CmTowardEnd() { Choose(true); }

  void CmOk() override {
    text_ = AddComboHistory(kStringCombo, FindHistory);
    // An empty string ends as Cancel, so that a true result from RunFindDialog guarantees text to
    // search for.
    if (text_.empty()) {
      CloseDialog(IDCANCEL);
      return;
    }
    window_.SearchFlags = IsItemChecked(kTowardEnd) ? kTowardEndFlag : 0;
    CloseDialog(IDOK);
  }

  TQVWindow& window_;
  std::string& text_;
};

}  // namespace

bool RunFindDialog(TQVWindow& window, std::string& text) { return FindDialog(window, text).Execute() == IDOK; }

}  // namespace melotax::ui
