/*
 * Gives the debugger's child windows their common behaviour: font and character grid, placement,
 * window switching, activation and the context menu. Each window works on the settings record of
 * its Kind in a shared table, so Kind must be set before ApplySettings runs. Size and move
 * messages lead to SavePlacement, which writes the position back to that record. EvSize then
 * derives Columns and Rows from the client area and the cell size. A new font changes the cells
 * but not always the window, so SizeToClient sends the current size through EvSize again.
 */
#include "ui/windows/qv_window.h"

#include <algorithm>

#include "kernel/services/byte_primitives.h"
#include "resources/resource_ids.h"
#include "ui/console/screen_dump.h"
#include "ui/console/text_screen_window.h"
#include "ui/frame/project_layout.h"
#include "ui/framework/text_codec.h"
#include "ui/project/layout_options.h"

namespace melotax::ui {

// One row of characters and attributes, shared by the windows, so the contents hold only until the
// next row is loaded.
char LineBuffer[kRowBufferBytes];
std::uint8_t AttrBuffer[kRowBufferBytes];

namespace {
constexpr std::uint16_t kWindowSwitchModifiers = 0x18;  // Ctrl+Alt
constexpr int kMaxColumns = 256;

// Ctrl+Alt keys that bring a window kind forward.
struct SwitchKey {
  // A virtual key code. Letters are upper case here, which keeps them apart from the function
  // keys. The search does not stop at a match, so a key should stand in the table once.
  UINT key;
  int kind;
};
// clang-format off
constexpr SwitchKey kSwitchKeys[] = {
    {'0', kCodeKind},      {VK_F1, kCodeKind},      {'1', kCode1Kind},      {VK_F2, kCommandKind},
    {'C', kCommandKind},   {VK_F3, kWatchKind},     {'W', kWatchKind},      {VK_F4, kMemoryKind},
    {'M', kMemoryKind},    {VK_F5, kRegisterKind},  {'R', kRegisterKind},   {VK_F6, kStackKind},
    {'S', kStackKind},     {VK_F7, kLocalKind},     {'L', kLocalKind},      {VK_F8, kBacktraceKind},
    {'T', kBacktraceKind}, {VK_F9, kBreakKind},     {'B', kBreakKind},      {VK_F10, kMemoKind},
    {'E', kMemoKind},      {'H', kHistoryKind},
};
// clang-format on
}  // namespace

const win::ResponseTable<TQVWindow>& TQVWindow::Responses() {
  static const auto table = win::ResponseTable<TQVWindow>()
                                .On(WM_MDIACTIVATE, &TQVWindow::EvMdiActivateBase)
                                .On(WM_MOVE, &TQVWindow::EvMove)
                                .On(WM_SIZE, &TQVWindow::EvSizeMessage)
                                .On(WM_SIZING, &TQVWindow::EvSizing)
                                .On(WM_SYSCOMMAND, &TQVWindow::EvSysCommand)
                                .On(WM_ERASEBKGND, &TQVWindow::EvEraseBkgnd)
                                .On(WM_SYSKEYDOWN, &TQVWindow::EvSysKeyDown)
                                .On(WM_KEYDOWN, &TQVWindow::EvKeyDownMessage)
                                .On(WM_DESTROY, &TQVWindow::EvDestroy)
                                .On(WM_LBUTTONDOWN, &TQVWindow::EvLButtonDown)
                                .On(WM_LBUTTONUP, &TQVWindow::EvLButtonUp)
                                .On(WM_MOUSEMOVE, &TQVWindow::EvMouseMove)
                                .On(WM_RBUTTONDOWN, &TQVWindow::EvRButtonDown)
                                .OnCommand(CM_PAGECOPY, &TQVWindow::CmPageCopy);
  return table;
}

TQVWindow::TQVWindow(win::MdiClient& parent, const std::string& title, win::Window* clientWindow)
    : ZvMDIChild(parent, title, clientWindow) {}

TQVWindow::~TQVWindow() {
  // The entry is cleared only while it still points here, so a newer window of the same kind stays
  // registered.
  if (Kind < kWindowKinds && WindowTable[Kind] == this) WindowTable[Kind] = nullptr;
}

bool TQVWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || ZvMDIChild::Find(m); }
bool TQVWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || ZvMDIChild::FindEnabler(ce);
}

