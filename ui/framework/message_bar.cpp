/*
 * Shows one line of CP932 text inside a sunken border. SetText stores the text and invalidates the
 * window, and the WM_PAINT handler later draws whatever is stored.
 */
#include "ui/framework/message_bar.h"

#include "ui/framework/gdi.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

const ResponseTable<MessageBar>& MessageBar::Responses() {
  static const auto table = ResponseTable<MessageBar>().On(WM_PAINT, &MessageBar::EvPaint);
  return table;
}

MessageBar::MessageBar(Window& frame) : Window(&frame) {
  Attr().style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  Attr().x = Attr().y = 0;
  Attr().w = 100;
  Attr().h = 20;
}

// The height set here replaces the provisional one from the constructor, and MdiFrame::Relayout
// keeps it when docking the bar. A font 16 high gives 22, of which EvPaint leaves 18 for the text.
void MessageBar::SetupWindow() {
  // One line of the fixed system font plus a recessed border.
  HDC dc = GetDC(Handle());
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The old font goes back in before the context is released.
  SelectObject(dc, old);
  ReleaseDC(Handle(), dc);
  SetWindowPos(Handle(), nullptr, 0, 0, Attr().w, tm.tmHeight + 6, SWP_NOMOVE | SWP_NOZORDER);
}

bool MessageBar::Find(Message& m) { return Responses().Dispatch(*this, m) || Window::Find(m); }

void MessageBar::SetText(const std::string& cp932) {
  // Setting the same text again causes no repaint.
  if (cp932 == text_) return;
  text_ = cp932;
  Invalidate();
}

void MessageBar::EvPaint(Message&) {
  PaintDc dc(Handle());
  RECT r = ClientRect();
  DrawEdge(dc.Get(), &r, BDR_SUNKENOUTER, BF_RECT);
  dc.Select(GetStockObject(SYSTEM_FIXED_FONT));
  dc.SetColours(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
  std::wstring text = Widen(text_);
  RECT inner{r.left + 3, r.top + 2, r.right - 3, r.bottom - 2};
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
}

}  // namespace melotax::win
