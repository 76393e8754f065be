#pragma once
// Base of the list windows: a list of numbered lines that the derived window
// produces on demand (GetLine), shown from a top line with a cursor line, an
// optional column cursor, fixed header rows and a scroll bar of 0 to 1000.
// Nothing is cached: every paint asks for the lines again.
#include <cstdint>
#include <string>

#include "ui/windows/list_position.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

// Line attributes of GetLine.
enum : std::uint16_t {
  kLineNormal = 7,
  kLineHighlight = 3,  // any attribute but 7 and 0x70 draws in the highlight colour
  kLineAnswered = 1,   // the base's text (a pending error, a line beyond the list)
  kLineCursor = 0x70,
  kNoSuchLine = 0xFFFF,
};

// Status strings of the failed window commands.
inline constexpr std::uint16_t kCannotInspect = 722;
inline constexpr std::uint16_t kCommandNotNow = 727;

class TSubWindow : public TQVWindow, protected ListPosition {
 public:
  TSubWindow(win::MdiClient& parent, const std::string& title);

  // 1 while this window is the active MDI child (the cursor line is drawn
  // inverted only then).
  std::uint16_t Active = 0;
  // 0 never shown; 3 shown with its range set; bit 1 cleared while hidden.
  std::uint16_t ScrollBarState = 0;
  // Set by Ctrl+Q, taken by the next character.
  std::uint16_t QuotePending = 0;

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;

  // The base's answer: a pending error's text, or an empty line beyond the
  // list (attribute kLineAnswered); 0 when the derived window is to answer.
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  // The data windows take their lines again.
  void Refresh() override { ResetLines(1); }
  bool ScrollLineUp() override;
  bool ScrollLineDown() override;
  void OnSelectEnd() override;
  int LoadRow(int row) override;
  int MinClientHeight() const override;
  void EvSize(win::Message& m) override;
  void EvKeyDown(win::Message& m) override;

  // After the data behind the list changed: the derived windows count their
  // lines, then the position comes back (keep: the scroll bar is looked at
  // again whatever happened) and everything is repainted.
  virtual void ResetLines(int keep);
  virtual void PaintLine(const win::Dc& dc, int row);
  // Keeps the column cursor in view; non-zero when it repainted already.
  virtual int ScrollToCursorColumn(int /*force*/) { return 0; }
  virtual int CursorDown();
  virtual int CursorUp();
  virtual int PageDown();
  virtual int PageUp();
  virtual void AfterScroll(int /*direction*/) {}
  virtual void LineDown();
  virtual void LineUp();
  virtual void ColumnLeft();
  virtual void ColumnRight();
  virtual void ShowFoundLine();
  virtual void Paint(const win::Dc& dc, const RECT& invalid);
  virtual void EvLButtonUp(win::Message& m);
  // The window's Enter action; keys 0xFFFF when it comes from the Enter key.
  virtual void EvLButtonDblClk(WPARAM keys, POINT point);
  virtual void KeyInsert() {}
  virtual void KeyDelete() {}
  virtual void KeyF1();
  virtual void KeyF2();
  virtual void KeyF3() {}
  virtual void KeyF4();
  virtual void KeyF5();
  virtual void KeyF6() {}
  virtual void KeyF7() {}
  virtual void KeyF8();
  virtual void KeyF9() {}
  virtual void KeyF10();

  // Repaints what a cursor move changed: the old and new cursor rows, or a
  // one-line scroll of the rows under the header.
  void RedrawAfterMove();
  void UpdateScrollPos();
  // The list's characters (control keys, Enter, Esc) and find.
  void EvChar(win::Message& m);
  void CmFind();
  void CmFindNext();
  void CeFind(win::CommandEnabler& ce);
  void CeFindNext(win::CommandEnabler& ce);

  // Where the window stands (read by the test dump and the frame).
  const ListPosition& Position() const { return *this; }

 protected:
  const wchar_t* ClassName() const override { return L"TSubWindow"; }
  ListGrid Grid() const { return {Rows, HeaderRows}; }
  bool IsCursorRow(int row) const { return row == ListCursorRow; }
  bool Dragging() const;
  // The line under the cursor as last painted (CursorPaintRow), or -1.
  std::int64_t PaintedCursorLine() const;
  // A failed window command: the status string, or a beep.
  static void ShowCommandStatus(std::uint16_t stringId);
  static void Beep();
  // Find (0 asks for the string, 1 takes the find history's), the keys'
  // way: refused while the target runs.
  void FindInList(int next);
  // Runs a key's action the way the keyboard gives it (the function keys
  // of the derived windows send their characters through here).
  void SendChar(wchar_t character);
  void ShowContextMenuAtCursor();

 private:
  static const win::ResponseTable<TSubWindow>& Responses();
  void EvPaint(win::Message& m);
  void EvLButtonUpMessage(win::Message& m) { EvLButtonUp(m); }
  void EvLButtonDblClkMessage(win::Message& m);
  void EvVScroll(win::Message& m);
  void EvMdiActivate(win::Message& m);
  void EvGetMinMaxInfo(win::Message& m);
  void UpdateScrollBar();
  // The search from the cursor line; a match is shown with the cursor on it.
  void SearchAndShow(int next);
  void InvalidateRows(int firstRow, int endRow) const;
};

// The list window of a kind, none when that kind has none (or is not a list).
TSubWindow* ListWindowOfKind(int kind);

}  // namespace melotax::ui