// Mode 0 fills the creation attributes before the window exists, mode 1 takes over the show state
// of a loaded layout, and mode 2 only places the window and leaves the font alone. An inspect
// window gets no placement in mode 0, just its font.
void TQVWindow::ApplySettings(int mode) {
  Settings = &WindowSettingsTable()[Kind];
  if (mode == 0 && Kind != kInspectKind) {
    const LayoutRect& r = Settings->rect;
    Attr().x = r.left;
    Attr().y = r.top;
    Attr().w = r.Width();
    Attr().h = r.Height();
    if (Settings->showState == 1) Attr().style |= WS_MINIMIZE;
    if (Settings->showState == 2) Attr().style |= WS_MAXIMIZE;
  } else if (mode == 1) {
    // A layout was loaded: take its show state.
    if (TQVWindow* active = WindowTable[ActiveKind]; active && active->IsMaximized())
      Client().Send(WM_MDIRESTORE, reinterpret_cast<WPARAM>(active->Handle()));
    if (Settings->showState == 1) {
      if (!IsIconic()) Show(SW_MINIMIZE);
    } else if (IsIconic()) {
      Client().Send(WM_MDIRESTORE, reinterpret_cast<WPARAM>(Handle()));
    }
  } else if (mode == 2) {
    PlaceFromSettings();
    return;
  }
  BuildFont(FontDescription(*Settings));
}

void TQVWindow::PlaceFromSettings() {
  if (IsIconic()) return;
  BringToTop();
  // A copy, because the calls below send move and size messages, and SavePlacement may then
  // rewrite the record's rectangle.
  const LayoutRect r = Settings->rect;
  if (Settings->showState == kShowMaximized) {
    Client().Send(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(Handle()));
  } else if (!ProportionalResize) {
    MoveWindow(Handle(), r.left, r.top, r.Width(), r.Height(), TRUE);
  }
  // The grid follows the new client size; proportional re-layout does the rest.
  SizeToClient();
  if (ProportionalResize && Settings->showState != kShowMaximized) return;
  RECT area{0, 0, r.Width(), r.Height()};
  InvalidateRect(Handle(), &area, TRUE);
  UpdateWindow(Handle());
}

LOGFONTW FontDescription(const WindowSettings& s) {
  LOGFONTW lf{};
  std::wstring face = win::Widen(s.faceName);
  // copy() writes no terminator. The structure was zeroed, and at most 31 of its 32 characters are
  // filled, so the name still ends in a zero.
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  lf.lfHeight = s.fontHeight;
  lf.lfWidth = s.fontWidth;
  lf.lfWeight = s.fontWeight;
  lf.lfItalic = s.italic;
  lf.lfOutPrecision = s.outPrecision;
  lf.lfClipPrecision = s.clipPrecision;
  lf.lfQuality = s.quality;
  lf.lfCharSet = s.charSet;
  // A fixed pitch keeps the cell grid whatever face was chosen.
  lf.lfPitchAndFamily = static_cast<BYTE>((s.pitchAndFamily & ~3) | FIXED_PITCH);
  return lf;
}

// Both sizes are at least 1, since EvSize divides by them.
SIZE CellSize(HFONT font) {
  win::DisplayIc ic;
  ic.Select(font);
  TEXTMETRICW tm{};
  GetTextMetricsW(ic.Get(), &tm);
  return {std::max<LONG>(1, tm.tmAveCharWidth), std::max<LONG>(1, tm.tmHeight)};
}

