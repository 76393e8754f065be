/*
 * Walks the ring of window kinds one step at a time until the caller's test accepts one.
 */
#include "ui/windows/window_order.h"

namespace melotax::ui {

namespace {
constexpr int kKinds = 13;
constexpr int kInspect = 9;
}  // namespace

int NextUsableKind(int active, bool backward, const std::function<bool(int kind)>& usable) {
  if (active == kInspect) return -1;
  int kind = active;
  for (int step = 0; step < kKinds; ++step) {
    // Adding 12 instead of subtracting 1 keeps the remainder non-negative: backward from 0 gives
    // 12.
    kind = backward ? (kind + kKinds - 1) % kKinds : (kind + 1) % kKinds;
    if (kind != kInspect && usable(kind)) return kind;
  }
  return -1;
}

}  // namespace melotax::ui
