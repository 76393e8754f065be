/*
 * Computes rectangles without touching any window. TileLayout walks the columns from left to
 * right, consuming kinds in order through one shared index, with the main column first when any of
 * its kinds is present. ScaleFor yields the factors that ScaleRect then applies to each recorded
 * rectangle.
 */
#include "ui/frame/window_layout.h"

#include <algorithm>

#include "kernel/task/window_kinds.h"

namespace melotax::ui {

namespace {

// The grid gets floor(sqrt(n - m)) columns, plus one for the main column when m > 0: n = 12 and m
// = 5 leave 7 windows, so 2 + 1 = 3. The answer is at least 1 even with no windows, and TileLayout
// divides by it.
int ColumnCount(int n, int m) {
  if (n == m) return 1;
  int k = 2;
  while (k * k <= n - m) ++k;
  return m == 0 ? k - 1 : k;
}

std::int32_t Scaled(std::int32_t value, std::int64_t factor) {
  return static_cast<std::int32_t>((value * factor + 5000) / 10000);
}

}  // namespace

std::vector<TiledWindow> TileLayout(const std::vector<int>& kinds, int width, int height) {
  std::vector<TiledWindow> placed;
  const int n = static_cast<int>(kinds.size());
  const int m = static_cast<int>(std::count_if(kinds.begin(), kinds.end(), [](int kind) {
    return std::find(kTileOrder.begin(), kTileOrder.begin() + kMainColumnKinds, kind) !=
           kTileOrder.begin() + kMainColumnKinds;
  }));
  const int c = ColumnCount(n, m);
  const int W = width, H = height;
  int b = n / c, w = W / c, r = 0, x = 0;
  std::size_t next = 0;
  for (int column = 0; column < c && next < kinds.size(); ++column) {
    if (m > 0) {
      if (column == 0) {
        b = m;
        if (c == 2) {
          w = 2 * W / 3;
          if (w > 100) w -= 15;
        } else if (c > 2) {
          w = W / 2;
        }
      } else if (column == 1) {
        b = (n - m) / (c - 1);
        w = (W - w) / (c - 1);
      }
      // Two of m + 1 shares, for a code window on top: with m = 3 and H = 600 it gets 300, leaving
      // 150 for each of the other two. A column that starts with another kind gets even shares
      // instead.
      r = 2 * H / (m + 1);
    }
    // The last column takes the windows and pixels that the integer divisions left over.
    if (column == c - 1) {
      b = n - static_cast<int>(next);
      w = W - x;
    }
    if (kinds[next] != kCodeKind) r = H / std::max(b, 1);
    int top = 0, bottom = r;
    for (int i = 0; i < b && next < kinds.size(); ++i) {
      const int kind = kinds[next++];
      const bool last = i == b - 1;
      // Not being last guarantees a partner in this column for the second push_back.
      if (kind == kRegisterKind && b > 1 && !last) {
        // The register window and the next share a double-height cell.
        const int cell = b == 2 ? H : 2 * bottom;
        placed.push_back({kind, {x, top, x + w / 2, cell}});
        ++i;
        placed.push_back({kinds[next++], {x + w / 2, top, x + w, i == b - 1 ? H : cell}});
        top = cell;
        bottom = top + r;
        continue;
      }
      if (last) bottom = H;
      placed.push_back({kind, {x, top, x + w, bottom}});
      // The first code window keeps a double share; the rest share what is left.
      if (kind == kCodeKind && !last) r = (H - r) / (b - 1);
      top = bottom;
      bottom = top + r;
    }
    x += w;
  }
  return placed;
}

// A client recorded 800 wide and now 1000 gives 12500, so a left edge of 200 moves to 250.
LayoutScale ScaleFor(const LayoutRect& recordedClient, int width, int height) {
  LayoutScale scale;
  if (recordedClient.right > 0) scale.x = std::int64_t{width} * 10000 / recordedClient.right;
  if (recordedClient.bottom > 0) scale.y = std::int64_t{height} * 10000 / recordedClient.bottom;
  return scale;
}

// Edges are scaled, not widths, so windows that shared an edge still share it after rounding.
LayoutRect ScaleRect(const LayoutRect& rect, LayoutScale scale) {
  return {Scaled(rect.left, scale.x), Scaled(rect.top, scale.y), Scaled(rect.right, scale.x),
          Scaled(rect.bottom, scale.y)};
}

}  // namespace melotax::ui
