/*
 * Lays out gadgets in a row or a column, paints them and turns clicks on the buttons among them
 * into commands for the frame. LayoutSession fits the bar's thickness to the gadgets, then
 * PlaceGadgets shares out its length; a change of size needs just the second step. A press lives
 * in held_ from button down until the release or the loss of the capture, and ShowHint passes the
 * hint of the pointed or pressed button to the hint target. At idle time the buttons ask along the
 * frame's route whether their commands are enabled.
 */
#include "ui/framework/gadget_window.h"

#include <algorithm>

#include "ui/framework/strings.h"

namespace melotax::win {

namespace {

// Enabler of one bar button.
class ButtonEnabler : public CommandEnabler {
 public:
  ButtonEnabler(GadgetWindow& bar, ButtonGadget& button)
      : CommandEnabler(button.Command()), bar_(bar), button_(button) {}
  void Enable(bool on) override {
    // Idle processing asks again and again, so the button is repainted when its state has changed
    // and not on every call.
    if (button_.SetEnabled(on)) bar_.InvalidateGadget(button_);
  }
  void SetCheck(bool on) override {
    if (button_.SetChecked(on)) bar_.InvalidateGadget(button_);
  }
  void SetText(const char*) override {}

 private:
  GadgetWindow& bar_;
  ButtonGadget& button_;
};

bool Contains(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

}  // namespace

const ResponseTable<GadgetWindow>& GadgetWindow::Responses() {
  static const auto table = ResponseTable<GadgetWindow>()
                                .On(WM_PAINT, &GadgetWindow::EvPaint)
                                .On(WM_SIZE, &GadgetWindow::EvSize)
                                .On(WM_LBUTTONDOWN, &GadgetWindow::EvLButtonDown)
                                .On(WM_LBUTTONUP, &GadgetWindow::EvLButtonUp)
                                .On(WM_MOUSEMOVE, &GadgetWindow::EvMouseMove)
                                .On(WM_MOUSELEAVE, &GadgetWindow::EvMouseLeave)
                                .On(WM_CAPTURECHANGED, &GadgetWindow::EvCaptureChanged);
  return table;
}

GadgetWindow::GadgetWindow(FrameWindow& frame, BarDirection direction, Font font)
    : Window(&frame), frame_(frame), direction_(direction), font_(std::move(font)) {
  Attr().style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  Attr().x = Attr().y = 0;
  // A provisional size: LayoutSession replaces the thickness once the window exists.
  Attr().w = Attr().h = 30;
}

GadgetWindow::~GadgetWindow() = default;

bool GadgetWindow::Find(Message& m) { return Responses().Dispatch(*this, m) || Window::Find(m); }

void GadgetWindow::Insert(std::unique_ptr<Gadget> gadget) {
  gadgets_.push_back(std::move(gadget));
  // Without a window there is nothing to measure on; SetupWindow later lays out what was inserted
  // before.
  if (Handle()) LayoutSession();
}

void GadgetWindow::RemoveAll() {
  // Both pointers lead into gadgets_, so they are cleared before the buttons are destroyed.
  held_ = nullptr;
  hinted_ = nullptr;
  gadgets_.clear();
  if (Handle()) LayoutSession();
}

Gadget* GadgetWindow::GadgetWithId(int id) const {
  for (const auto& g : gadgets_)
    if (g->Id() == id) return g.get();
  return nullptr;
}

void GadgetWindow::SetDirection(BarDirection direction) {
  direction_ = direction;
  if (Handle()) LayoutSession();
}

void GadgetWindow::SetHintMode(HintMode mode) {
  hintMode_ = mode;
  // A hint shown under the old mode might never get the event that ends it, so it is taken down
  // here.
  ShowHint(nullptr);
}

void GadgetWindow::SetupWindow() { LayoutSession(); }

// Fits the thickness and keeps the length the window already has. A row of 24 pixel buttons with a
// margin of 2 becomes 24 + 2 * 2 = 28 pixels high.
void GadgetWindow::LayoutSession() {
  // The bar's thickness across its direction: the thickest gadget and the margins.
  HDC screen = GetDC(Handle());
  int thickness = 0;
  {
    Dc dc(screen);
    dc.Select(font_.Get());
    for (const auto& g : gadgets_) {
      SIZE s = g->DesiredSize(dc);
      thickness = std::max<int>(thickness, direction_ == BarDirection::Horizontal ? s.cy : s.cx);
    }
  }
  ReleaseDC(Handle(), screen);
  thickness += 2 * Margin();
  RECT r{};
  GetWindowRect(Handle(), &r);
  int w = direction_ == BarDirection::Horizontal ? r.right - r.left : thickness;
  int h = direction_ == BarDirection::Horizontal ? thickness : r.bottom - r.top;
  SetWindowPos(Handle(), nullptr, 0, 0, std::max(w, 1), std::max(h, 1), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // WM_SIZE comes when the size really changes, so a bar that kept its size needs its gadgets
  // placed here.
  PlaceGadgets();
  Invalidate();
}

// Wide gadgets share what the others leave. In a row 300 pixels long with margins of 2 the room is
// 296; if the other gadgets use 56, two wide ones get (296 - 56) / 2 = 120 each.
void GadgetWindow::PlaceGadgets() {
  RECT client = ClientRect();
  HDC screen = GetDC(Handle());
  std::vector<SIZE> sizes;
  {
    Dc dc(screen);
    dc.Select(font_.Get());
    for (const auto& g : gadgets_) sizes.push_back(g->DesiredSize(dc));
  }
  ReleaseDC(Handle(), screen);
  const bool across = direction_ == BarDirection::Horizontal;
  const int room = (across ? client.right : client.bottom) - 2 * Margin();
  int used = 0, wide = 0;
  for (size_t i = 0; i < gadgets_.size(); ++i) {
    if (gadgets_[i]->WideAsPossible())
      ++wide;
    else
      used += across ? sizes[i].cx : sizes[i].cy;
  }
  int at = Margin();
  for (size_t i = 0; i < gadgets_.size(); ++i) {
    int length = across ? sizes[i].cx : sizes[i].cy;
    // A wide gadget never gets less than it asks for, so in a short bar the last gadgets run past
    // the end.
    if (gadgets_[i]->WideAsPossible()) length = std::max(length, (room - used) / std::max(wide, 1));
    RECT b = across ? RECT{at, Margin(), at + length, client.bottom - Margin()}
                    : RECT{Margin(), at, client.right - Margin(), at + length};
    gadgets_[i]->SetBounds(b);
    at += length;
  }
}

void GadgetWindow::InvalidateGadget(const Gadget& gadget) const {
  // The background is erased too: a text pane does not fill its whole rectangle, and a longer old
  // text would show beside the new one.
  if (Handle()) InvalidateRect(Handle(), &gadget.Bounds(), TRUE);
}

void GadgetWindow::EvSize(Message& m) {
  PlaceGadgets();
  Invalidate();
  m.result = DefaultProcessing(m);
}

void GadgetWindow::PaintEdge(const Dc& dc, const RECT& client) {
  RECT r = client;
  DrawEdge(dc.Get(), &r, BDR_RAISEDINNER, BF_RECT);
}

void GadgetWindow::PaintGadgets(const Dc& dc, bool, const RECT& rect) {
  for (const auto& g : gadgets_) {
    RECT overlap{};
    if (IntersectRect(&overlap, &g->Bounds(), &rect)) g->Paint(dc);
  }
}

void GadgetWindow::EvPaint(Message&) {
  PaintDc dc(Handle());
  dc.Select(font_.Get());
  PaintEdge(dc, ClientRect());
  PaintGadgets(dc, dc.Erase(), dc.InvalidRect());
}

ButtonGadget* GadgetWindow::ButtonAt(POINT p) const {
  for (const auto& g : gadgets_)
    if (auto* b = dynamic_cast<ButtonGadget*>(g.get()); b && Contains(b->Bounds(), p)) return b;
  return nullptr;
}

void GadgetWindow::ShowHint(const ButtonGadget* button) {
  // Moves within one button end here, so its string is not loaded again for each of them.
  if (button == hinted_) return;
  hinted_ = button;
  if (!hintTarget_) return;
  // A command's string is its hint, a line feed and a short label.
  hintTarget_->SetHintText(button ? LoadResourceString(button->Command()) : std::string());
}

void GadgetWindow::EvLButtonDown(Message& m) {
  // The coordinates are signed: with the mouse captured the pointer may be left of or above the
  // bar, and 0xFFFB must read as -5, not 65531.
  POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
  ButtonGadget* b = ButtonAt(p);
  if (!b || !b->Enabled()) return;
  held_ = b;
  // The capture brings the moves and the release here even when the pointer has left the bar.
  SetCapture(Handle());
  if (b->SetPressed(true)) InvalidateGadget(*b);
  if (hintMode_ == HintMode::PressHints) ShowHint(b);
}

// The click counts if the button is let go over itself while still enabled. The command is posted,
// not sent, so it runs after this handler has returned.
void GadgetWindow::EvLButtonUp(Message& m) {
  ButtonGadget* b = held_;
  if (!b) return;
  POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
  bool inside = Contains(b->Bounds(), p);
  // ReleaseCapture sends WM_CAPTURECHANGED at once; with held_ already cleared, EvCaptureChanged
  // takes the press as finished.
  held_ = nullptr;
  if (b->SetPressed(false)) InvalidateGadget(*b);
  ReleaseCapture();
  if (hintMode_ == HintMode::PressHints) ShowHint(nullptr);
  // A button's click becomes the frame's command, as a menu item's would.
  if (inside && b->Enabled()) frame_.Post(WM_COMMAND, b->Command(), 0);
}

void GadgetWindow::EvMouseMove(Message& m) {
  POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
  if (held_) {
    // The held button comes up while the pointer is off it and sinks again on return; other
    // buttons do not react meanwhile.
    if (held_->SetPressed(Contains(held_->Bounds(), p))) InvalidateGadget(*held_);
    return;
  }
  if (hintMode_ != HintMode::EnterHints) return;
  ShowHint(ButtonAt(p));
  if (!trackingLeave_) {
    // Windows reports one leave per request, so EvMouseLeave clears the flag and the next move
    // asks again.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
}

void GadgetWindow::EvMouseLeave(Message&) {
  trackingLeave_ = false;
  if (!held_) ShowHint(nullptr);
}

void GadgetWindow::EvCaptureChanged(Message& m) {
  // Another window took the mouse: the press is dropped and no command is posted.
  if (held_ && reinterpret_cast<HWND>(m.lParam) != Handle()) {
    if (held_->SetPressed(false)) InvalidateGadget(*held_);
    held_ = nullptr;
  }
}

void GadgetWindow::IdleAction() {
  for (const auto& g : gadgets_)
    if (auto* b = dynamic_cast<ButtonGadget*>(g.get())) {
      ButtonEnabler ce(*this, *b);
      // A command nobody handles is greyed.
      if (!frame_.RouteEnabler(ce)) ce.Enable(false);
    }
}

// --- status bar ---------------------------------------------------------------

StatusBar::StatusBar(FrameWindow& frame, Font font) : GadgetWindow(frame, BarDirection::Horizontal, std::move(font)) {}

void StatusBar::SetHintText(const std::string& hint) {
  // An unchanged hint causes no repaint; a new one repaints the whole bar.
  if (hint == hint_) return;
  hint_ = hint;
  Invalidate();
}

void StatusBar::PaintEdge(const Dc& dc, const RECT& client) {
  RECT r = client;
  DrawEdge(dc.Get(), &r, BDR_SUNKENOUTER, BF_RECT);
}

}  // namespace melotax::win
