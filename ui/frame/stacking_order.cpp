/*
 * Turns saved z-orders into a permutation, so that each window ends in exactly one slot and its
 * z-order is rewritten to match. Values are normalised first, then windows are placed by rising
 * z-order, and those still at zero fill the gaps.
 */
#include "ui/frame/stacking_order.h"

namespace melotax::ui {

namespace {
int FirstFreeSlot(const std::array<int, kStackedWindows>& slots) {
  for (int s = 0; s < kStackedWindows; ++s)
    if (slots[s] == kNoWindow) return s;
  return kNoWindow;
}
}  // namespace

std::array<int, kStackedWindows> AssignStackingSlots(std::array<std::uint8_t, kStackedWindows>& zOrders) {
  for (auto& z : zOrders) {
    if (z == 0) z = zOrders[0];
    if (z > kStackedWindows) z = kStackedWindows;
  }
  std::array<int, kStackedWindows> slots;
  slots.fill(kNoWindow);
  // Needed because place() rewrites zOrders: a clashing window's new value may be one the loop has
  // yet to reach.
  std::array<bool, kStackedWindows> placed{};
  auto place = [&](int w, int slot) {
    slots[slot] = w;
    placed[w] = true;
    zOrders[w] = static_cast<std::uint8_t>(slot + 1);
  };
  for (int z = 1; z <= kStackedWindows; ++z)
    for (int w = 0; w < kStackedWindows; ++w)
      if (!placed[w] && zOrders[w] == z) place(w, slots[z - 1] == kNoWindow ? z - 1 : FirstFreeSlot(slots));
  // Every window gets a slot, even when no record gave it a z-order.
  for (int w = 0; w < kStackedWindows; ++w)
    if (!placed[w]) place(w, FirstFreeSlot(slots));
  return slots;
}

}  // namespace melotax::ui
