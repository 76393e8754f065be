#include "ui/framework/mdi.h"

#include "ui/framework/application.h"
#include "ui/framework/message_bar.h"
#include "ui/framework/strings.h"

namespace melotax::win {

namespace {
constexpr UINT kFirstChildId = 0xFF00;
constexpr UINT kCmCascade = 24361, kCmTile = 24362, kCmArrangeIcons = 24364;
}  // namespace

// --- client ---------------------------------------------------------------

const ResponseTable<MdiClient>& MdiClient::Responses() {
  static const auto table = ResponseTable<MdiClient>()
                                .OnCommand(kCmCascade, &MdiClient::CmCascade)
                                .OnCommand(kCmTile, &MdiClient::CmTile)
                                .OnCommand(kCmArrangeIcons, &MdiClient::CmArrangeIcons);
  return table;
}

bool MdiClient::Find(Message& m) { return Responses().Dispatch(*this, m) || Window::Find(m); }
bool MdiClient::FindEnabler(CommandEnabler& ce) { return Responses().Enable(*this, ce) || Window::FindEnabler(ce); }

void* MdiClient::CreateData() {
  createData_.hWindowMenu = windowMenu_;
  createData_.idFirstChild = kFirstChildId;
  return &createData_;
}

MdiChild* MdiClient::ActiveChild() const {
  if (!Handle()) return nullptr;
  HWND active = reinterpret_cast<HWND>(Send(WM_MDIGETACTIVE));
  return dynamic_cast<MdiChild*>(Window::FromHandle(active));
}

// --- frame ----------------------------------------------------------------

const ResponseTable<MdiFrame>& MdiFrame::Responses() {
  static const auto table = ResponseTable<MdiFrame>()
                                .On(WM_SIZE, &MdiFrame::EvSize)
                                .On(WM_DESTROY, &MdiFrame::EvDestroy)
                                .On(WM_MENUSELECT, &MdiFrame::EvMenuSelect);
  return table;
}

MdiFrame::MdiFrame(const std::string& title, UINT menuResource, MdiClient& client)
    : FrameWindow(title, menuResource), client_(client) {
  client_.SetParentWindow(this);
}

void MdiFrame::SetupWindow() {
  FrameWindow::SetupWindow();
  client_.SetWindowMenu(WindowPopup());
  client_.Create();
  for (auto& b : bars_)
    if (b.bar->Parent() == this && !b.bar->Handle()) b.bar->Create();
}

HMENU MdiFrame::WindowPopup() const {
  // The Window pop-up is the last but two of the frame's own menu
  // (Window, Settings, Help end the bar), counted from the end so that
  // merged child pop-ups do not move it.
  HMENU bar = MenuBar();
  int count = bar ? GetMenuItemCount(bar) : 0;
  return count >= 3 ? GetSubMenu(bar, count - 3) : nullptr;
}

void MdiFrame::Insert(Window& bar, DockSide side, UINT toggleCommand) {
  bars_.push_back({&bar, side, toggleCommand, true});
  if (Handle()) {
    if (!bar.Handle()) bar.Create();
    Relayout();
  }
}

MdiFrame::DockedBar* MdiFrame::BarOf(UINT toggleCommand) {
  for (auto& b : bars_)
    if (toggleCommand && b.toggleCommand == toggleCommand) return &b;
  return nullptr;
}

void MdiFrame::ShowBar(Window& bar, bool shown) {
  for (auto& b : bars_)
    if (b.bar == &bar) b.shown = shown;
  if (bar.Handle()) bar.Show(shown ? SW_SHOWNA : SW_HIDE);
  Relayout();
}

bool MdiFrame::IsBarShown(const Window& bar) const {
  for (const auto& b : bars_)
    if (b.bar == &bar) return b.shown;
  return false;
}

void MdiFrame::Relayout() {
  if (!Handle()) return;
  RECT area = ClientRect();
  for (auto& b : bars_) {
    if (!b.shown || !b.bar->Handle()) continue;
    RECT br{};
    GetWindowRect(b.bar->Handle(), &br);
    int w = br.right - br.left, h = br.bottom - br.top;
    switch (b.side) {
      case DockSide::Top:
        MoveWindow(b.bar->Handle(), area.left, area.top, area.right - area.left, h, TRUE);
        area.top += h;
        break;
      case DockSide::Bottom:
        MoveWindow(b.bar->Handle(), area.left, area.bottom - h, area.right - area.left, h, TRUE);
        area.bottom -= h;
        break;
      case DockSide::Left:
        MoveWindow(b.bar->Handle(), area.left, area.top, w, area.bottom - area.top, TRUE);
        area.left += w;
        break;
    }
  }
  if (client_.Handle())
    MoveWindow(client_.Handle(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void MdiFrame::EvSize(Message& m) {
  // DefFrameProc would size the client over the whole area; the bars come first.
  if (m.wParam != SIZE_MINIMIZED) Relayout();
}

void MdiFrame::MergeChildMenu(HMENU childMenu) {
  HMENU bar = MenuBar();
  if (!bar) return;
  for (HMENU popup : mergedPopups_) {
    int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i)
      if (GetSubMenu(bar, i) == popup) {
        RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
        break;
      }
  }
  mergedPopups_.clear();
  if (childMenu) {
    HMENU windowPopup = WindowPopup();
    int count = GetMenuItemCount(bar);
    int at = 0;
    while (at < count && GetSubMenu(bar, at) != windowPopup) ++at;
    int n = GetMenuItemCount(childMenu);
    for (int i = 0; i < n; ++i) {
      wchar_t text[128] = {};
      GetMenuStringW(childMenu, static_cast<UINT>(i), text, 127, MF_BYPOSITION);
      HMENU popup = GetSubMenu(childMenu, i);
      if (!popup) continue;
      InsertMenuW(bar, static_cast<UINT>(at++), MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                  text);
      mergedPopups_.push_back(popup);
    }
  }
  if (Handle()) DrawMenuBar(Handle());
}

void MdiFrame::ForgetChildMenu(HMENU childMenu) {
  int n = childMenu ? GetMenuItemCount(childMenu) : 0;
  for (int i = 0; i < n; ++i)
    for (HMENU popup : mergedPopups_)
      if (GetSubMenu(childMenu, i) == popup) {
        MergeChildMenu(nullptr);
        return;
      }
}

void MdiFrame::EvDestroy(Message& m) {
  // The menu bar dies with the frame; the children's pop-ups are theirs.
  MergeChildMenu(nullptr);
  FrameWindow::EvDestroy(m);
}

void MdiFrame::EvMenuSelect(Message& m) {
  if (hintBar_) {
    UINT flags = HIWORD(m.wParam);
    bool closed = flags == 0xFFFF && !m.lParam;
    std::string hint;
    if (!closed && !(flags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU))) {
      // The command's string holds the long hint, a line feed and a short label.
      hint = LoadResourceString(LOWORD(m.wParam));
      hint = hint.substr(0, hint.find('\n'));
    }
    hintBar_->SetText(hint);
  }
  m.result = DefaultProcessing(m);
}

bool MdiFrame::PreProcessMessage(MSG& msg) {
  // Ctrl+Tab is left to the windows, which have their own window order.
  bool ctrlTab = msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0;
  if (!ctrlTab && client_.Handle() && TranslateMDISysAccel(client_.Handle(), &msg)) return true;
  return FrameWindow::PreProcessMessage(msg);
}

void MdiFrame::IdleAction() {
  for (auto& b : bars_)
    if (b.shown && b.bar->Handle()) b.bar->IdleAction();
}

bool MdiFrame::Find(Message& m) {
  if (IsCommand(m)) {
    if (DockedBar* b = BarOf(CommandId(m))) {
      ShowBar(*b->bar, !b->shown);
      return true;
    }
  }
  return Responses().Dispatch(*this, m) || FrameWindow::Find(m);
}

bool MdiFrame::FindEnabler(CommandEnabler& ce) {
  if (DockedBar* b = BarOf(ce.Id())) {
    ce.Enable(true);
    ce.SetCheck(b->shown);
    return true;
  }
  return FrameWindow::FindEnabler(ce);
}

bool MdiFrame::RouteToWindows(Message& m) {
  MdiChild* child = client_.ActiveChild();
  if (child && child->Find(m)) return true;
  return client_.Find(m) || Find(m);
}

bool MdiFrame::RouteEnablerToWindows(CommandEnabler& ce) {
  MdiChild* child = client_.ActiveChild();
  if (child && child->FindEnabler(ce)) return true;
  return client_.FindEnabler(ce) || FindEnabler(ce);
}

LRESULT MdiFrame::DefaultProcessing(Message& m) {
  return DefFrameProcW(m.window, client_.Handle(), m.id, m.wParam, m.lParam);
}

// --- child ----------------------------------------------------------------

const ResponseTable<MdiChild>& MdiChild::Responses() {
  static const auto table = ResponseTable<MdiChild>()
                                .On(WM_MDIACTIVATE, &MdiChild::EvMdiActivate)
                                .On(WM_INITMENUPOPUP, &MdiChild::EvInitMenuPopup);
  return table;
}

MdiChild::MdiChild(MdiClient& client, const std::string& title) : Window(&client), client_(client) {
  Attr().title = title;
  Attr().style = WS_CHILD | WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_VISIBLE;
  Attr().exStyle = WS_EX_MDICHILD;
}

MdiChild::~MdiChild() {
  if (HWND h = Handle()) {
    // MDI children leave through the client, which picks the next active one.
    client_.Send(WM_MDIDESTROY, reinterpret_cast<WPARAM>(h));
  }
  if (menu_) {
    if (auto* frame = dynamic_cast<MdiFrame*>(client_.Parent())) frame->ForgetChildMenu(menu_);
    DestroyMenu(menu_);
  }
  if (icon_) DestroyIcon(icon_);
}

void MdiChild::SetMenuDescriptor(UINT menuResource) {
  auto* frame = dynamic_cast<MdiFrame*>(client_.Parent());
  if (menu_) {
    if (frame) frame->ForgetChildMenu(menu_);
    DestroyMenu(menu_);
  }
  menu_ = LoadMenuW(Application::Instance(), MAKEINTRESOURCEW(menuResource));
  // A child that is active already (it was activated as it was made) shows
  // its menu at once.
  if (frame && Handle() && client_.ActiveChild() == this) frame->MergeChildMenu(menu_);
}

void MdiChild::SetIcon(UINT iconResource) {
  icon_ = LoadIconW(Application::Instance(), MAKEINTRESOURCEW(iconResource));
  if (icon_ && Handle()) {
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
}

bool MdiChild::Find(Message& m) { return Responses().Dispatch(*this, m) || Window::Find(m); }

void MdiChild::EvMdiActivate(Message& m) {
  bool activated = reinterpret_cast<HWND>(m.lParam) == Handle();
  if (auto* frame = dynamic_cast<MdiFrame*>(client_.Parent())) {
    if (activated)
      frame->MergeChildMenu(menu_);
    else if (!m.lParam)
      frame->MergeChildMenu(nullptr);
  }
  m.result = DefaultProcessing(m);
}

void MdiChild::EvInitMenuPopup(Message& m) {
  auto* frame = dynamic_cast<MdiFrame*>(client_.Parent());
  if (frame && !HIWORD(m.lParam)) frame->EnableMenuItems(reinterpret_cast<HMENU>(m.wParam));
  m.result = DefaultProcessing(m);
}

LRESULT MdiChild::DefaultProcessing(Message& m) { return DefMDIChildProcW(m.window, m.id, m.wParam, m.lParam); }

}  // namespace melotax::win
