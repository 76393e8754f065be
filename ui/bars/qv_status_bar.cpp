/*
 * Shows a fixed-width PC pane beside a status text pane that takes the remaining width, or, while
 * a hint is set, the hint alone across the bar. The setters store text in the gadgets and
 * invalidate a pane only when its text or colour mode changed; the status pane's colour is looked
 * up through the global StatusBar when it paints.
 */
#include "ui/bars/qv_status_bar.h"

#include <algorithm>

#include "kernel/services/error_report.h"
#include "kernel/services/status_line.h"
#include "resources/resource_ids.h"
#include "ui/framework/text_codec.h"

namespace melotax::ui {

TQVStatusBar* StatusBar = nullptr;

namespace {
constexpr int kPcCharacters = 8;
constexpr int kStatusCharacters = 10;
constexpr int kHintLeft = 5;

HFONT FixedFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT)); }
}  // namespace

void TQVText::Paint(const win::Dc& dc) const {
  RECT inner = PaintBorder(dc);
  dc.Select(FixedFont());
  std::wstring text = win::Widen(Text());
  SIZE extent{};
  GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
  int x = inner.left;
  int free = (inner.right - inner.left) - extent.cx;
  // Text narrower than the pane is shifted by the space left: 40 free pixels move it 40 when
  // right-aligned and 20 when centred. Text that is too wide starts at the left edge and is
  // clipped, so its beginning stays readable.
  if (free > 0 && Align() == win::GadgetAlign::Right) x += free;
  if (free > 0 && Align() == win::GadgetAlign::Center) x += free / 2;
  COLORREF fore = RGB(0, 0, 0), back = RGB(255, 255, 255);
  if (Id() == kStatusTextPane) {
    // StatusBar is null until the application has made the bar, and a paint before that uses the
    // normal colours.
    std::uint32_t mode = StatusBar ? StatusBar->StatusColourMode : kStatusNormal;
    // The mode can outlast its message, so empty text falls through to the button colours instead
    // of leaving a red or yellow block.
    if (mode == kStatusError && !text.empty()) {
      fore = RGB(255, 255, 255);
      back = RGB(255, 0, 0);
    } else if (mode == kStatusQuiet && !text.empty()) {
      fore = RGB(0, 0, 255);
      back = RGB(255, 255, 0);
    } else {
      fore = GetSysColor(COLOR_BTNTEXT);
      back = GetSysColor(COLOR_BTNFACE);
    }
  }
  dc.SetColours(fore, back);
  ExtTextOutW(dc.Get(), x, inner.top, ETO_OPAQUE | ETO_CLIPPED, &inner, text.c_str(), static_cast<UINT>(text.size()),
              nullptr);
}

TQVStatusBar::TQVStatusBar(win::FrameWindow& parent) : win::StatusBar(parent, win::Font(FixedFont())) {
  Attr().menuOrId = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(CM_STATUSBAR));
  // The PC pane keeps the width of eight characters of the fixed font.
  auto pc = std::make_unique<TQVText>(kPcPane, win::GadgetBorder::Plain, win::GadgetAlign::Left, kPcCharacters);
  pc->SetMargins(1, 1);
  HDC screen = GetDC(nullptr);
  {
    // The inner scope ends the wrapper before ReleaseDC gives up the handle it was built on.
    win::Dc dc(screen);
    dc.Select(FixedFont());
    SIZE eight{};
    GetTextExtentPoint32W(dc.Get(), L"00000000", kPcCharacters, &eight);
    pc->SetFixedWidth(eight.cx + 2);
  }
  ReleaseDC(nullptr, screen);
  Insert(std::move(pc));
  auto status =
      std::make_unique<TQVText>(kStatusTextPane, win::GadgetBorder::None, win::GadgetAlign::Left, kStatusCharacters);
  status->SetWideAsPossible(true);
  Insert(std::move(status));
}

// Relies on the constructor having inserted a TQVText under each StatusPane id; the downcast holds
// for no other gadget type.
TQVText& TQVStatusBar::Pane(StatusPane pane) const { return static_cast<TQVText&>(*GadgetWithId(pane)); }

void TQVStatusBar::SetStatusText(const std::string& text, std::uint32_t mode) {
  // SetText stands first because it also stores the text; after a true mode comparison the ||
  // would skip it.
  bool changed = Pane(kStatusTextPane).SetText(text) || mode != StatusColourMode;
  StatusColourMode = mode;
  if (changed) InvalidateGadget(Pane(kStatusTextPane));
}

void TQVStatusBar::SetPcText(const std::string& text) {
  if (Pane(kPcPane).SetText(text)) InvalidateGadget(Pane(kPcPane));
}

const std::string& TQVStatusBar::StatusText() const { return Pane(kStatusTextPane).Text(); }
const std::string& TQVStatusBar::PcText() const { return Pane(kPcPane).Text(); }

void TQVStatusBar::SetHintText(const std::string& hint) {
  HintShown = hint.empty() ? 0 : 1;
  // A quiet message is not held for its ticks once a bar hint covered it;
  // taking a hint away uncovers it, which must not drop it unseen.
  if (!hint.empty() && (StatusShown & ErrorWordQuiet)) StatusShown = 0;
  win::StatusBar::SetHintText(hint);
}

void TQVStatusBar::PaintGadgets(const win::Dc& dc, bool erase, const RECT& rect) {
  if (HintText().empty()) {
    win::StatusBar::PaintGadgets(dc, erase, rect);
    return;
  }
  // Only the hint part of a command's string (hint, line feed, short label).
  std::wstring hint = win::Widen(HintText().substr(0, HintText().find('\n')));
  RECT client = ClientRect();
  InflateRect(&client, -1, -1);
  dc.Select(FixedFont());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc.Get(), &tm);
  dc.SetColours(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
  // Centres the line by the inset bottom edge: a bar 24 pixels high has bottom 23 here, so a
  // 16-pixel font starts at (23 - 16) / 2 = 3.
  ExtTextOutW(dc.Get(), kHintLeft, (client.bottom - tm.tmHeight) / 2, ETO_OPAQUE, &client, hint.c_str(),
              static_cast<UINT>(hint.size()), nullptr);
}

}  // namespace melotax::ui
