#pragma once
// The registry of server windows in the shared memory block "I_am_Server":
// up to ten (id, window) pairs that programs of the session find each other
// by. A window joining is announced to every registered window with message
// 1174, one leaving with 1175 (wParam the id).
#include <windows.h>

#include <cstdint>

namespace melotax::ui {

inline constexpr UINT kServerJoinedMessage = 1174;
inline constexpr UINT kServerLeftMessage = 1175;
// The id the debugger's frame registers under.
inline constexpr std::uint16_t kDebuggerServerId = 1;

// 1 when the pair was added (the block stays open while registered), 0 when
// the block is full, the pair is there already or the block cannot be had.
int RegisterServerWindow(HWND window, std::uint16_t id);
// Takes the pair out when it is there; the block is closed in every case.
void UnregisterServerWindow(HWND window, std::uint16_t id);

}  // namespace melotax::ui
