#include "ui/framework/gadgets.h"

#include <algorithm>

#include "ui/framework/application.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

namespace {
constexpr int kGlyphSize = 20;
constexpr int kButtonSize = 24;
}  // namespace

// --- text ---------------------------------------------------------------------

bool TextGadget::SetText(const std::string& text) {
  if (text == text_) return false;
  text_ = text;
  return true;
}

SIZE TextGadget::DesiredSize(const Dc& dc) const {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc.Get(), &tm);
  int inner = fixedWidth_ ? fixedWidth_ : characters_ * tm.tmAveCharWidth + marginLeft_ + marginRight_;
  return {inner + 2 * BorderWidth(), tm.tmHeight + 2 * BorderWidth() + 2};
}

RECT TextGadget::PaintBorder(const Dc& dc) const {
  RECT r = Bounds();
  if (border_ == GadgetBorder::Plain) {
    HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);
    FrameRect(dc.Get(), &r, frame);
  } else if (border_ == GadgetBorder::Recessed) {
    DrawEdge(dc.Get(), &r, BDR_SUNKENOUTER, BF_RECT);
  }
  InflateRect(&r, -BorderWidth(), -BorderWidth());
  r.left += marginLeft_;
  r.right -= marginRight_;
  return r;
}

void TextGadget::Paint(const Dc& dc) const {
  RECT inner = PaintBorder(dc);
  dc.SetColours(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
  std::wstring text = Widen(text_);
  UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER |
                (align_ == GadgetAlign::Center  ? DT_CENTER
                 : align_ == GadgetAlign::Right ? DT_RIGHT
                                                : DT_LEFT);
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &inner, format);
}

// --- buttons ------------------------------------------------------------------

ButtonGadget::ButtonGadget(UINT command, UINT glyphResource) : Gadget(static_cast<int>(command)) {
  glyph_ = static_cast<HBITMAP>(
      LoadImageW(Application::Instance(), MAKEINTRESOURCEW(glyphResource), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

ButtonGadget::~ButtonGadget() {
  if (glyph_) DeleteObject(glyph_);
}

bool ButtonGadget::SetEnabled(bool on) {
  if (enabled_ == on) return false;
  enabled_ = on;
  if (!on) pressed_ = false;
  return true;
}

bool ButtonGadget::SetChecked(bool on) {
  if (checked_ == on) return false;
  checked_ = on;
  return true;
}

bool ButtonGadget::SetPressed(bool on) {
  if (pressed_ == on) return false;
  pressed_ = on;
  return true;
}

SIZE ButtonGadget::DesiredSize(const Dc&) const { return {kButtonSize, kButtonSize}; }

void ButtonGadget::Paint(const Dc& dc) const {
  RECT r = Bounds();
  FillRect(dc.Get(), &r, GetSysColorBrush(COLOR_BTNFACE));
  bool down = pressed_ || checked_;
  DrawEdge(dc.Get(), &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  if (!glyph_) return;
  int x = r.left + (r.right - r.left - kGlyphSize) / 2 + (down ? 1 : 0);
  int y = r.top + (r.bottom - r.top - kGlyphSize) / 2 + (down ? 1 : 0);
  if (enabled_) {
    HDC memory = CreateCompatibleDC(dc.Get());
    HGDIOBJ old = SelectObject(memory, glyph_);
    BitBlt(dc.Get(), x, y, kGlyphSize, kGlyphSize, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  } else {
    DrawStateW(dc.Get(), nullptr, nullptr, reinterpret_cast<LPARAM>(glyph_), 0, x, y, kGlyphSize, kGlyphSize,
               DST_BITMAP | DSS_DISABLED);
  }
}

}  // namespace melotax::win
