/*
 * Stores the caret cell first and polls afterwards, so a poll that unwinds still leaves the caret
 * placed.
 */
#include "kernel/task/gui_caret.h"

#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"

namespace melotax {

CaretPosition CaretPos;

void SetGuiCaret(int column, int row) {
  CaretPos = {static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row)};
  if (InCmdTask) Hooks.PollRunAtCaret();
}

void HideGuiCaret() { CaretPos = {}; }

}  // namespace melotax
