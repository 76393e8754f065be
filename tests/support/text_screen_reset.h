// The text screen put back to a known state between tests (and benchmarks)
// that draw on it without a command task.
#pragma once

#include "kernel/screen/text_screen.h"

namespace melotax::test {

// The console selected, a code pane of `codeRows` rows (its cursor on its
// first row) above a command pane of `commandRows` rows, every cell blank
// with the normal attribute, the scroll-back ring empty and no
// escape or lead byte pending.
inline void ResetTextScreen(int codeRows, int commandRows) {
  CurrentScreenWindow = ScreenConsole;
  CodeRows = static_cast<std::uint16_t>(codeRows);
  CmdRows = static_cast<std::uint16_t>(commandRows);
  ScreenWindowContexts[ScreenCodePane] = {0, 1, 1, 1};  // the split sets its rows
  SetScreenSplit(0);
  InitTextScreen();
  ClearScreenRows(ScreenRows + 1);
  TextAttr = AttrNormal;
  WindowColumns = ScreenColumns;
  DbcsLeadPending = 0;
}

}  // namespace melotax::test