void TQVWindow::BuildFont(LOGFONTW lf) {
  // Clears the two pitch bits and keeps the family: 0x32, modern with variable pitch, becomes
  // 0x31.
  lf.lfPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & ~3) | FIXED_PITCH);
  font_ = win::Font(lf);
  SIZE cell = CellSize(font_.Get());
  cellWidth_ = cell.cx;
  cellHeight_ = cell.cy;
}

void TQVWindow::SetFont(const LOGFONTW& description) {
  BuildFont(description);
  // The record keeps at most 31 bytes, never half a double-byte character.
  std::string face = win::Narrow(description.lfFaceName);
  Settings->faceName = face.substr(0, WholeCharacterPrefix(face, kFaceNameMax));
  Settings->fontHeight = description.lfHeight;
  Settings->fontWidth = description.lfWidth;
  Settings->fontWeight = description.lfWeight;
  Settings->italic = description.lfItalic;
  Settings->outPrecision = description.lfOutPrecision;
  Settings->clipPrecision = description.lfClipPrecision;
  Settings->quality = description.lfQuality;
  Settings->pitchAndFamily = static_cast<BYTE>((description.lfPitchAndFamily & ~3) | FIXED_PITCH);
  Settings->charSet = description.lfCharSet;
  RECT client = ClientRect();
  // A larger font may need more height than the client area has. The window is then made higher,
  // and the size message from MoveWindow updates the grid; otherwise the grid is recomputed by
  // hand.
  if (client.bottom < MinClientHeight()) {
    RECT w{};
    GetWindowRect(Handle(), &w);
    // MoveWindow takes a child's position in its parent's coordinates, while GetWindowRect gives
    // screen coordinates.
    MapWindowPoints(nullptr, Client().Handle(), reinterpret_cast<POINT*>(&w), 2);
    int height = 2 * GetSystemMetrics(SM_CYSIZEFRAME) + MinClientHeight() + GetSystemMetrics(SM_CYCAPTION);
    MoveWindow(Handle(), w.left, w.top, w.right - w.left, height, TRUE);
    InvalidateAll();
  } else {
    SizeToClient();
    InvalidateAll();
  }
}

void TQVWindow::SizeToClient() {
  RECT client = ClientRect();
  // kInternalSize tells EvSize that Windows did not send this message, so it skips the default
  // processing.
  win::Message m{Handle(), WM_SIZE, kInternalSize, MAKELPARAM(client.right, client.bottom)};
  EvSize(m);
}

// Brings the settings record in line with the window, or the window with the record when it has
// just been restored. An iconic or maximised window stores only its state, so the record keeps the
// normal rectangle to return to. Without a record or a handle nothing happens.
void TQVWindow::SavePlacement() {
  if (!Settings || !Handle()) return;
  Iconic = IsIconic() ? 1 : 0;
  std::uint8_t state = Iconic ? kShowIconic : (IsMaximized() ? kShowMaximized : kShowNormal);
  if (state == kShowNormal) {
    RECT w{};
    GetWindowRect(Handle(), &w);
    MapWindowPoints(nullptr, Client().Handle(), reinterpret_cast<POINT*>(&w), 2);
    LayoutRect& s = Settings->rect;
    // The flags decide what is stored: 0 the whole rectangle, 2 only the position, and with bit 0
    // set nothing, which keeps a proportional re-layout from overwriting the chosen placement.
    if (Settings->showState == kShowNormal && !(Settings->flags & 1)) {
      if (Settings->flags)  // after a move only the position changes
        s = {w.left, w.top, w.left + s.Width(), w.top + s.Height()};
      else
        s = FromRect(w);
    } else if (Settings->showState != kShowNormal && Kind != kInspectKind) {
      // Just restored, or asked to re-place itself: the window goes to its
      // record's rectangle, one outside the client coming back in view.
      const LayoutRect& c = WindowSettingsTable()[kClientRecord].rect;
      // In a client area of 800 by 600, a rectangle starting at x = 900 is out of view and becomes
      // 0, 0, 400, 300.
      if (!(s.left < c.Width() && s.right > 0 && s.top < c.Height() && s.bottom > 0))
        s = {0, 0, c.Width() / 2, c.Height() / 2};
      // The state first, so that the moves this causes store the rectangle as it is.
      Settings->showState = state;
      MoveWindow(Handle(), s.left, s.top, s.Width(), s.Height(), TRUE);
      InvalidateAll();
    }
    // Arms the next call: with ProportionalResize at 1, later sizes are ignored until EvMove,
    // EvSizing or EvSysCommand changes the flags.
    Settings->flags = static_cast<std::uint8_t>(ProportionalResize);
  }
  Settings->showState = state;
}

