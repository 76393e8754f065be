#pragma once
// The register window (kind 2): the general registers, then by option the
// CP0, TLB and FPU sections, with the edits of the register under the cursor
// and the display options. Registers whose values changed when the window
// last took them are drawn in the highlight colour.
#include <string>

#include "ui/windows/sub_window.h"

namespace melotax::ui {

class TRegWindow : public TSubWindow {
 public:
  TRegWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  void Refresh() override;
  void ResetLines(int keep) override;
  void EvLButtonDblClk(WPARAM keys, POINT point) override;
  void KeyF3() override;
  void KeyF6() override;
  void KeyF7() override;
  void KeyF9() override;

 protected:
  const wchar_t* ClassName() const override { return L"RegWindow"; }

 private:
  static const win::ResponseTable<TRegWindow>& Responses();
  // The line the last paint showed under the cursor (empty before).
  std::string CursorLineText;

  void CmChange();
  void CmZero();
  void CmIncrement();
  void CmDecrement();
  void Step(int action);
  void CmDecimal();
  void CmMemory();
  void CmSymbol();
  void CmCp0();
  void CmTlb();
  void CmFpu();
  void CmFpuPrecision();
  void Cm64Bit();
  // Toggles a display option; sections change the line count.
  void ToggleOption(std::uint16_t bit, bool recount);
  void CeChange(win::CommandEnabler& ce);
  void CeStep(win::CommandEnabler& ce);
  void CeDecimal(win::CommandEnabler& ce);
  void CeMemory(win::CommandEnabler& ce);
  void CeSymbol(win::CommandEnabler& ce);
  void CeCp0(win::CommandEnabler& ce);
  void CeTlb(win::CommandEnabler& ce);
  void CeFpu(win::CommandEnabler& ce);
  void CeFpuPrecision(win::CommandEnabler& ce);
  void Ce64Bit(win::CommandEnabler& ce);
};

}  // namespace melotax::ui
