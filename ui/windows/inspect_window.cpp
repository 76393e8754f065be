#include "ui/windows/inspect_window.h"

#include <cstdio>
#include <cstring>

#include "debug/watch/inspect.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/shared_buffers.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/dialogs/inspect_dialogs.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/strings.h"

namespace melotax::ui {

namespace {
constexpr int kMaxInspectWindows = 21;
constexpr UINT kCaptionPrefix = 1007;
constexpr int kRangeDialogRows = 10;
constexpr std::uint16_t kDecimal = 10;
constexpr std::uint16_t kHex = 16;

// The chain, oldest first; the radix all its windows show in; the range
// set last, which a new window of the same expression starts with.
TInsWindow* InspectList = nullptr;
std::uint16_t InspectRadix = kHex;
std::string RangeExpression;
std::uint32_t RangeLineCount = 0;

TInsWindow::Mode ModeOf(ValueOpening opening) {
  switch (opening) {
    case ValueOpening::Pointer:
      return TInsWindow::kPointerTarget;
    case ValueOpening::Members:
      return TInsWindow::kMembers;
    case ValueOpening::Elements:
      return TInsWindow::kElements;
    case ValueOpening::None:
      break;
  }
  return TInsWindow::kScalar;
}

// The radix the formatters read, for the length of one call.
class RadixInForce {
 public:
  explicit RadixInForce(std::uint16_t radix) : saved_(Radix) { Radix = radix; }
  ~RadixInForce() { Radix = saved_; }
  RadixInForce(const RadixInForce&) = delete;
  RadixInForce& operator=(const RadixInForce&) = delete;

 private:
  std::uint16_t saved_;
};

void SetOptionLine(const std::string& text) {
  const std::size_t n = std::min(text.size(), kOptionLineSize - 1);
  std::memcpy(OptionLine, text.data(), n);
  OptionLine[n] = '\0';
}

// Closes an inspect window (and the ones opened from it) without the
// activation that follows closing the chain as well.
void DestroyInspectWindow(const TInsWindow& window) {
  if (!window.Handle()) return;
  const std::uint16_t opening = InspectOpening;
  InspectOpening = 1;
  window.Client().Send(WM_MDIDESTROY, reinterpret_cast<WPARAM>(window.Handle()));
  InspectOpening = opening;
}

win::MdiClient* FrameClient() {
  auto* frame = dynamic_cast<win::MdiFrame*>(MainFrame);
  return frame ? &frame->Client() : nullptr;
}
}  // namespace

const win::ResponseTable<TInsWindow>& TInsWindow::Responses() {
  static const auto table = win::ResponseTable<TInsWindow>()
                                .On(WM_CHAR, &TInsWindow::EvCharMessage)
                                .On(WM_MDIACTIVATE, &TInsWindow::EvMdiActivateMessage)
                                .On(WM_SYSCOMMAND, &TInsWindow::EvSysCommandMessage)
                                .On(WM_DESTROY, &TInsWindow::EvDestroyMessage)
                                .OnCommand(CM_INSPECT, &TInsWindow::CmInspect, &TInsWindow::CeInspect)
                                .OnCommand(CM_WATCH, &TInsWindow::CmWatch)
                                .OnCommand(CM_INSPECTVIEW, &TInsWindow::CmView)
                                .OnCommand(CM_INSPECTRANGE, &TInsWindow::CmRange, &TInsWindow::CeRange)
                                .OnCommand(CM_INSPECTCHANGE, &TInsWindow::CmChange, &TInsWindow::CeChange)
                                .OnCommand(CM_INSPECTRADIX, &TInsWindow::CmRadix);
  return table;
}

TInsWindow::TInsWindow(win::MdiClient& parent, const std::string& title, POINT at, const std::string& header,
                       const std::string& expression)
    : TSubWindow(parent, title), HeaderText(header), ExpressionText(expression) {
  HeaderRows = 1;
  InspectParent = WindowTable[ActiveKind];
  Kind = kInspectKind;
  ApplySettings(0);
  // The chain: a new one takes the command radix.
  if (!InspectList) {
    InspectRadix = Radix == kDecimal ? kDecimal : kHex;
    InspectList = this;
  } else {
    TInsWindow* last = InspectList;
    while (last->InspectNext) last = last->InspectNext;
    last->InspectNext = this;
  }
  WindowTable[kInspectKind] = this;
  mode_ = ModeOf(InspectValueOpening(expression));
  LineCount = mode_ == kScalar ? 1 : InspectLineCount(expression) + 1;
  if ((mode_ == kPointerTarget || mode_ == kElements) && expression == RangeExpression) LineCount = RangeLineCount;
  // Its size: two thirds of the client wide, as high as its lines; inside
  // the client.
  const LayoutRect& client = WindowSettingsTable()[kClientRecord].rect;
  const int clientWidth = client.Width(), clientHeight = client.Height();
  const InspectCells cells = InspectOpeningCells(clientWidth, CellWidth(), LineCount);
  const int width = 2 * GetSystemMetrics(SM_CXSIZEFRAME) + cells.columns * CellWidth();
  const int height = 2 * GetSystemMetrics(SM_CYSIZEFRAME) + cells.rows * CellHeight() + GetSystemMetrics(SM_CYCAPTION);
  const InspectPlace place = KeepInsideClient(at.x, at.y, width, height, clientWidth, clientHeight);
  Attr().x = place.x;
  Attr().y = place.y;
  Attr().w = width;
  Attr().h = height;
}

TInsWindow::~TInsWindow() {
  // Leaves the chain; the window before it is the newest again.
  TInsWindow* before = nullptr;
  for (TInsWindow* w = InspectList; w && w != this; w = w->InspectNext) before = w;
  if (before)
    before->InspectNext = nullptr;
  else if (InspectList == this)
    InspectList = nullptr;
  if (WindowTable[kInspectKind] == this) WindowTable[kInspectKind] = before;
}

bool TInsWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }
bool TInsWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TSubWindow::FindEnabler(ce);
}

