/*
 * Hands the caret cell to a hook and, within the command task, polls afterwards.
 */
#include "kernel/gui_caret.h"

#include "kernel/handoff.h"
#include "kernel/key_hooks.h"
#include "kernel/subsystem_hooks.h"

namespace melotax {

void SetGuiCaret(int column, int row) {
  KeyHooks.SetGuiCaret(column, row);
  if (InCmdTask) Hooks.PollRunAtCaret();
}

}  // namespace melotax
