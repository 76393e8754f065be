#include "kernel/task/gui_caret.h"

#include "kernel/input/key_hooks.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"

namespace melotax {

void SetGuiCaret(int column, int row) {
  KeyHooks.SetGuiCaret(column, row);
  if (InCmdTask) Hooks.PollRunAtCaret();
}

}  // namespace melotax
