#pragma once
// The geometry of the MDI client's own Tile and of the proportional
// re-layout: pure arithmetic on the settings records' rectangles.
#include <array>
#include <cstdint>
#include <vector>

#include "ui/windows/window_settings.h"

namespace melotax::ui {

// The order Tile places windows in; the first five form the main column.
inline constexpr std::array<int, 12> kTileOrder = {11, 12, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr int kMainColumnKinds = 5;

struct TiledWindow {
  int kind;
  LayoutRect rect;
};
// kinds: the windows to tile (open and not minimised) in kTileOrder; width
// and height: the area to fill.
std::vector<TiledWindow> TileLayout(const std::vector<int>& kinds, int width, int height);

// Scale factors (in 1/10000) from the recorded client size to a new one; a
// recorded size of zero scales by one.
struct LayoutScale {
  std::int64_t x = 10000, y = 10000;
};
LayoutScale ScaleFor(const LayoutRect& recordedClient, int width, int height);
LayoutRect ScaleRect(const LayoutRect& rect, LayoutScale scale);

}  // namespace melotax::ui
