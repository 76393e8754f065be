#pragma once
// The back-trace window (kind 5): the call chain, innermost first; a frame
// chosen from it is shown in the code window.
#include <string>

#include "ui/windows/sub_window.h"

namespace melotax::ui {

class TBtraceWindow : public TSubWindow {
 public:
  TBtraceWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  void ResetLines(int keep) override;
  void EvLButtonDblClk(WPARAM keys, POINT point) override;
  void KeyF6() override { CmInspect(); }
  void KeyF7() override { CmAddress(); }
  void KeyF9() override { CmSource(); }

 protected:
  const wchar_t* ClassName() const override { return L"BtraceWindow"; }

 private:
  static const win::ResponseTable<TBtraceWindow>& Responses();
  void EvMdiActivateMessage(win::Message& m);
  void EvCharMessage(win::Message& m);
  void Toggle(std::uint16_t bit);
  // Shows the cursor line's frame in the code window.
  void CmInspect();
  void CmSource();
  void CmAddress();
  void CeInspect(win::CommandEnabler& ce);
  void CeSource(win::CommandEnabler& ce);
  void CeAddress(win::CommandEnabler& ce);
};

}  // namespace melotax::ui
