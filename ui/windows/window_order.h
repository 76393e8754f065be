#pragma once
// Which window kind Ctrl+Tab (or the task's next-window request) brings
// forward. Portable, so that it is tested natively.
#include <functional>

namespace melotax::ui {

// From `active`, steps up (wrapping 12 to 0) or down (0 to 12), at most 13
// steps, skipping the inspect kind and kinds `usable` refuses; -1 for none.
// Nothing moves while an inspect window is active.
int NextUsableKind(int active, bool backward, const std::function<bool(int kind)>& usable);

}  // namespace melotax::ui