void TInsWindow::CleanupWindow() {
  // The window is gone (closed, or its chain closed): so is the object.
  delete this;
}

void TInsWindow::EvDestroyMessage(win::Message& m) {
  // The windows opened from this one go first.
  if (InspectNext) DestroyInspectWindow(*InspectNext);
  TSubWindow::Find(m);
}

// --- lines -----------------------------------------------------------------

std::string TInsWindow::ElementLine(std::uint32_t line) {
  const RadixInForce radix(InspectRadix);
  std::string text;
  if (mode_ == kMembers)
    text = InspectLine(ExpressionText, line - 1);
  else if (mode_ == kPointerTarget)
    text = InspectPointerElementLine(ExpressionText, static_cast<std::int32_t>(LineBase + line - 1));
  else if (mode_ == kElements)
    text = InspectLine(ExpressionText, LineBase + line - 1);
  if (!text.empty() && text[0] == '\n') text.erase(0, 1);
  return text;
}

std::uint16_t TInsWindow::GetLine(int row, int line, std::string& text) {
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  if (row == 0 || line == 0) {
    if (HeaderText.empty()) {
      const RadixInForce radix(InspectRadix);
      HeaderText = InspectHeaderLine(ExpressionText);
    }
    text = HeaderText;
    return kLineNormal;
  }
  text = ElementLine(static_cast<std::uint32_t>(line));
  // A formatter's failure shows its message in the line.
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  return IsCursorRow(row) ? kLineCursor : kLineNormal;
}

void TInsWindow::GetCursorItem(std::string& expression, std::string& text) {
  const std::uint32_t line = CursorLine();
  if (ListCursorRow == 0 || line == 0) {
    expression = ExpressionText;
    text = HeaderText;
    return;
  }
  text = ElementLine(line);
  const RadixInForce radix(InspectRadix);
  if (mode_ == kMembers)
    expression = InspectLineExpression(ExpressionText, line - 1);
  else if (mode_ == kPointerTarget)
    expression = InspectPointerElementExpression(ExpressionText, static_cast<std::int32_t>(LineBase + line - 1));
  else
    expression = InspectLineExpression(ExpressionText, LineBase + line - 1);
}

bool TInsWindow::IsCursorExpandable() {
  std::string expression, text;
  GetCursorItem(expression, text);
  return IsExpandableExpression(expression);
}

void TInsWindow::Refresh() {
  for (TInsWindow* w = InspectList; w; w = w->InspectNext) {
    w->HeaderText.clear();
    w->InvalidateAll();
  }
}

// --- chain -----------------------------------------------------------------

void TInsWindow::ReturnToParent() {
  if (IsMaximized()) ToggleMaximize();
  if (InspectParent && InspectParent->Handle()) InspectParent->BringToTop();
}

void TInsWindow::EvMdiActivateMessage(win::Message& m) {
  // Activating an earlier window of the chain closes the later ones.
  if (reinterpret_cast<HWND>(m.lParam) == Handle() && InspectNext) DestroyInspectWindow(*InspectNext);
  TSubWindow::Find(m);
}

void TInsWindow::EvSysCommandMessage(win::Message& m) {
  if ((m.wParam & 0xFFF0) == SC_MINIMIZE) {
    ReturnToParent();
    return;
  }
  // Restoring or maximising must not close the chain.
  InspectOpening = 1;
  TSubWindow::Find(m);
  InspectOpening = 0;
}

void TInsWindow::InspectCursorItem() {
  if (ListCursorRow == 0) {
    ShowCommandStatus(kCannotInspect);
    return;
  }
  if (IsMaximized()) ToggleMaximize();
  std::string expression, text;
  GetCursorItem(expression, text);
  OpenInspectWindow(InspectPointBelow(*this, ListCursorRow), text, expression);
}

void TInsWindow::EvLButtonDblClk(WPARAM keys, POINT point) {
  TSubWindow::EvLButtonDblClk(keys, point);
  if (AnchorRow != 0) SendChar('I');
}

