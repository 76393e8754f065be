/*
 * Handles the main window's commands, menus and closing: a response table hands the messages to
 * the handlers here. RouteCommand and RouteEnabler walk the same path, first the frame's windows
 * and then the current application, so an item's state is asked for where its command would go.
 * The items of a pop-up are asked just before it opens. Destroying the frame posts the quit
 * message.
 */
#include "ui/framework/frame_window.h"

#include "ui/framework/application.h"
#include "ui/framework/response_table.h"

namespace melotax::win {

namespace {
// Item ids from here up belong to Windows (MDI child list, system commands).
constexpr UINT kFirstSystemId = 0xFF00;
}  // namespace

// The table is built on the first call and shared by all frame windows.
const ResponseTable<FrameWindow>& FrameWindow::Responses() {
  static const auto table = ResponseTable<FrameWindow>()
                                .On(WM_DESTROY, &FrameWindow::EvDestroy)
                                .On(WM_CLOSE, &FrameWindow::EvClose)
                                .On(WM_INITMENUPOPUP, &FrameWindow::EvInitMenuPopup)
                                .On(WM_ENTERIDLE, &FrameWindow::EvEnterIdle);
  return table;
}

FrameWindow::FrameWindow(const std::string& title, UINT menuResource) {
  Attr().title = title;
  Attr().style = WS_OVERLAPPEDWINDOW;
  if (menuResource) {
    menu_ = LoadMenuW(Application::Instance(), MAKEINTRESOURCEW(menuResource));
    Attr().menuOrId = menu_;
  }
}

FrameWindow::~FrameWindow() {
  if (icon_) DestroyIcon(icon_);
}

void FrameWindow::SetIcon(UINT iconResource) {
  icon_ = LoadIconW(Application::Instance(), MAKEINTRESOURCEW(iconResource));
  if (Handle()) {
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
}

void FrameWindow::SetAccelerators(UINT resource) {
  accelerators_ = LoadAcceleratorsW(Application::Instance(), MAKEINTRESOURCEW(resource));
}

bool FrameWindow::PreProcessMessage(MSG& msg) {
  // TranslateAccelerator sends the command itself, so a message reported as consumed must not be
  // dispatched again. Without a table nothing is consumed.
  return accelerators_ && TranslateAcceleratorW(Handle(), accelerators_, &msg);
}

bool FrameWindow::Find(Message& m) { return Responses().Dispatch(*this, m) || Window::Find(m); }

bool FrameWindow::FindEnabler(CommandEnabler& ce) { return Window::FindEnabler(ce); }

bool FrameWindow::RouteCommand(Message& m) {
  if (RouteToWindows(m)) return true;
  Application* app = Application::Current();
  return app && app->Find(m);
}

bool FrameWindow::RouteEnabler(CommandEnabler& ce) {
  if (RouteEnablerToWindows(ce)) return true;
  Application* app = Application::Current();
  return app && app->FindEnabler(ce);
}

void FrameWindow::EnableMenuItems(HMENU popup) {
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    UINT id = GetMenuItemID(popup, i);
    // A separator has id 0 and an item that opens a submenu answers -1, so neither is a command to
    // ask about.
    if (id == 0 || id == static_cast<UINT>(-1) || id >= kFirstSystemId) continue;
    MenuItemEnabler ce(popup, static_cast<UINT>(i), id);
    // A command nobody handles is greyed.
    if (!RouteEnabler(ce)) ce.Enable(false);
  }
}

void FrameWindow::EvEnterIdle(Message& m) {
  // A modal dialog or box runs its own message loop: its idle moments get
  // the idle-time work (command enabling) as the application's loop does.
  if (m.wParam == MSGF_DIALOGBOX) IdleAction();
  m.result = DefaultProcessing(m);
}

void FrameWindow::EvInitMenuPopup(Message& m) {
  // A nonzero high word marks the window menu, whose items are not commands of this route.
  if (!HIWORD(m.lParam)) EnableMenuItems(reinterpret_cast<HMENU>(m.wParam));
  m.result = DefaultProcessing(m);
}

// Default processing is left out on purpose: for WM_CLOSE it would destroy the window whatever
// CloseWindow decides.
void FrameWindow::EvClose(Message&) { CloseWindow(); }

void FrameWindow::EvDestroy(Message& m) {
  m.result = DefaultProcessing(m);
  PostQuitMessage(0);
}

}  // namespace melotax::win
