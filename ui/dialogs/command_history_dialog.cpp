/*
 * Lists the lines the command task offers and gives the chosen one back through the task's edit
 * text. Request word 0 tells past commands (1) from symbols, and word 1 holds the number of lines.
 * Setup collects them by switching to the task once per line, so control alternates between the
 * two until the list is full. Both ways of closing settle the edit text before the dialog ends.
 */
#include "ui/dialogs/command_history_dialog.h"

#include <cstdio>

#include "ui/console/command_core.h"
#include "ui/dialogs/qv_dialog.h"
#include "ui/dialogs/qv_list_box.h"
#include "ui/framework/strings.h"
#include "ui/framework/text_codec.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 113;
constexpr int kList = 100;
constexpr UINT kHistoryCaption = 1019, kSymbolCaption = 1020;
constexpr unsigned kHistoryHelp = 1009, kSymbolHelp = 1012;
// "%3d: " before each history line.
constexpr std::size_t kNumberWidth = 5;

class HistSymExtDialog final : public TDialog {
 public:
  HistSymExtDialog(win::Window& parent, bool history)
      : TDialog(&parent, kTemplate, history ? kHistoryHelp : kSymbolHelp), history_(history) {}

 private:
  static const win::ResponseTable<HistSymExtDialog>& Responses() {
    static const auto table = win::ResponseTable<HistSymExtDialog>().On(WM_COMMAND, &HistSymExtDialog::EvListNotify);
    return table;
  }
  bool DialogFind(win::Message& m) override { return Responses().Dispatch(*this, m); }

  HWND List() const { return Item(kList); }

  void SetupDialog() override {
    MakeQvListBox(List());
    SendMessageW(List(), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
    SetCaption(win::LoadResourceString(history_ ? kHistoryCaption : kSymbolCaption));
    CommandCore& core = Core();
    const std::uint32_t count = core.RequestWord(1);
    // The task can end during a switch; the check stops the loop from switching to a task that is
    // gone.
    for (std::uint32_t i = 0; i < count && core.TaskExists(); ++i) {
      // The task leaves the next line in its edit text and yields back.
      core.SwitchToTask();
      std::string line = core.RequestEditText();
      if (history_) {
        char number[16];
        // Numbers count down to 1 at the last line: with 12 lines the first reads " 12: ". The
        // prefix is five characters wide for numbers up to 999, the width CmOk removes.
        std::snprintf(number, sizeof number, "%3u: ", count - i);
        line = number + line;
      }
      SendMessageW(List(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(line).c_str()));
    }
    // Past commands start on the last line, number 1, and symbols on the first. An empty history
    // avoids count - 1, which would wrap in unsigned arithmetic.
    SendMessageW(List(), LB_SETCURSEL, history_ && count > 0 ? count - 1 : 0, 0);
  }

  void EvListNotify(win::Message& m) {
    if (LOWORD(m.wParam) == kList && HIWORD(m.wParam) == LBN_DBLCLK) CmOk();
  }

  void CmOk() override {
    const LRESULT selected = SendMessageW(List(), LB_GETCURSEL, 0, 0);
    // With nothing selected, as in an empty list, OK counts as Cancel.
    if (selected == LB_ERR) {
      CmCancel();
      return;
    }
    // One more character than the reported length, for the terminating zero LB_GETTEXT writes;
    // c_str() below then ends the text there.
    std::wstring text(static_cast<std::size_t>(SendMessageW(List(), LB_GETTEXTLEN, selected, 0)) + 1, L'\0');
    SendMessageW(List(), LB_GETTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
    std::string line = win::Narrow(text.c_str());
    if (history_) line.erase(0, std::min(line.size(), kNumberWidth));
    Core().SetRequestEditText(line);
    CloseDialog(IDOK);
  }

  void CmCancel() override {
    Core().DropRequestEditText();
    CloseDialog(IDCANCEL);
  }

  // Also decides whether lines carry a number, which setup adds and CmOk must strip before the
  // task sees the line.
  bool history_;
};

}  // namespace

void RunCommandHistoryDialog(win::Window& commandWindow) {
  HistSymExtDialog(commandWindow, Core().RequestWord(0) == 1).Execute();
  // The keys may have changed while the dialog was open.
  Core().SetKeyModifiers(GetShiftState());
}

}  // namespace melotax::ui