void TQVWindow::InvalidateAll() {
  // Counted even for an iconic window, which is not painted.
  ++redraws_;
  if (IsIconic() || !Handle()) return;
  ShownFoundLine = 0;
  InvalidateRect(Handle(), nullptr, TRUE);
  UpdateWindow(Handle());
}

// The placement is saved first, and an iconic window keeps its last grid. Columns round up, so a
// partly visible column counts, while rows round down: 645 by 310 pixels with cells of 8 by 16
// give 81 columns and 19 rows.
void TQVWindow::EvSize(win::Message& m) {
  SavePlacement();
  if (!IsIconic()) {
    int width = LOWORD(m.lParam), height = HIWORD(m.lParam);
    if (Kind == kMemoKind) height = std::max(0, height - GetSystemMetrics(SM_CYVSCROLL) - cellHeight_ / 3);
    Columns = static_cast<std::uint16_t>(std::min(kMaxColumns, (width + cellWidth_ - 1) / cellWidth_));
    Rows = static_cast<std::uint16_t>(height / cellHeight_);
  }
  if (m.wParam != kInternalSize) m.result = DefaultProcessing(m);
}

// Handles the keys common to the debugger windows: Ctrl+Alt with a table key, Ctrl+Tab, and Ctrl
// with 0 to 3 for a layout. The last two set KeyModifiers to the Ctrl+Alt value, so code that
// reads it afterwards sees the same as after a switch key.
void TQVWindow::EvKeyDown(win::Message& m) {
  if (SelectState & 0x8000) SelectState = 0;
  KeyModifiers = GetShiftState();
  UINT key = static_cast<UINT>(m.wParam);
  if (KeyModifiers == kWindowSwitchModifiers) {
    for (const SwitchKey& s : kSwitchKeys)
      if (s.key == key) ActivateWindowKind(s.kind);
    StatusHintKind = kWindowSwitchHint | kHintRequest;
  } else if (KeyModifiers == ModCtrl && key == VK_TAB) {
    NextWindowKind(false);
    KeyModifiers = kWindowSwitchModifiers;
  } else if (KeyModifiers == ModCtrl && key >= '0' && key <= '3') {
    // The layout of %SYS or a user layout, read again.
    ReadProjectSection(kLayoutRead | (key - '0'));
    KeyModifiers = kWindowSwitchModifiers;
  }
}

// Windows sends this message to the window losing activation as well as to the one gaining it.
// lParam names the gaining one, and only that window updates the shared state.
void TQVWindow::EvMdiActivateBase(win::Message& m) {
  AbortBusyCore();
  if (reinterpret_cast<HWND>(m.lParam) == Handle()) {
    if (Kind != kInspectKind) {
      std::uint8_t mine = Settings ? Settings->zOrder : 0;
      // Moves the window to the top and closes the gap it leaves: of the orders 10, 11 and 12,
      // activating 10 turns 11 into 10 and 12 into 11, and this one becomes 12.
      for (int k = 0; k < kWindowKinds; ++k) {
        WindowSettings& s = WindowSettingsTable()[k];
        if (s.zOrder > mine) --s.zOrder;
      }
      if (Settings) Settings->zOrder = 12;
      // The window that was to get the front back has it: the wait is over,
      // and it must not keep the inspect windows open.
      if (DelayedActivation == Kind + 1) DelayedActivation = 0;
      CloseInspectWindow();
    }
    InvalidateAll();
    ActiveKind = Kind;
    StatusHintKind =
        static_cast<std::uint16_t>((Kind > kInspectKind ? std::uint16_t{kCommandKind} : Kind) | kHintRequest);
    ShownFoundLine = 0;
    // Lets OpenContextMenu recognise the click that activated the window, together with the tick
    // below.
    SelectState = kSelectActivated;
    ClickTick = TickCount;
  }
  if (!ZvMDIChild::Find(m)) m.result = DefaultProcessing(m);
  DumpScreenForTests();
}

