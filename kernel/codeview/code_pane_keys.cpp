// The keys and scroll commands that move through the code pane, as the key
// input reaches them.
#include "kernel/codeview/code_find.h"
#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/codeview/word_pick.h"
#include "kernel/input/key_hooks.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

// What the pane movements tell the key input: 0 moved, 3 nothing to do.
constexpr int kMoved = 0;
// Returned where the pane function gave false, so the sense turns round: true becomes 0 and false
// becomes 3.
constexpr int kDidNotMove = 3;
constexpr std::size_t kLineBufferSize = 1024;

// The word under the source cursor on the clipboard.
void CopyWordToClipboard() {
  std::string word;
  // A failed pick only beeps and returns before anything is posted, so the clipboard keeps what it
  // had.
  if (!PickWordFromSource(word, PickBracketInside)) {
    SoundBeep();
    return;
  }
  // The text must be in place before the request is posted, because the request itself names only
  // the action.
  SetMessageText(word);
  PostGuiRequest(GuiRequestCode::SetClipboard);
}

// The view mode decides where the text comes from; the string stays empty when the picker stores
// nothing.
std::string PickAtCodeCursor() {
  std::string picked;
  if (CodeViewMode == ViewSource)
    PickWordFromSource(picked, PickInteractive);
  else
    GetOperandAtCursor(picked);
  return picked;
}

}  // namespace

void InstallCodePaneKeys() {
  KeyHooks.SourceCursorLeft = [](int toStart) { CodeCursorLeft(toStart != 0); };
  KeyHooks.SourceCursorRight = [](int toEnd) { CodeCursorRight(toEnd != 0); };
  KeyHooks.SourceWordLeft = CodeCursorWordLeft;
  KeyHooks.SourceWordRight = CodeCursorWordRight;
  KeyHooks.FitCodeCursor = FitCodeCursor;
  KeyHooks.SwitchCodeView = SwitchCodeViewFromKey;
  KeyHooks.ViewHistoryStep = [](int direction) { return StepViewHistory(direction) != 0; };
  KeyHooks.CodePageUp = [](int toTop) { return CodePageUp(toTop != 0) ? kMoved : kDidNotMove; };
  KeyHooks.CodePageDown = [](int toEnd) { return CodePageDown(toEnd != 0) ? kMoved : kDidNotMove; };
  // The line moves drop their result, unlike the page moves above.
  KeyHooks.CodeLineUp = [] { CodeLineUp(); };
  KeyHooks.CodeLineDown = [] { CodeLineDown(); };
  KeyHooks.CodeThumbDrag = CodeThumbDrag;
  KeyHooks.UpdateCodeScrollThumb = [] {
    // The guard lives to the end of the lambda, so the position is worked out and posted with the
    // code pane selected, and the caller's window comes back afterwards.
    CodePaneSelection pane;
    UpdateCodeScrollThumb();
  };
  KeyHooks.CodeViewLineText = [](char* buffer, std::uint32_t index) {
    // The hook passes no size, so a caller's buffer must hold at least kLineBufferSize (1024)
    // bytes.
    return GetCodeViewLineText(buffer, kLineBufferSize, index);
  };
  KeyHooks.CodeCaretCell = [](int& column, int& row) {
    // The row is shared by both views, but disassembly keeps its column in DisasmPickColumn.
    column = CodeViewMode == ViewSource ? CodeCursor.screenColumn : DisasmPickColumn;
    row = CodeCursor.screenRow;
  };
  KeyHooks.FindTextInWindow = FindTextInWindow;
  KeyHooks.CycleDisasmPickColumn = CycleDisasmPickColumn;
  KeyHooks.WordAtCodeCursor = WordAtCodeCursor;
  KeyHooks.PickAtCodeCursor = PickAtCodeCursor;
  KeyHooks.CopyWordToClipboard = CopyWordToClipboard;
}

}  // namespace melotax
