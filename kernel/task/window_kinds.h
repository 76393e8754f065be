#pragma once
// The debugger's window kinds. The hand-off records carry them (the sender of
// a key, the window a request activates), so the kernel owns the numbering.
#include <cstdint>

namespace melotax {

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

}  // namespace melotax