void TQVWindow::EvMove(win::Message& m) {
  // A move under proportional resizing turns 1 into 2, so SavePlacement stores the new position
  // but keeps the recorded size.
  if (Settings && Settings->flags == 1) Settings->flags = 2;
  SavePlacement();
  m.result = DefaultProcessing(m);
}

// Dragging the border stores the whole rectangle. The flags are cleared a second time because
// SavePlacement sets them again, and the messages that follow must be able to store the size too.
void TQVWindow::EvSizing(win::Message& m) {
  if (Settings) Settings->flags = 0;
  SavePlacement();
  if (Settings) Settings->flags = 0;
  m.result = DefaultProcessing(m);
}

void TQVWindow::EvSysCommand(win::Message& m) {
  // Windows uses the low four bits of the command itself, so they are masked off before the
  // comparison.
  UINT command = static_cast<UINT>(m.wParam & 0xFFF0);
  if (command == SC_SIZE && Settings) Settings->flags = 0;
  if (command == SC_MINIMIZE) Iconic = 1;
  if (command == SC_CLOSE && Kind != kInspectKind) {
    // Debugger windows are never closed by the user: closing minimises.
    Post(WM_SYSCOMMAND, SC_MINIMIZE);
    return;
  }
  m.result = DefaultProcessing(m);
}

// Reports the background as erased without drawing, which avoids flicker. The painting code has to
// fill its own background.
void TQVWindow::EvEraseBkgnd(win::Message& m) { m.result = IsIconic() ? DefaultProcessing(m) : 1; }

// Windows delivers F10 as a system key even without Alt, and default processing would open the
// menu bar. It goes to EvKeyDown with F6 instead.
void TQVWindow::EvSysKeyDown(win::Message& m) {
  if ((m.wParam == VK_F6 || m.wParam == VK_F10))
    EvKeyDown(m);
  else
    m.result = DefaultProcessing(m);
}

void TQVWindow::EvDestroy(win::Message& m) {
  m.result = DefaultProcessing(m);
  // An inspect window closes on its own during a session, so its end does not mark the windows as
  // closing.
  if (Kind != kInspectKind) WindowsClosing = 1;
}

// Client coordinates can be negative, and the casts to short keep their sign.
void TQVWindow::EvRButtonDown(win::Message& m) {
  OpenContextMenu(m.wParam, POINT{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))});
}

