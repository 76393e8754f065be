#pragma once
// The memory window (kind 1): one range of the memory map as dump lines in a
// chosen unit and radix, with a cursor on one unit of a line, sideways
// scrolling by whole units, and memory edits at the cursor.
#include <cstdint>
#include <string>

#include "debug/memory/memory_dump.h"
#include "ui/windows/memory_columns.h"
#include "ui/windows/sub_window.h"

namespace melotax::ui {

class TMemoryWindow : public TSubWindow {
 public:
  TMemoryWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  int LoadRow(int row) override;
  void PaintLine(const win::Dc& dc, int row) override;
  int ScrollToCursorColumn(int force) override;
  void ShowFoundLine() override;
  void EvLButtonUp(win::Message& m) override;
  void EvLButtonDblClk(WPARAM keys, POINT point) override;
  void KeyF6() override { CmChangeData(); }
  void KeyF7() override { CmSetAddress(); }

  // Shows the address (with count units a line when not 0): 1 on success, 0
  // when the address is outside the memory map or the count too large.
  int SetAddress(std::uint32_t address, std::uint32_t count);
  // Writes the value list at the address in the window's unit and radix;
  // 0 when values were written and the texts describe the next unit.
  int ApplyDataEntry(std::uint32_t address, std::string& addressText, std::string& dataText);
  // The cursor unit's address ("%08lX") and its value as shown.
  void GetCursorAddressText(std::string& addressText, std::string& dataText);
  // Units a line holds now (the address dialog shows it).
  int UnitsPerLine() const { return view_.units; }

  // The address and data dialogs' histories.
  ComboHistory AddressHistory;
  ComboHistory DataHistory;

 protected:
  const wchar_t* ClassName() const override { return L"MemoryWindow"; }

 private:
  static const win::ResponseTable<TMemoryWindow>& Responses();
  std::uint32_t BytesPerLine() const { return static_cast<std::uint32_t>(view_.units * view_.unitSize); }
  int CursorTextColumn() const { return columns_.TextColumn(ListCursorColumn, ColumnScroll); }
  void EvCharMessage(win::Message& m);
  void SetUnit(int letterIndex);
  void SetRadix(int radix);
  // After the unit or radix changed: the view keeps the address of its top row.
  void KeepTopAddress(std::uint32_t topAddress);
  void CmByte() { SetUnit(kUnitByte); }
  void CmWord() { SetUnit(kUnitWord); }
  void CmDoubleWord() { SetUnit(kUnitDoubleWord); }
  void CmShortFloat() { SetUnit(kUnitShortFloat); }
  void CmLongFloat() { SetUnit(kUnitLongFloat); }
  void CmExtendedFloat() { SetUnit(kUnitExtendedFloat); }
  void CmAscii() { SetUnit(kUnitAscii); }
  void CmHex() { SetRadix(kDumpHex); }
  void CmDecimal() { SetRadix(kDumpDecimal); }
  void CmSetAddress();
  void CmChangeData();
  void CeUnit(win::CommandEnabler& ce);
  void CeRadix(win::CommandEnabler& ce);
  void CeStopped(win::CommandEnabler& ce);
  void CeChangeData(win::CommandEnabler& ce);

  MemoryViewRecord view_;
  MemoryColumns columns_;
  int visibleUnits_ = 1;
  // The unit under the cursor as last painted, and its address.
  std::string CursorCellText;
  std::uint32_t CursorAddress = 0;
};

}  // namespace melotax::ui
