#pragma once
// The debugger's window kinds: each indexes the window table, the settings
// records, the titles, the layout keys and the windows' menus.
#include <cstdint>

namespace melotax::ui {

enum WindowKind : std::uint16_t {
  kWatchKind = 0,
  kMemoryKind,
  kRegisterKind,
  kStackKind,
  kLocalKind,
  kBacktraceKind,
  kBreakKind,
  kMemoKind,
  kHistoryKind,
  kInspectKind,
  kCommandKind,
  kCodeKind,
  kCode1Kind
};
inline constexpr int kWindowKinds = 13;

}  // namespace melotax::ui