// A right click in an inactive window only activates it. Otherwise the fitting pop-up is borrowed
// from the frame's menu bar and tracked here. The keys value 0xFFFF stands for a call without a
// mouse position, and the menu then opens inside the grid: with 80 columns and 25 rows, 27 cells
// right and 13 down.
void TQVWindow::OpenContextMenu(WPARAM keys, POINT point) {
  if (Kind != ActiveKind) {
    ActivateWindowKind(Kind);
    return;
  }
  // The activation mark only swallows the click that activated the window;
  // later it must not keep the menu shut.
  if (SelectState & kSelectActivated) {
    if (TickCount - ClickTick < 5) return;
    SelectState = kSelectIdle;
  }
  if (TickCount - LastPopupTick <= 3 || SelectState) return;
  // The window's own merged pop-up stands after Run; the Run pop-up itself
  // with Ctrl in a code window. A maximised child's system menu comes first.
  int index = 5;
  bool codeWindow = Kind == kCodeKind || Kind == kCode1Kind;
  if (keys == 0xFFFF) {
    point = {(Columns / 3 + 1) * cellWidth_, (Rows / 2 + 1) * cellHeight_};
  } else if (codeWindow && (keys & MK_CONTROL)) {
    index = 4;
    CommandCore& core = Core();
    // The click cell's row is one-based, hence the + 1.
    core.SetClickCell(core.CodeViewShowsSource() ? 5 : 8, static_cast<std::uint16_t>(point.y / cellHeight_ + 1));
    core.SetKeyCode(0x8010);
    // The qualified call runs TMainWindow's own version even if a derived class overrides it.
    if (ActiveCodeWindow) ActiveCodeWindow->TMainWindow::ProcessKey();
  }
  if (IsMaximized()) ++index;
  auto* frame = dynamic_cast<win::MdiFrame*>(Client().Parent());
  HMENU popup = frame && frame->MenuBar() ? GetSubMenu(frame->MenuBar(), index) : nullptr;
  if (!popup) return;
  ClientToScreen(Handle(), &point);
  UINT command =
      static_cast<UINT>(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, Handle(), nullptr));
  // Taken after the menu has closed, so that a right click which dismissed it does not open it
  // again at once.
  LastPopupTick = TickCount;
  // The chosen command takes the frame's route: this window first, then the frame and the application.
  if (command) frame->Post(WM_COMMAND, command, 0);
}

// Paints each row as runs of cells with equal attributes: 0 0 3 3 3 0 makes three runs. Attributes
// choose the colours unless inverted is set, which swaps text and background for the whole area. A
// stride of 0 makes each row read the same single-row buffer, as LineBuffer is.
void TQVWindow::DrawCells(const win::Dc& dc, const char* text, const std::uint8_t* attrs, int firstRow, int endRow,
                          int firstColumn, int endColumn, int stride, bool inverted) const {
  const WindowSettings& s = *Settings;
  for (int row = firstRow; row < endRow; ++row) {
    const char* t = text + (stride ? row * stride : 0);
    const std::uint8_t* a = attrs + (stride ? row * stride : 0);
    int y = row * cellHeight_;
    for (int c = firstColumn; c < endColumn;) {
      int end = c;
      while (end < endColumn && a[end] == a[c]) ++end;
      COLORREF fg = s.text, bg = s.background;
      if (inverted) {
        fg = s.background;
        bg = s.text;
      } else if (a[c] == 3) {
        fg = s.highlight;
      } else if (a[c] == 0x30) {
        fg = s.background;
        bg = s.highlight;
      } else if (a[c] == 0x60 || a[c] == 0x70) {
        fg = Complement(s.text);
        bg = Complement(s.background);
      }
      // The text ends at a zero byte and loses its trailing blanks. The fill below still covers
      // the whole run, so old characters there disappear.
      int textEnd = c;
      while (textEnd < end && t[textEnd]) ++textEnd;
      while (textEnd > c && t[textEnd - 1] == ' ') --textEnd;
      win::Brush brush(bg);
      RECT run{c * cellWidth_, y, end * cellWidth_, y + cellHeight_};
      dc.Fill(run, brush.Get());
      dc.SetColours(fg, bg);
      dc.TextCells(c * cellWidth_, y, std::string_view(t + c, static_cast<size_t>(textEnd - c)), cellWidth_);
      c = end;
    }
    // The attribute in column 5 stands for the whole row: 0x0F draws a line along its bottom edge.
    if (!inverted && endColumn > 5 && a[5] == 0x0F) {
      win::Pen pen(s.text);
      dc.Select(pen.Get());
      dc.Line(firstColumn * cellWidth_, y + cellHeight_ - 1, endColumn * cellWidth_, y + cellHeight_ - 1);
      // The stock pen goes back in before pen is destroyed, because GDI does not delete an object
      // that is still selected.
      dc.Select(GetStockObject(BLACK_PEN));
    }
  }
}

}  // namespace melotax::ui
