/*
 * Shows the mode bits of ExecModeWord as three radio buttons and CaseSensitive as a check box, and
 * writes both back on OK.
 */
#include "ui/dialogs/option_dialog.h"

#include "kernel/input/key_hooks.h"
#include "kernel/services/option_command.h"
#include "kernel/task/startup_options.h"
#include "ui/dialogs/qv_dialog.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 108;
constexpr unsigned kHelpContext = 111;
constexpr int kCaseBox = 105;
// The radio button of each execution mode.
constexpr int kModeButtons[] = {103, 102, 101};
constexpr std::uint16_t kModeBits = 0x0F, kKeptBits = 0xF0;

class TOptDlg final : public TDialog {
 public:
  explicit TOptDlg(win::Window& parent) : TDialog(&parent, kTemplate, kHelpContext) {}

 private:
  void SetupDialog() override {
    // The button ids run down from 103 for mode 0 to 101 for mode 2, while CheckRadioButton wants
    // the lowest id first, hence the reversed indexes below.
    const unsigned mode = ExecModeWord & kModeBits;
    // A mode the command line cannot set shows as the last one.
    CheckRadioButton(Handle(), kModeButtons[2], kModeButtons[0], kModeButtons[mode < 3 ? mode : 2]);
    CheckItem(kCaseBox, CaseSensitive != 0);
  }

  void CmOk() override {
    std::uint16_t mode = 2;
    if (IsItemChecked(kModeButtons[0]))
      mode = 0;
    else if (IsItemChecked(kModeButtons[1]))
      mode = 1;
    // Bits 4 to 7 survive the change: 0x32 with mode 0 chosen becomes 0x30.
    ExecModeWord = static_cast<std::uint16_t>(mode | (ExecModeWord & kKeptBits));
    const std::uint16_t caseSensitive = IsItemChecked(kCaseBox) ? 1 : 0;
    // The key hooks are told only of a real change.
    if (caseSensitive != CaseSensitive) {
      CaseSensitive = caseSensitive;
      KeyHooks.CaseModeChanged(caseSensitive != 0);
    }
    CloseDialog(IDOK);
  }
};

}  // namespace

void RunOptionDialog(win::Window& parent) { TOptDlg(parent).Execute(); }

}  // namespace melotax::ui
