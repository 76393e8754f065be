#pragma once
// Per-window layout and look: one record per window kind, then frame and client.
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

namespace melotax::ui {

struct WindowSettings {
  RECT rect{0, 0, 400, 300};
  std::uint8_t showState = 0;  // 0 normal, 1 iconic, 2 maximised
  std::uint8_t zOrder = 0;     // 1..12, 0 none
  std::uint8_t flags = 0;
  COLORREF background = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  COLORREF highlight = RGB(0, 0, 192);
  LONG fontHeight = -14, fontWidth = 0, fontWeight = FW_NORMAL;
  BYTE italic = 0, outPrecision = OUT_DEFAULT_PRECIS, clipPrecision = CLIP_DEFAULT_PRECIS, quality = DEFAULT_QUALITY,
       pitchAndFamily = FIXED_PITCH | FF_MODERN, charSet = SHIFTJIS_CHARSET;
  std::string faceName = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ ゴシック" in CP932
};

inline constexpr int kFrameRecord = 13;
inline constexpr int kClientRecord = 14;

// Records 0-12 by window kind, 13 frame, 14 MDI client.
std::array<WindowSettings, 15>& WindowSettingsTable();

}  // namespace melotax::ui
