// The debugger windows' text search over their own lines.
#include "kernel/screen/text_search.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/framework/strings.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

namespace {
constexpr int kReadOnlyRow = 0xFFFF;
constexpr int kReadAheadRow = 0xFFFE;
constexpr std::uint16_t kNoLine = 0xFFFF;
constexpr std::uint16_t kNotFoundMessage = 721;
constexpr int kHistoryReadAhead = 100;
constexpr std::uint32_t kWaitCursorTicks = 10;
}  // namespace

// The base version ignores row and line and gives the text of the core's deferred error, cut to
// 1024 bytes.
std::uint16_t TQVWindow::GetLine(int, int, std::string& text) {
  text = win::LoadResourceString(Core().DeferredError()).substr(0, 1024);
  return 7;
}

// Returns 1 on a match and 0 otherwise, including a cancelled dialog or an empty pattern. `next`
// of 0 asks for the pattern; other values reuse the one selected in FindHistory.
int TQVWindow::SearchText(int next, int startLine, int lineCount) {
  if (Kind == kInspectKind) {
    if (startLine == 0) startLine = 1;
    if (lineCount <= 1) return 0;
  }
  std::string pattern;
  if (next == 0) {
    if (!RunFindDialog(*this, pattern)) return 0;
    // A new pattern clears the shown match for kinds 0 to 9; the command and code windows keep
    // theirs.
    if (Kind < kCommandKind) ShownFoundLine = 0;
  } else if (const std::string* selected = FindHistory.Selected()) {
    pattern = *selected;
  }
  if (pattern.empty()) return 0;

  HWND heartbeat = WindowTable[kCodeKind] ? WindowTable[kCodeKind]->Handle() : nullptr;
  std::uint32_t startTick = TickCount;
  HCURSOR restore = nullptr;
  SearchScan scan{pattern,        startLine,  lineCount, (SearchFlags & 1) != 0, Kind == kHistoryKind,
                  ShownFoundLine, FoundColumn};
  // Lines come through the virtual GetLine, so each window searches its own text; 0xFFFF from it
  // marks the end of the lines.
  SearchHit hit = ScanForText(
      scan, [&](int line, std::string& text) { return GetLine(kReadOnlyRow, line, text) != kNoLine; },
      [&] {
        // The heartbeat cannot run meanwhile: its waiting ticks are counted here.
        MSG pending;
        if (heartbeat && PeekMessageW(&pending, heartbeat, WM_TIMER, WM_TIMER, PM_NOREMOVE)) ++TickCount;
        // Past 10 ticks of 55 ms, a little over half a second, the wait cursor appears and the
        // former cursor is kept for restoring.
        if (TickCount - startTick > kWaitCursorTicks && !restore)
          restore = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
      });
  if (restore) SetCursor(restore);
  if (hit.result == SearchResult::Found) {
    FoundLine = hit.line + 1;
    FoundColumn = static_cast<std::uint16_t>(hit.column);
    FoundLength = static_cast<std::uint16_t>(pattern.size());
    if (Kind == kHistoryKind) {
      // The history window fetches the lines after a match ahead of showing them.
      std::string ahead;
      int i = 1;
      while (i <= kHistoryReadAhead && GetLine(kReadAheadRow, hit.line + i, ahead) != kNoLine) ++i;
    }
    return 1;
  }
  // The message is shown only for a completed search without a match; other outcomes return 0
  // silently.
  if (hit.result == SearchResult::NotFound) Core().ShowStatusMessage(kNotFoundMessage);
  return 0;
}

}  // namespace melotax::ui
