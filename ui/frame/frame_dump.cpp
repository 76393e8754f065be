#include "ui/frame/frame_dump.h"

#include <windows.h>

#include "ui/bars/qv_status_bar.h"
#include "ui/bars/tool_bars.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/main_frame.h"
#include "ui/framework/mdi.h"
#include "ui/framework/text_codec.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

namespace {

std::string Numbers(std::initializer_list<long> values) {
  std::string out;
  for (long v : values) {
    out += ' ';
    out += std::to_string(v);
  }
  return out;
}

std::string Title(HWND window) {
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 255);
  return win::Narrow(title);
}

std::string BarLines(const win::MdiFrame& frame, HWND barHandle) {
  auto* bar = dynamic_cast<win::GadgetWindow*>(win::Window::FromHandle(barHandle));
  if (!bar) return {};
  std::string out = "bar" +
                    Numbers({static_cast<long>(GetDlgCtrlID(barHandle)), frame.IsBarShown(*bar),
                             bar->Direction() == win::BarDirection::Vertical}) +
                    "\r\n";
  for (const auto& g : bar->Gadgets()) {
    auto* button = dynamic_cast<const win::ButtonGadget*>(g.get());
    if (!button) continue;
    const RECT& r = button->Bounds();
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(barHandle, &middle);
    out += "button" +
           Numbers({static_cast<long>(GetDlgCtrlID(barHandle)), static_cast<long>(button->Command()), button->Enabled(),
                    middle.x, middle.y}) +
           "\r\n";
  }
  return out;
}

// The MDI client numbers its list of open windows in the Window menu from here.
constexpr UINT kFirstWindowListId = 0xFF00;

// Every item of a menu and its sub-menus with its state as the last pass of
// command enabling left it.
std::string MenuLines(HMENU menu) {
  std::string out;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      out += MenuLines(sub);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // Separators, and the client's list of open windows, carry no command.
    if ((state & MF_SEPARATOR) || id >= kFirstWindowListId) continue;
    out += "menu" + Numbers({static_cast<long>(id), !(state & (MF_GRAYED | MF_DISABLED)), (state & MF_CHECKED) != 0}) +
           "\r\n";
  }
  return out;
}

}  // namespace

std::string FrameDump() {
  auto* frame = dynamic_cast<win::MdiFrame*>(MainFrame);
  if (!frame || !frame->Handle()) return {};
  std::string out;
  RECT f{};
  GetWindowRect(frame->Handle(), &f);
  out += "frame" + Numbers({f.left, f.top, f.right, f.bottom, IsIconic(frame->Handle()), IsZoomed(frame->Handle())}) +
         "\r\n";
  // The first paint's work done: the windows made and placed, the sections read.
  auto* program = dynamic_cast<QV_Frame*>(frame);
  out += std::string("ready ") + (program && program->HbpRecord ? "1" : "0") + "\r\n";
  RECT c = frame->Client().ClientRect();
  POINT origin{0, 0};
  ClientToScreen(frame->Client().Handle(), &origin);
  out += "client" + Numbers({origin.x, origin.y, c.right, c.bottom}) + "\r\n";
  if (StatusBar) {
    out += "status " + std::to_string(StatusBar->StatusColourMode) + " " + StatusBar->StatusText() + "\r\n";
    out += "pc " + StatusBar->PcText() + "\r\n";
    out += "hint " + StatusBar->HintText() + "\r\n";
  }
  for (HWND h = GetWindow(frame->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out += BarLines(*frame, h);
  if (HMENU bar = GetMenu(frame->Handle())) {
    // The menu bar's titles (their middles on the screen), then every item.
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      RECT r{};
      if (GetMenuItemRect(frame->Handle(), bar, static_cast<UINT>(i), &r))
        out += "popup" + Numbers({i, (r.left + r.right) / 2, (r.top + r.bottom) / 2}) + "\r\n";
    }
  }
  if (program && program->OpenPopup && IsMenu(program->OpenPopup)) out += MenuLines(program->OpenPopup);
  // A dialog open over the frame (a common dialog among them), by its title.
  if (HWND dialog = GetLastActivePopup(frame->Handle()); dialog && dialog != frame->Handle())
    out += "dialog " + Title(dialog) + "\r\n";
  for (TQVWindow* w : WindowTable) {
    if (!w || !w->Handle()) continue;
    RECT r{};
    GetWindowRect(w->Handle(), &r);
    MapWindowPoints(nullptr, frame->Client().Handle(), reinterpret_cast<POINT*>(&r), 2);
    out += "window" + Numbers({w->Kind, r.left, r.top, r.right, r.bottom, w->IsIconic(), w->IsMaximized()}) + " " +
           Title(w->Handle()) + "\r\n";
  }
  return out;
}

}  // namespace melotax::ui
