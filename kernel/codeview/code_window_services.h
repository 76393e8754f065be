// What the code windows ask of the code view directly: handing the one code
// pane between the two code windows, drawing the panes again after a window
// change, and the jump of the go-to-line dialog.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/codeview/code_view.h"

namespace melotax {

// The code view as a code window keeps it while the other window has the pane.
struct CodeViewStateRecord {
  std::uint32_t top = 0;  // address (disassembly) or line (source) of the first row
  CodeCursorState cursor;
  std::uint16_t hscroll = 0;
  std::uint16_t mode = ViewNothing;  // ViewDisassembly or ViewSource
  std::string file;                  // in source mode only
  int stepMode = 0;
  bool saved = false;  // the record holds a state
  std::uint16_t module = 0;
  std::uint32_t topLine = 0;  // the source line at the top
};

enum : int { SaveCodeViewState = 0, RestoreCodeViewState = 1 };
// SaveCodeViewState copies the view into the record and marks it saved;
// RestoreCodeViewState puts a saved record back (the file only in source
// mode). The pane is drawn again by RefreshAfterCommand.
void ExchangeCodeViewState(CodeViewStateRecord& record, int direction);

// The code pane drawn again in place, the command pane too once a window
// change came from the command window, and the caret placed again.
void RefreshAfterCommand();

// In source view text is a line number (digits only, else CmdError 1) and
// the source is shown from that line; in disassembly view it is an address
// in the memory map (else CmdError 108) where the view then starts.
void JumpCodeView(const char* text);

}  // namespace melotax
