/*
 * Holds the state that the debugger's windows share and the operations that act on a window chosen
 * by its kind. A null slot in the window table means that the kind has no window, so the
 * operations test the slot, and mostly the handle too, before they send anything.
 */
#include "ui/windows/window_table.h"

#include "ui/console/command_core.h"
#include "ui/console/text_screen_window.h"
#include "ui/windows/qv_window.h"
#include "ui/windows/window_order.h"

namespace melotax::ui {

std::array<TQVWindow*, kWindowKinds> WindowTable{};
std::uint16_t ActiveKind = kCommandKind;
std::uint16_t StatusHintKind = 0;
std::uint32_t WindowsClosing = 0;
TMainWindow* ActiveCodeWindow = nullptr;
std::uint32_t TickCount = 0;
TQVWindow* SelectionWindow = nullptr;
std::uint32_t LastPopupTick = 0;
SelectionColumnsRecord SelectionColumns;
std::int32_t SelectionRow = 0;
std::int32_t SelectionScroll = 0;
std::uint16_t DelayedActivation = 0;
std::uint16_t InspectOpening = 0;
ComboHistory FindHistory;
ComboHistory RangeHistory;
ComboHistory ChangeHistory;
ComboHistory ExpressionHistory;
ComboHistory BreakAddressHistory;

namespace {
constexpr DWORD kAbortLimitMs = 10000;
}  // namespace

// An iconic window is restored, the active one is minimised and any other is brought to the top,
// so choosing the same kind twice in a row can hide it again.
void ActivateWindowKind(int kind) {
  TQVWindow* w = kind >= 0 && kind < kWindowKinds ? WindowTable[kind] : nullptr;
  if (!w || !w->Handle()) return;
  if (w->IsIconic())
    w->Send(WM_SYSCOMMAND, SC_RESTORE);
  else if (kind == ActiveKind)
    w->Send(WM_SYSCOMMAND, SC_MINIMIZE);
  else
    w->BringToTop();
  // ActiveKind is read again after the calls above: if they changed it, the selection of the newly
  // active window is the one reset.
  if (TQVWindow* active = WindowTable[ActiveKind]) active->SelectState = 0;
}

void NextWindowKind(bool backward) {
  // The test accepts only windows that exist and are not iconic, so the table entry of a returned
  // kind can be used below without another check.
  int kind = NextUsableKind(ActiveKind, backward, [](int k) {
    TQVWindow* w = WindowTable[k];
    return w && w->Handle() && !w->IsIconic();
  });
  if (kind < 0) return;
  WindowTable[kind]->BringToTop();
  WindowTable[kind]->SelectState = 0;
}

void ToggleMaximize() {
  TQVWindow* w = WindowTable[ActiveKind];
  if (!w || !w->Handle()) return;
  w->Client().Send(w->IsMaximized() ? WM_MDIRESTORE : WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(w->Handle()));
}

void RefreshWindowList(const std::uint8_t* kinds) {
  // A number outside the table is skipped like an empty slot; the list must end with 0xFF or the
  // loop runs past it.
  for (; *kinds != 0xFF; ++kinds)
    if (TQVWindow* w = *kinds < kWindowKinds ? WindowTable[*kinds] : nullptr) w->Refresh();
}

void PostCoreKey(std::uint16_t code) {
  // Without a live code window the key is posted under the command kind.
  PostRunKey(code, ActiveCodeWindow ? ActiveCodeWindow->Kind : std::uint16_t{kCommandKind});
  if (ActiveCodeWindow && ActiveCodeWindow->Handle()) ActiveCodeWindow->Post(WM_TIMER, 0, 0);
}

std::uint16_t GetShiftState() {
  std::uint16_t bits = 0;
  if (GetKeyState(VK_SHIFT) < 0) bits |= ModShift;
  if (GetKeyState(VK_MENU) < 0) bits |= ModAlt;
  if (GetKeyState(VK_CONTROL) < 0) bits |= ModCtrl;
  return bits;
}

void AbortBusyCore() {
  DWORD start = GetTickCount();
  CommandCore& core = Core();
  // Ends on the first of: ten seconds passed, state bit 8 clear, no live code window, or a
  // deferred error. The unsigned subtraction stays right when the tick counter wraps.
  while (GetTickCount() - start < kAbortLimitMs && (core.State() & 8) && ActiveCodeWindow && !core.DeferredError()) {
    // Escape (27) is set again on each pass, before the key is processed.
    core.SetKeyCharacter(27);
    core.SetKeyCode(0);
    core.SetKeyModifiers(0);
    // The qualified name runs TMainWindow's own version, whatever a derived class overrides.
    ActiveCodeWindow->TMainWindow::ProcessKey();
    core.RequestStop();
  }
  core.ClearHangNotice();
}

}  // namespace melotax::ui
