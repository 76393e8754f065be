// The GUI caret as the task places it. While the user sits at the prompt the
// caret is placed again at every key wait, which makes each placement the
// idle poll of a target that runs freely.
#pragma once

#include <cstdint>

namespace melotax {

// The TextScreen cell the GUI shows its caret in; kCaretHidden in both words
// hides it. Rows up to CodeRows belong to the code window.
inline constexpr std::uint16_t kCaretHidden = 0xFFFF;
struct CaretPosition {
  std::uint16_t column = kCaretHidden;
  std::uint16_t row = kCaretHidden;
};
extern CaretPosition CaretPos;

// Shows the GUI caret at the cell. Inside the task it then polls a free run;
// a stop it finds unwinds to the command loop, which reports it, so callers
// must hold no state across the call.
void SetGuiCaret(int column, int row);
void HideGuiCaret();

}  // namespace melotax
