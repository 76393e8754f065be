/*
 * Measures and paints the text panes and command buttons of a bar. A gadget reports the size it
 * wants, the bar gives it its bounds, and Paint draws inside them. The setters answer whether
 * anything changed and leave the repainting to the caller. A button makes its greyed picture once,
 * when it is built, and Paint then picks between the two bitmaps by the enabled state.
 */
#include "ui/framework/gadgets.h"

#include <algorithm>
#include <vector>

#include "ui/framework/application.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

namespace {
constexpr int kGlyphSize = 20;
// Leaves 2 pixels round the glyph, enough for the edge and for the shift by one when the button is
// down.
constexpr int kButtonSize = 24;

// A greyed copy of a glyph: its picture etched in shadow with a highlight
// below and to the right, on the face colour of its corner pixel.
HBITMAP EtchedGlyph(HBITMAP glyph) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kGlyphSize;
  // A negative height asks for rows from the top down, so pixels[0] is the top left corner.
  info.bmiHeader.biHeight = -kGlyphSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(kGlyphSize * kGlyphSize);
  HDC screen = GetDC(nullptr);
  int rows = GetDIBits(screen, glyph, 0, kGlyphSize, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // Fewer rows than asked for count as failure; the button then has no greyed picture.
  if (rows != kGlyphSize) return nullptr;
  const DWORD face = pixels[0];
  // A COLORREF keeps red in the low byte, a 32-bit DIB pixel keeps blue there: RGB(192, 128, 64)
  // is 0x4080C0 and becomes 0xC08040.
  auto rgb = [](COLORREF c) { return static_cast<DWORD>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
  std::vector<DWORD> etched(pixels.size(), rgb(GetSysColor(COLOR_BTNFACE)));
  for (int y = 0; y < kGlyphSize; ++y)
    for (int x = 0; x < kGlyphSize; ++x) {
      // Pixels of the corner's colour are background, wherever they lie; the mask drops the unused
      // top byte.
      if ((pixels[y * kGlyphSize + x] & 0xFFFFFF) == (face & 0xFFFFFF)) continue;
      if (x + 1 < kGlyphSize && y + 1 < kGlyphSize)
        etched[(y + 1) * kGlyphSize + x + 1] = rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    }
  // The shadow needs a second pass after all highlights. If (5,5) and (6,6) both belong to the
  // picture, the first puts a highlight on (6,6), which must end as shadow.
  for (int i = 0; i < kGlyphSize * kGlyphSize; ++i)
    if ((pixels[i] & 0xFFFFFF) != (face & 0xFFFFFF)) etched[i] = rgb(GetSysColor(COLOR_BTNSHADOW));
  void* bits = nullptr;
  HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (result) std::copy(etched.begin(), etched.end(), static_cast<DWORD*>(bits));
  return result;
}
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
  // A fixed width includes the margins. By characters, 10 at an average of 7 pixels with margins
  // of 2 give 74, and a border makes it 76.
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
  // Undoes the sum in DesiredSize: a bordered pane 76 wide leaves 76 - 2 - 4 = 70 pixels for the
  // text.
  InflateRect(&r, -BorderWidth(), -BorderWidth());
  r.left += marginLeft_;
  r.right -= marginRight_;
  return r;
}

void TextGadget::Paint(const Dc& dc) const {
  RECT inner = PaintBorder(dc);
  dc.SetColours(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
  std::wstring text = Widen(text_);
  // DT_NOPREFIX shows an ampersand as itself; DT_VCENTER works with single-line text only.
  UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER |
                (align_ == GadgetAlign::Center  ? DT_CENTER
                 : align_ == GadgetAlign::Right ? DT_RIGHT
                                                : DT_LEFT);
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &inner, format);
}

// --- buttons ------------------------------------------------------------------

ButtonGadget::ButtonGadget(UINT command, UINT glyphResource) : Gadget(static_cast<int>(command)) {
  glyph_ = static_cast<HBITMAP>(
      LoadImageW(Application::Instance(), MAKEINTRESOURCEW(glyphResource), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (glyph_) greyed_ = EtchedGlyph(glyph_);
}

ButtonGadget::~ButtonGadget() {
  if (glyph_) DeleteObject(glyph_);
  if (greyed_) DeleteObject(greyed_);
}

bool ButtonGadget::SetEnabled(bool on) {
  if (enabled_ == on) return false;
  enabled_ = on;
  // A greyed button must not stay sunk from a press.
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
  // The old edge and picture are wiped first, since the picture moves by a pixel between up and
  // down.
  FillRect(dc.Get(), &r, GetSysColorBrush(COLOR_BTNFACE));
  bool down = pressed_ || checked_;
  DrawEdge(dc.Get(), &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  HBITMAP picture = enabled_ ? glyph_ : greyed_;
  if (!picture) return;
  int x = r.left + (r.right - r.left - kGlyphSize) / 2 + (down ? 1 : 0);
  int y = r.top + (r.bottom - r.top - kGlyphSize) / 2 + (down ? 1 : 0);
  HDC memory = CreateCompatibleDC(dc.Get());
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(dc.Get(), x, y, kGlyphSize, kGlyphSize, memory, 0, 0, SRCCOPY);
  // The bitmap is taken out of the context before that is deleted, so it can be selected again at
  // the next paint and deleted by the destructor.
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace melotax::win
