#include "debug/code/code_focus_key.h"

#include "kernel/codeview/code_view.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/line_editor.h"
#include "kernel/task/error_trap.h"

namespace melotax {

namespace {

// The current-line bar shows where the code cursor is while the keys drive it.
void ToggleCodeFocus() {
  if (CodeWindowFocus) {
    HideCurrentLineBar();
    CodeWindowFocus = 0;
  } else {
    CodeWindowFocus = 1;
    ShowCurrentLineBar();
  }
  PlaceCaret();
}

}  // namespace

void InstallCodeFocusKey() { KeyHooks.ToggleCodeFocus = ToggleCodeFocus; }

}  // namespace melotax
