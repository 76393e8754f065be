/*
 * Lays out the debugger's windows inside the MDI client and passes keys to the active one. Tiling
 * and rescaling write rectangles into the shared settings table first, and the windows then take
 * them from their records. The client's own record keeps the size those rectangles were made for,
 * and the next rescale measures from it.
 */
#include "ui/frame/mdi_client.h"

#include <vector>

#include "resources/resource_ids.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/window_layout.h"
#include "ui/project/layout_options.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

namespace {

// Null both for an empty table slot and for a window object without a handle, so callers need one
// test.
TQVWindow* OpenWindow(int kind) {
  TQVWindow* w = WindowTable[static_cast<std::size_t>(kind)];
  return w && w->Handle() ? w : nullptr;
}

// The room the windows have: the client's window less its edge, whether or
// not it shows scroll bars at the moment.
LayoutRect ClientLayoutSize(const win::MdiClient& client) {
  RECT window{}, edge{};
  GetWindowRect(client.Handle(), &window);
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(client.Handle(), GWL_STYLE)) & ~(WS_HSCROLL | WS_VSCROLL);
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(client.Handle(), GWL_EXSTYLE));
  // Grown around an empty rectangle, edge holds just the borders: 2 pixels a side give {-2, -2, 2,
  // 2}, so 4 come off the width and the height.
  AdjustWindowRectEx(&edge, style, FALSE, exStyle);
  return {0, 0, (window.right - window.left) - (edge.right - edge.left),
          (window.bottom - window.top) - (edge.bottom - edge.top)};
}

// A window goes to its record's rectangle at its next placement save.
void Replace(TQVWindow& w) {
  w.Settings->showState = kShowReplace;
  w.SavePlacement();
}

}  // namespace

const win::ResponseTable<TMDICltNEW>& TMDICltNEW::Responses() {
  static const auto table = win::ResponseTable<TMDICltNEW>()
                                .On(WM_KEYDOWN, &TMDICltNEW::EvKeyDown)
                                .On(WM_SYSKEYDOWN, &TMDICltNEW::EvSysKeyDown)
                                .OnCommand(CM_TILECHILDREN, &TMDICltNEW::CmTileChildren)
                                .OnCommand(CM_CASCADECHILDREN, &TMDICltNEW::CmCascadeChildren);
  return table;
}

bool TMDICltNEW::Find(win::Message& m) { return Responses().Dispatch(*this, m) || ZvMDIClient::Find(m); }
bool TMDICltNEW::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || ZvMDIClient::FindEnabler(ce);
}

void TMDICltNEW::RestoreActiveWindow() const {
  if (win::MdiChild* active = ActiveChild(); active && active->IsMaximized())
    Send(WM_MDIRESTORE, reinterpret_cast<WPARAM>(active->Handle()));
}

void TMDICltNEW::CmTileChildren() {
  RestoreActiveWindow();
  std::vector<int> kinds;
  for (int kind : kTileOrder)
    if (TQVWindow* w = OpenWindow(kind); w && !w->IsIconic()) kinds.push_back(kind);
  LayoutRect size = ClientLayoutSize(*this);
  // Without this the next rescale would measure from an older size and scale the fresh tiles
  // wrongly.
  WindowSettingsTable()[kClientRecord].rect = size;
  for (const TiledWindow& t : TileLayout(kinds, size.right, size.bottom)) {
    TQVWindow* w = OpenWindow(t.kind);
    w->Settings->rect = t.rect;
    Replace(*w);
  }
  CmArrangeIcons();
}

void TMDICltNEW::CmCascadeChildren() {
  RestoreActiveWindow();
  for (int kind = 0; kind < kWindowKinds; ++kind)
    if (TQVWindow* w = OpenWindow(kind); w && kind != kInspectKind && !w->IsIconic())
      WindowSettingsTable()[static_cast<std::size_t>(kind)].flags = 0;
  CmCascade();
  CmArrangeIcons();
  WindowSettingsTable()[kClientRecord].rect = ClientLayoutSize(*this);
}

// Before the windows exist the keys go nowhere.
void TMDICltNEW::EvKeyDown(win::Message& m) {
  if (!WindowsCreated) return;
  if (TQVWindow* w = OpenWindow(ActiveKind)) {
    win::Message forwarded{w->Handle(), m.id, m.wParam, m.lParam};
    w->EvKeyDown(forwarded);
  }
}

void TMDICltNEW::EvSysKeyDown(win::Message& m) {
  if (!WindowsCreated) return;
  if (TQVWindow* w = OpenWindow(ActiveKind)) {
    win::Message forwarded{w->Handle(), m.id, m.wParam, m.lParam};
    // Unlike plain keys, these go through the window's whole message handling, and its result
    // becomes the client's.
    m.result = w->HandleMessage(forwarded);
  }
}

void RescaleWindowLayout(win::MdiClient& client) {
  WindowSettings& frame = WindowSettingsTable()[kFrameRecord];
  HWND frameHandle = MainFrameHandle();
  if (frameHandle && IsIconic(frameHandle)) {
    // Leaves before the client's size is recorded, so after a restore the scale still starts from
    // the size before minimising.
    frame.showState = kShowIconic;
    return;
  }
  if (frameHandle && !IsZoomed(frameHandle)) {
    RECT r{};
    GetWindowRect(frameHandle, &r);
    frame.showState = kShowNormal;
    frame.rect = FromRect(r);
  } else if (frameHandle && frame.showState != kShowMaximized) {
    // Maximised: the normal left and right edges wait in the colour fields.
    frame.background = static_cast<std::uint32_t>(frame.rect.left);
    // The casts keep negative edges: -8 is stored as 4294967288 and is -8 again when the frame's
    // constructor casts it back.
    frame.text = static_cast<std::uint32_t>(frame.rect.right);
    frame.showState = kShowMaximized;
  }
  client.CmArrangeIcons();
  LayoutRect& recorded = WindowSettingsTable()[kClientRecord].rect;
  LayoutRect size = ClientLayoutSize(client);
  // The scale has to be taken first: recorded refers into the table, and the next line overwrites
  // the old size.
  LayoutScale scale = ScaleFor(recorded, size.right, size.bottom);
  recorded = size;
  // The size is recorded even with scaling off, so switching it on later does not apply the
  // earlier changes in one jump.
  if (!ProportionalResize) return;
  for (int kind = 0; kind < kWindowKinds; ++kind) {
    TQVWindow* w = OpenWindow(kind);
    if (!w || kind == kInspectKind) continue;
    // Minimised and maximised windows get only their record scaled and are not moved here.
    w->Settings->rect = ScaleRect(w->Settings->rect, scale);
    if (!w->IsIconic() && !w->IsMaximized()) Replace(*w);
  }
}

}  // namespace melotax::ui
