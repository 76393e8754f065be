#pragma once
// Base of every debugger window: a grid of character cells in the window's
// font and colours, placement saving, window-switch keys and page copy.
#include <cstdint>
#include <string>

#include "ui/framework/gdi.h"
#include "ui/windows/window_settings.h"
#include "ui/windows/window_table.h"
#include "ui/zv/zv_wrappers.h"

namespace melotax::ui {

// Scratch rows every window loads one row into before drawing it.
inline constexpr int kRowBufferBytes = 512;
extern char LineBuffer[kRowBufferBytes];
extern std::uint8_t AttrBuffer[kRowBufferBytes];

// A record's rectangle on the Win32 side and back.
inline RECT ToRect(const LayoutRect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline LayoutRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The font a settings record describes (fixed pitch forced on), and the cell
// of a font: average character width by height.
LOGFONTW FontDescription(const WindowSettings& settings);
SIZE CellSize(HFONT font);
// Each of red, green and blue complemented: the cursor and bar colours.
inline COLORREF Complement(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

class TQVWindow : public ZvMDIChild {
 public:
  // A client window (the memo's edit control) fills the window's client area.
  TQVWindow(win::MdiClient& parent, const std::string& title, win::Window* clientWindow = nullptr);
  ~TQVWindow() override;

  std::uint16_t Kind = 0;
  std::uint32_t Iconic = 0;
  WindowSettings* Settings = nullptr;
  std::uint16_t SelectState = 0;
  std::uint16_t Columns = 1;
  std::uint16_t Rows = 1;
  std::uint16_t HeaderRows = 0;
  std::uint16_t KeyModifiers = 0;
  std::uint16_t SearchFlags = 1;
  std::int32_t ShownFoundLine = 0;
  std::int32_t FoundLine = 0;
  std::uint16_t FoundColumn = 0;
  std::uint16_t FoundLength = 0;
  std::uint32_t ClickTick = 0;
  std::int32_t ClickColumn = 0;
  std::int32_t AnchorRow = 0;

  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  HFONT FontHandle() const { return font_.Get(); }

  // Mode 0 at construction: bind the settings record, take its rectangle and
  // show state, build the font. A layout load runs mode 1 (show state and
  // font) and then mode 2 (placement) over all windows in z order.
  void ApplySettings(int mode);
  void SetFont(const LOGFONTW& description);
  void SavePlacement();
  void InvalidateAll();
  // How often the window's lines were drawn anew (the test dump reads a list
  // window's lines again only after that).
  std::uint32_t Redraws() const { return redraws_; }
  void CmPageCopy();
  // Searches the window's lines; 1 when found. next 0 asks for the string,
  // 1 takes the find history's selection.
  int SearchText(int next, int startLine, int lineCount);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;

  // Overridden by the window kinds.
  virtual void Refresh() { InvalidateAll(); }
  // The text of a line (row: the window row, 0xFFFF when only read); the
  // line's attribute byte, or 0xFFFF when it does not exist.
  virtual std::uint16_t GetLine(int row, int line, std::string& text);
  virtual int LoadRow(int /*row*/) { return 0; }
  virtual int MinClientHeight() const { return 0; }
  virtual void EvSize(win::Message& m);
  // The window's own size handling for its present client size (the grid
  // and, for the console windows, the panes laid out again).
  void SizeToClient();
  virtual void EvKeyDown(win::Message& m);
  // Content scrolling for a selection dragged past the edge; true when it moved.
  virtual bool ScrollLineUp();
  virtual bool ScrollLineDown();
  virtual void OnSelectBegin() {}
  virtual void OnSelectEnd() {}
  // Draws the loaded row in three pieces by SelectionColumns.
  virtual void DrawRow(int row, const win::Dc& dc);
  // One step of the mouse selection; column 0x7FFF finishes it.
  virtual void ExtendSelection(int column, int row);
  // 1 letters, digits and '_'; 2 the blank; 3 everything else.
  virtual int CharClass(unsigned char c) const;

  // Advances the selection's state machine (mouse messages and heartbeat).
  void DragStep();
  // The window's context menu at a client point; keys 0xFFFF: asked from
  // the keyboard, shown in the middle of the window.
  void OpenContextMenu(WPARAM keys, POINT point);

 protected:
  const wchar_t* ClassName() const override { return L"MelotaxTextWindow"; }
  UINT ClassStyle() const override { return CS_DBLCLKS; }
  HBRUSH ClassBackground() const override { return nullptr; }

  // Draws text and attribute cells (rows first..end, columns first..end) in
  // the window's colours; stride 0 draws the one row of the buffers.
  void DrawCells(const win::Dc& dc, const char* text, const std::uint8_t* attrs, int firstRow, int endRow,
                 int firstColumn, int endColumn, int stride, bool inverted) const;
  static constexpr WPARAM kInternalSize = 0x9876;
  std::uint32_t redraws_ = 0;

 private:
  static const win::ResponseTable<TQVWindow>& Responses();
  void BuildFont(LOGFONTW description);
  void PlaceFromSettings();
  void EvMdiActivateBase(win::Message& m);
  void EvMove(win::Message& m);
  void EvSizeMessage(win::Message& m) { EvSize(m); }
  void EvSizing(win::Message& m);
  void EvSysCommand(win::Message& m);
  void EvEraseBkgnd(win::Message& m);
  void EvSysKeyDown(win::Message& m);
  void EvKeyDownMessage(win::Message& m) { EvKeyDown(m); }
  void EvDestroy(win::Message& m);
  void EvLButtonDown(win::Message& m);
  void EvLButtonUp(win::Message& m);
  void EvMouseMove(win::Message& m);
  void EvRButtonDown(win::Message& m);
  // Selection helpers (text_selection.cpp).
  void DrawLoadedRow(const win::Dc& dc, int row, bool inverted);
  void SelectWithinRow(const win::Dc& dc, int column, int row);
  bool StepWholeRows(const win::Dc& dc, int target);
  void FinishSelection(const win::Dc& dc);
  bool InSourceView() const;

  win::Font font_;
  int cellWidth_ = 8;
  int cellHeight_ = 16;
};

}  // namespace melotax::ui