void TInsWindow::EvCharMessage(win::Message& m) {
  if (Dragging()) return;
  std::string expression, text;
  switch (m.wParam) {
    case 'I':
    case 'i':
    case '\t':
    case '\r':
      InspectCursorItem();
      return;
    case 'W':
    case 'w':
    case 23:  // Ctrl+W
      GetCursorItem(expression, text);
      SetOptionLine(expression);
      PostCoreKey(CoreAddWatch);
      return;
    case 'V':
    case 'v':
    case 22:  // Ctrl+V: the row's text goes to the command window
      GetCursorItem(expression, text);
      SetOptionLine(text.empty() ? text : text.substr(1));
      PostCoreKey(CoreEchoText);
      return;
    case 'R':
    case 'r':
      if (mode_ != kPointerTarget && mode_ != kElements) {
        Beep();
        return;
      }
      {
        char range[48];
        std::snprintf(range, sizeof range, "%ld,%ld", static_cast<long>(LineBase),
                      static_cast<long>(LineBase + LineCount) - 2);
        RangeHistory.MakeCurrent(range);
      }
      InsRngDialog(*this).Execute();
      return;
    case 'C':
    case 'c':
      if (IsCursorExpandable()) {
        Beep();
        return;
      }
      ChangeHistory.MakeCurrent("");
      InsChgDialog(*this).Execute();
      return;
    case 'Z':
    case 'z':
    case 26:  // Ctrl+Z
      ToggleMaximize();
      return;
    case 27:
      ReturnToParent();
      return;
    default:
      TSubWindow::EvChar(m);
  }
}

// --- range, value and radix ------------------------------------------------

int TInsWindow::SetRange(const std::string& text) {
  const std::optional<std::pair<std::int32_t, std::int32_t>> range = ParseIndexRange(text);
  if (!range) return 0;
  const InspectRange r = ApplyIndexRange({LineBase, LineCount, TopLine}, range->first, range->second, Rows);
  LineBase = r.lineBase;
  LineCount = r.lineCount;
  TopLine = OldTopLine = r.topLine;
  RangeExpression = ExpressionText;
  RangeLineCount = LineCount;
  ListCursorRow = OldListCursorRow = 1;
  // The window takes up to ten rows of the new range.
  const int wanted = static_cast<int>(std::min<std::uint32_t>(LineCount, kRangeDialogRows));
  if (wanted != Rows) {
    RECT w{};
    GetWindowRect(Handle(), &w);
    MapWindowPoints(nullptr, Client().Handle(), reinterpret_cast<POINT*>(&w), 2);
    w.bottom -= (Rows - wanted) * CellHeight();
    const RECT client = Client().ClientRect();
    if (w.bottom > client.bottom) OffsetRect(&w, 0, client.bottom - w.bottom);
    MoveWindow(Handle(), w.left, w.top, w.right - w.left, w.bottom - w.top, TRUE);
  }
  ResetLines(1);
  return 1;
}

int TInsWindow::ChangeValue(const std::string& text) {
  std::string expression, line;
  GetCursorItem(expression, line);
  if (!ValidateExpression("(" + expression + ")=" + text)) return 0;
  Refresh();
  static constexpr std::uint8_t kDataKinds[] = {kWatchKind, kMemoryKind, kRegisterKind, kStackKind, kLocalKind, 0xFF};
  RefreshWindowList(kDataKinds);
  return 1;
}

void TInsWindow::CmRadix() {
  InspectRadix = InspectRadix == kDecimal ? kHex : kDecimal;
  Refresh();
}

void TInsWindow::CeInspect(win::CommandEnabler& ce) { ce.Enable(ListCursorRow != 0); }
void TInsWindow::CeRange(win::CommandEnabler& ce) { ce.Enable(mode_ == kPointerTarget || mode_ == kElements); }
void TInsWindow::CeChange(win::CommandEnabler& ce) { ce.Enable(!IsCursorExpandable()); }

// --- opening ---------------------------------------------------------------

POINT InspectPointBelow(const TQVWindow& window, int row) {
  POINT at{window.CellWidth(), (row + 1) * window.CellHeight()};
  MapWindowPoints(window.Handle(), window.Client().Handle(), &at, 1);
  return at;
}

void OpenInspectWindow(POINT at, const std::string& header, const std::string& expression) {
  win::MdiClient* client = FrameClient();
  if (!client) return;
  int open = 0;
  for (TInsWindow* w = InspectList; w; w = w->InspectNext) ++open;
  if (open >= kMaxInspectWindows) {
    MessageBeep(MB_OK);
    return;
  }
  InspectOpening = 1;
  auto* window = new TInsWindow(*client, win::LoadResourceString(kCaptionPrefix) + expression, at, header, expression);
  window->SetMenuDescriptor(IDR_WINDOW_BASE + kInspectKind);
  window->SetIcon(IDR_WINDOW_BASE + kInspectKind);
  if (!window->Create()) delete window;
  InspectOpening = 0;
}

void CloseInspectWindow() {
  if (InspectList && !DelayedActivation && !InspectOpening) DestroyInspectWindow(*InspectList);
}

}  // namespace melotax::ui
