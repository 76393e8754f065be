/*
 * Connects the field editor to a real dialog. TOptDialog owns a FieldDialog and is at the same
 * time the FieldWindow through which that object reads and changes the controls. Setup has it show
 * the fields, control notifications are passed on to it, and OK closes the dialog only if it
 * accepts what it reads. InstallFieldDialog must run before the front end hook can open such
 * dialogs.
 */
#include "ui/dialogs/field_dialog_window.h"

#include "debug/fields/field_dialog.h"
#include "ui/console/text_screen_window.h"
#include "ui/dialogs/qv_dialog.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/gdi.h"
#include "ui/framework/text_codec.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {

// The field dialogs' own OK and Cancel.
constexpr int kFieldOk = 10, kFieldCancel = 11;
constexpr int kSmallFontHeight = 8;
constexpr char kSmallFontFace[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ ゴシック"

class TOptDialog final : public TDialog, public FieldWindow {
 public:
  // fields_ is given this object before smallFont_ is constructed, following the member order, so
  // FieldDialog's constructor must not call SetSmallFont.
  TOptDialog(win::Window& parent, std::uint16_t dialogId, std::uint16_t helpContext, FieldTable table)
      : TDialog(&parent, dialogId, helpContext), fields_(*this, table) {}

  // FieldWindow
  void SetText(std::uint16_t control, const std::string& text) override { SetItemText(control, text); }
  std::string GetText(std::uint16_t control, std::size_t limit) override { return ItemText(control).substr(0, limit); }
  bool IsChecked(std::uint16_t control) override { return IsItemChecked(control); }
  void SetChecked(std::uint16_t control, bool checked) override { CheckItem(control, checked); }
  void Enable(std::uint16_t control, bool enabled) override { EnableItem(control, enabled); }
  void AddComboItem(std::uint16_t control, const std::string& text) override {
    SendMessageW(Item(control), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(text).c_str()));
  }
  int ComboSelection(std::uint16_t control) override {
    const LRESULT selected = SendMessageW(Item(control), CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? -1 : static_cast<int>(selected);
  }
  // An index of -1, the value ComboSelection gives for no selection, clears the selection.
  void SelectComboItem(std::uint16_t control, int index) override {
    SendMessageW(Item(control), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // The font is made on first use and shared by the controls that ask for it. WM_SETFONT does not
  // pass ownership, so it is a member and lives as long as the dialog object.
  void SetSmallFont(std::uint16_t control) override {
    if (!smallFont_.Get()) {
      LOGFONTW description{};
      description.lfHeight = kSmallFontHeight;
      description.lfCharSet = SHIFTJIS_CHARSET;
      const std::wstring face = win::Widen(kSmallFontFace);
      // Copies at most LF_FACESIZE - 1 characters into the zeroed structure, which keeps the name
      // terminated.
      face.copy(description.lfFaceName, LF_FACESIZE - 1);
      smallFont_ = win::Font(description);
    }
    SendMessageW(Item(control), WM_SETFONT, reinterpret_cast<WPARAM>(smallFont_.Get()), TRUE);
  }

 private:
  // Consumes each WM_COMMAND except the help button's, which is left to the base class. The
  // standard OK number is therefore no OK here: it goes to the fields like any other control.
  // IDCANCEL is still honoured beside the dialog's own Cancel, as Windows sends it for the Escape
  // key.
  bool DialogFind(win::Message& m) override {
    if (m.id != WM_COMMAND) return false;
    const int control = LOWORD(m.wParam);
    if (control == kHelpButton) return false;
    if (control == kFieldOk) {
      // A false result leaves the dialog open with the entries as they are.
      if (fields_.ReadFields(kFieldOk)) CloseDialog(1);
    } else if (control == kFieldCancel || control == IDCANCEL) {
      CloseDialog(0);
    } else {
      fields_.ControlNotified(static_cast<std::uint16_t>(control), HIWORD(m.wParam));
    }
    return true;
  }

  void SetupDialog() override { fields_.ShowFields(true); }

  FieldDialog fields_;
  win::Font smallFont_;
};

}  // namespace

void InstallFieldDialog() {
  FieldDialogFrontEnd = [](std::uint16_t dialogId, std::uint16_t helpContext, FieldTable table) {
    win::Window* parent =
        ActiveCodeWindow && ActiveCodeWindow->Handle() ? static_cast<win::Window*>(ActiveCodeWindow) : MainFrame;
    // With neither a code window nor a main frame to own the dialog, the caller gets 0, the same
    // answer as for Cancel.
    if (!parent) return 0;
    // Reduces the dialog's result to 1 for accepted fields and 0 for anything else.
    return TOptDialog(*parent, dialogId, helpContext, table).Execute() == 1 ? 1 : 0;
  };
}

}  // namespace melotax::ui
