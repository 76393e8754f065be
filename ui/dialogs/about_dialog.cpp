/*
 * Fills the about box's text items from the program's version information as the dialog is set up.
 * Each item is set only when its lookup succeeds, so one that fails keeps whatever text the dialog
 * template gives it.
 */
#include "ui/dialogs/about_dialog.h"

#include "ui/app/version_info.h"
#include "ui/dialogs/qv_dialog.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 100;
constexpr int kProductName = 100, kVersion = 101, kLegalNotice = 102;

class TAboutDlg final : public TDialog {
 public:
  explicit TAboutDlg(win::Window& parent) : TDialog(&parent, kTemplate, 0) {}

 private:
  void SetupDialog() override {
    const QVVer version;
    std::string text;
    if (version.GetProductName(text)) SetItemText(kProductName, text);
    if (version.GetFileVersion(text)) SetItemText(kVersion, text);
    if (version.GetLegalCopyright(text)) SetItemText(kLegalNotice, text);
  }
};

}  // namespace

void RunAboutDialog(win::Window& parent) { TAboutDlg(parent).Execute(); }

}  // namespace melotax::ui
