#pragma once
// Per-window layout and look: one record per window kind, then frame and
// client. The project file keeps them (the layout keys 600 + record).
#include <array>
#include <cstdint>
#include <string>

namespace melotax::ui {

// Child windows in the MDI client's coordinates, the frame in the screen's.
struct LayoutRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  bool operator==(const LayoutRect&) const = default;
};

// Show states of a record.
enum : std::uint8_t {
  kShowNormal = 0,
  kShowIconic = 1,
  kShowMaximized = 2,
  kShowReplace = 4,  // re-place the window from the record at its next placement save
};

struct WindowSettings {
  LayoutRect rect{0, 0, 400, 300};
  std::uint8_t showState = kShowNormal;
  std::uint8_t zOrder = 0;  // 1 (bottom) .. 12 (top), 0 none
  std::uint8_t flags = 0;   // placement flags
  // Windows colour values: red in the low byte, then green, then blue. While
  // the frame is maximised its record keeps the normal left and right edges
  // in the first two.
  std::uint32_t background = 0xFFFFFF;
  std::uint32_t text = 0x000000;
  std::uint32_t highlight = 0xC00000;
  std::int32_t fontHeight = -14, fontWidth = 0, fontWeight = 400;
  std::uint8_t italic = 0, outPrecision = 0, clipPrecision = 0, quality = 0;
  std::uint8_t pitchAndFamily = 0x31;  // fixed pitch, modern family
  std::uint8_t charSet = 128;          // Shift JIS
  // At most 31 characters (CP932).
  std::string faceName = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ ゴシック"
};
inline constexpr std::size_t kFaceNameMax = 31;

inline constexpr int kFrameRecord = 13;
inline constexpr int kClientRecord = 14;
inline constexpr int kSettingsRecords = 15;

// Records 0-12 by window kind, 13 frame, 14 MDI client.
std::array<WindowSettings, kSettingsRecords>& WindowSettingsTable();

}  // namespace melotax::ui
