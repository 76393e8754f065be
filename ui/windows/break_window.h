#pragma once
// The break window (kind 6): the breakpoint table under a header line, with
// commands that add, enable, disable, delete, save and load breakpoints.
#include <cstdint>
#include <string>

#include "ui/windows/sub_window.h"

namespace melotax::ui {

class TBreakWindow : public TSubWindow {
 public:
  TBreakWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  // Recounts; after a breakpoint was added or loaded the cursor goes to the
  // last line.
  void ResetLines(int keep) override;
  void EvLButtonDblClk(WPARAM keys, POINT point) override;
  void KeyInsert() override { CmAddBreak(); }
  void KeyDelete() override { CmDeleteBreak(); }
  void KeyF3() override { CmDeleteAllBreaks(); }
  void KeyF4() override { CmSaveBreaks(); }
  void KeyF6() override { CmLoadBreaks(); }
  void KeyF7() override { CmHardwareBreak(); }
  void KeyF9() override { CmEnableBreak(); }

  // The breakpoint under the painted cursor line (1-based; 0 none), with
  // bit 15 set while it is enabled.
  std::uint16_t CursorBreakNumber() const;

 protected:
  const wchar_t* ClassName() const override { return L"BreakWindow"; }

 private:
  static const win::ResponseTable<TBreakWindow>& Responses();
  std::uint32_t EntryCount() const { return LineCount ? LineCount - 1 : 0; }
  // Operations on the cursor's breakpoint, or on the whole list (kBreak*).
  void PostBreakCommand(std::uint16_t operation);
  // The next reset puts the cursor on the last line.
  void AimCursorAtLastLine();
  void CmAddBreak();
  void CmEnableBreak();
  void CmDeleteBreak();
  void CmDeleteAllBreaks();
  void CmSaveBreaks();
  void CmLoadBreaks();
  void CmHardwareBreak();
  void CeAddBreak(win::CommandEnabler& ce);
  void CeCursorBreak(win::CommandEnabler& ce);
  void CeHasBreaks(win::CommandEnabler& ce);
  void CeSaveBreaks(win::CommandEnabler& ce);
  void CeLoadBreaks(win::CommandEnabler& ce);
  void CeHardwareBreak(win::CommandEnabler& ce);
};

}  // namespace melotax::ui
