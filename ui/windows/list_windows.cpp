/*
 * Maps a window kind to a newly made window of the matching class, giving each the same MDI client
 * and title. The caller owns the result.
 */
#include "ui/windows/list_windows.h"

#include "ui/windows/backtrace_window.h"
#include "ui/windows/break_window.h"
#include "ui/windows/history_window.h"
#include "ui/windows/local_window.h"
#include "ui/windows/memory_window.h"
#include "ui/windows/reg_window.h"
#include "ui/windows/stack_window.h"
#include "ui/windows/watch_window.h"

namespace melotax::ui {

// A new list window needs a case here, and its class must derive from TSubWindow to fit the return
// type.
std::unique_ptr<TSubWindow> MakeListWindow(int kind, win::MdiClient& client, const std::string& title) {
  switch (kind) {
    case kWatchKind:
      return std::make_unique<TWatchWindow>(client, title);
    case kMemoryKind:
      return std::make_unique<TMemoryWindow>(client, title);
    case kRegisterKind:
      return std::make_unique<TRegWindow>(client, title);
    case kStackKind:
      return std::make_unique<TStackWindow>(client, title);
    case kLocalKind:
      return std::make_unique<TLocalWindow>(client, title);
    case kBacktraceKind:
      return std::make_unique<TBtraceWindow>(client, title);
    case kBreakKind:
      return std::make_unique<TBreakWindow>(client, title);
    case kHistoryKind:
      return std::make_unique<THistoryWindow>(client, title);
    default:
      // Kinds without a case give a null pointer, so a caller must test the result before using
      // it.
      return nullptr;
  }
}

}  // namespace melotax::ui
