/*
 * Offers the source files named by the command core and returns the chosen list position. Question
 * and answer share request word 0: the low half holds the count, the high half the position.
 * Set-up reads the preselected position, then writes "none" there, and only OK replaces that.
 */
#include "ui/dialogs/source_file_dialog.h"

#include <cstdint>

#include "ui/console/command_core.h"
#include "ui/dialogs/qv_dialog.h"
#include "ui/dialogs/qv_list_box.h"
#include "ui/framework/text_codec.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 105;
constexpr int kList = 100;
constexpr unsigned kHelpContext = 1073;
constexpr std::uint32_t kNoChoice = 0xFFFF;

class ModuleDialog final : public TDialog {
 public:
  explicit ModuleDialog(win::Window& parent) : TDialog(&parent, kTemplate, kHelpContext) {}

 private:
  static const win::ResponseTable<ModuleDialog>& Responses() {
    static const auto table = win::ResponseTable<ModuleDialog>().On(WM_COMMAND, &ModuleDialog::EvListNotify);
    return table;
  }
  bool DialogFind(win::Message& m) override { return Responses().Dispatch(*this, m); }

  HWND List() const { return Item(kList); }
  static std::uint32_t Count() { return Core().RequestWord(0) & 0xFFFF; }
  // The count is kept: 12 files with choice 3 give 0x3000C.
  static void SetChoice(std::uint32_t choice) { Core().SetRequestWord(0, Count() | choice << 16); }

  void SetupDialog() override {
    MakeQvListBox(List());
    CommandCore& core = Core();
    const std::uint32_t count = Count();
    for (std::uint32_t i = 0; i < count; ++i)
      SendMessageW(List(), LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(win::Widen(core.RequestSourceFileName(static_cast<int>(i))).c_str()));
    // The position to preselect must be read before SetChoice overwrites it.
    SendMessageW(List(), LB_SETCURSEL, core.RequestWord(0) >> 16, 0);
    // Until OK the answer is "none".
    SetChoice(kNoChoice);
  }

  void EvListNotify(win::Message& m) {
    // A double click on an entry acts as OK.
    if (LOWORD(m.wParam) == kList && HIWORD(m.wParam) == LBN_DBLCLK) CmOk();
  }

  void CmOk() override {
    const LRESULT selected = SendMessageW(List(), LB_GETCURSEL, 0, 0);
    // OK without a selected entry also answers "none".
    SetChoice(selected == LB_ERR ? kNoChoice : static_cast<std::uint32_t>(selected));
    CloseDialog(IDOK);
  }
};

}  // namespace

void RunSourceFileDialog(win::Window& parent) { ModuleDialog(parent).Execute(); }

}  // namespace melotax::ui
