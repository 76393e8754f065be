#pragma once
// The window that shows the command task's text screen and drives the task:
// the command window (kind 10) and the code windows (11, 12).
#include <cstdint>

#include "ui/console/command_core.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

class TMainWindow : public TQVWindow {
 public:
  TMainWindow(win::MdiClient& parent, const std::string& title, std::uint16_t kind);

  std::uint16_t CaretColumn = 0xFFFF;
  std::uint16_t CaretRow = 0xFFFF;
  std::uint16_t CaretShown = 0;
  std::uint16_t InSizing = 0;
  std::uint16_t PaintedOnce = 0;

  bool IsCommandWindow() const { return Kind == kCommandKind; }
  // Steps the task with the key mailbox filled, serving its requests, until
  // it waits for a key, is busy or has ended. The command and code windows
  // then follow the task's keys; callers for another window call this one.
  virtual void ProcessKey();
  void UpdateCaret();
  void ShowCaretState(bool on);
  // Repaints the pane's dirty cells, and scrolls rows for a pending request 5.
  void RepaintDirty(int pane);

  bool Find(win::Message& m) override;
  int LoadRow(int row) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  // The GUI half of the task's find request.
  void FindForCore();
  void CmFind();
  void CmFindNext();
  void CeFind(win::CommandEnabler& ce);
  void CeFindNext(win::CommandEnabler& ce);
  // The command window's lists of past lines and of matching symbols.
  void CmHistory();
  void CmSymbolExpand();
  // The code window's jump to a line or an address (menu and task request).
  void CmJumpToLine();
  void CeJumpToLine(win::CommandEnabler& ce);
  bool FindEnabler(win::CommandEnabler& ce) override;
  int MinClientHeight() const override { return 2 * CellHeight(); }
  bool ScrollLineUp() override;
  bool ScrollLineDown() override;
  void OnSelectBegin() override;
  void OnSelectEnd() override;
  void EvSize(win::Message& m) override;
  void EvKeyDown(win::Message& m) override;

 protected:
  const wchar_t* ClassName() const override { return L"MelotaxConsole"; }
  void SetupWindow() override;
  // The cells of a screen row as this window shows it (the live text screen
  // here), and the screen rows it shows: [first, end). None outside them.
  virtual const std::uint8_t* ShownRow(int screenRow) const;
  virtual int FirstShownRow() const;
  virtual int EndShownRow() const;
  // The grid for the window's new size (false while minimised), before the
  // panes take it.
  bool SizeCells(win::Message& m);
  // Hands a core command to the task, as from this window.
  void SendCoreCommand(std::uint16_t code);

 private:
  static const win::ResponseTable<TMainWindow>& Responses();
  void SendShiftedKey(std::uint16_t code);
  int ScreenRowOf(int windowRow) const;
  bool ScrollPane(std::uint16_t code);
  void Paint(const win::Dc& dc, const RECT& invalid);
  void DrawScreenRect(const win::Dc& dc, int firstColumn, int firstRow, int endColumn, int endRow);
  void DrawScreenRows(const win::Dc& dc, int firstColumn, int firstRow, int endColumn, int endRow);
  void DrawAttrRun(const win::Dc& dc, int firstColumn, int endColumn, int windowRow, std::uint8_t attr,
                   const char* text);
  void ScrollRows();
  void EvPaint(win::Message& m);
  void EvChar(win::Message& m);
  void EvKeyUp(win::Message& m);
  void EvKeyDownMessage(win::Message& m) { EvKeyDown(m); }
  void EvSizeMessage(win::Message& m) { EvSize(m); }
  void EvSetFocus(win::Message& m);
  void EvKillFocus(win::Message& m);
  void EvMdiActivate(win::Message& m);
  void EvGetMinMaxInfo(win::Message& m);
  void EvVScroll(win::Message& m);
  void EvTimer(win::Message& m);
  void EvLButtonDown(win::Message& m);
  void EvLButtonUp(win::Message& m);

  std::uint16_t runAttribute_ = 0;
  bool trimRunBlanks_ = false;
};

// The handle of the console window with the keyboard focus.
extern HWND FocusWindowHandle;

// Serves the request the task left; repaints dirty panes first.
void DispatchGuiRequest(TMainWindow& window);
void RepaintDirtyWindows();
// The data windows (watch to break) read their lines again.
void RefreshDataWindows();

}  // namespace melotax::ui
