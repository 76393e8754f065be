#pragma once
// The trace-history window (kind 8): the emulator's trace memory as the
// trace printer's lines, a header row above them, paged both ways over a
// table of line counts per frame that fills as the user moves; the display
// form, a jump to a frame and the recording's stop and restart from its menu.
#include <cstdint>
#include <string>

#include "ui/windows/history_lines.h"
#include "ui/windows/sub_window.h"

namespace melotax::ui {

class THistoryWindow : public TSubWindow, private HistoryLines {
 public:
  THistoryWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  void ResetLines(int mode) override { ResetHistory(mode); }
  void Paint(const win::Dc& dc, const RECT& invalid) override;
  int PageDown() override { return HistoryPageDown(); }
  int PageUp() override { return HistoryPageUp(); }
  void LineDown() override;
  void LineUp() override;
  bool ScrollLineDown() override;
  bool ScrollLineUp() override;
  void KeyF3() override { CmToggleDisplay(); }
  void KeyF6() override { CmJumpToFrame(); }
  void KeyF7() override { CmTraceStopGo(); }

 protected:
  const wchar_t* ClassName() const override { return L"HistoryWindow"; }

 private:
  static const win::ResponseTable<THistoryWindow>& Responses();
  ListPosition& Position() override { return *this; }
  ListGrid Grid() const override { return TSubWindow::Grid(); }
  bool Minimised() const override { return IsIconic(); }
  void BaseReset(int keep) override { TSubWindow::ResetLines(keep); }
  void HideScrollBar() override;
  void ShowScrolledToEnd() override;
  void RepaintAll() override { InvalidateAll(); }
  bool ServingRefresh() const override;
  // The rows under the header drawn again after the top moved.
  void RedrawList();

  void CmToggleDisplay();
  void CmJumpToFrame();
  void CmTraceStopGo();
  void CmEventSetup();
  void CmTraceModeSetup();
  void CeToggleDisplay(win::CommandEnabler& ce);
  void CeJumpToFrame(win::CommandEnabler& ce);
  void CeTraceStopGo(win::CommandEnabler& ce);
  void CeTargetStopped(win::CommandEnabler& ce);
};

// Serves the run control's refresh request (GUI request 27).
void RefreshHistoryWindow();

}  // namespace melotax::ui
