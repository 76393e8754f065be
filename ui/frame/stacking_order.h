#pragma once
// The order in which the frame creates its windows: one slot per stacking
// position, filled from the z-order each window's settings record holds.
#include <array>
#include <cstdint>

namespace melotax::ui {

inline constexpr int kStackedWindows = 12;  // kinds 0-8 and 10-12
inline constexpr int kNoWindow = -1;

// zOrders: per stacked window (in kind order) its saved z-order, 0 for none;
// a zero takes `copied` (the first window's value), above 12 becomes 12.
// Windows whose z-order clashes take the first free slot and their z-order
// becomes that slot's. Answers slot n (z-order n + 1) to stacked-window index.
std::array<int, kStackedWindows> AssignStackingSlots(std::array<std::uint8_t, kStackedWindows>& zOrders);

}  // namespace melotax::ui
