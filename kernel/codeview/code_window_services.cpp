/*
 * Moves the single code pane's state in and out of a record, redraws the panes after such a
 * change, and jumps to a typed line or address. The state lives in globals shared with the rest of
 * the code view, so restoring a record changes nothing on screen until the refresh runs. Jumps
 * pick their reading of the text from the current view mode and draw at once.
 */
#include "kernel/codeview/code_window_services.h"

#include <cctype>

#include "kernel/codeview/code_view_internal.h"
#include "kernel/input/line_editor.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "kernel/task/window_kinds.h"

namespace melotax {

namespace {

enum : MessageId { MsgMapError = 108 };
constexpr std::uint32_t kMaxJumpLine = 0xFFFFFF;  // far beyond any source file; keeps the number from wrapping

// Once a window change came from the command window, its pane is drawn again
// with every refresh.
bool commandPaneFollows = false;

std::size_t TopRow() { return static_cast<std::size_t>(CodePaneTop()); }

void JumpToLine(const char* text) {
  std::uint32_t line = 0;
  const char* digits = text;
  // "12" and "12 " pass, while "" and "12a" are errors. The limit ends the loop before the number
  // can overflow, and digits left over after it then fail the blank test below.
  for (; std::isdigit(static_cast<unsigned char>(*text)) && line < kMaxJumpLine; ++text)
    line = line * 10 + static_cast<std::uint32_t>(*text - '0');
  if (text == digits || *SkipBlanksPtr(text) != '\0') {
    CmdError(MsgDataError);
    return;
  }
  ShowSourceKeepMode(CodeFileName, line);
}

void JumpToAddress(const char* text) {
  const char* end = nullptr;
  const std::uint32_t address = EvaluateNumber(text, &end);
  if (ErrorFlag) return;
  CodeViewServices* services = CodeViewServicesInstalled();
  // Tested before CodeViewAddress is set, so a refused address leaves the view where it was.
  // Without services the range is not tested.
  if (services != nullptr && !services->MemoryRange(address)) {
    CmdError(MsgMapError);
    return;
  }
  CodeViewAddress = address;
  ShowDisassemblyAt(0);
}

}  // namespace

void ExchangeCodeViewState(CodeViewStateRecord& record, int direction) {
  if (direction == SaveCodeViewState) {
    record.top = CodeRowTable.entry[TopRow()];
    record.cursor = CodeCursor;
    record.hscroll = CodeHScroll;
    record.mode = CodeViewMode;
    record.file = CodeViewMode == ViewSource ? CodeFileName : std::string();
    record.stepMode = StepMode;
    record.module = CodeModule;
    record.topLine = CodeViewMode == ViewSource ? record.top : 0;
    record.saved = true;
    return;
  }
  if (!record.saved) return;
  // The top row's entry is the seed from which the rows below are worked out again. In disassembly
  // CodeViewAddress has to follow it.
  CodeRowTable.entry[TopRow()] = record.top;
  CodeCursor = record.cursor;
  CodeHScroll = record.hscroll;
  CodeViewMode = record.mode;
  if (record.mode == ViewSource) CodeFileName = record.file;
  if (record.mode == ViewDisassembly) CodeViewAddress = record.top;
  StepMode = record.stepMode;
  CodeModule = record.module;
}

void RefreshAfterCommand() {
  RefreshCodeWindow();
  if (KeyEvent.windowKind == kCommandKind) commandPaneFollows = true;
  if (commandPaneFollows) RedrawCommandWindow(1);
  PlaceCaret();
  if (GuiRequest.code == GuiRequestCode::ActivateTwinCode) DirtyRects[PaneCommand].bottom = 0;
}

void JumpCodeView(const char* text) {
  const char* start = SkipBlanksPtr(text);
  if (CodeViewMode == ViewSource)
    JumpToLine(start);
  else
    JumpToAddress(start);
}

}  // namespace melotax
