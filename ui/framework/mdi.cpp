/*
 * Runs the MDI side of the user interface: child windows inside a client, and a frame that
 * arranges bars around that client and lends its menu bar to the active child. Commands and
 * enabler queries go to the active child first, then the client, then the frame, and stop at the
 * first that answers. Activation drives the menus: a child's WM_MDIACTIVATE handler calls
 * MergeChildMenu, which undoes the previous merge before making a new one. Pop-ups in the bar stay
 * owned by the child's menu, so they must be taken out before that menu is destroyed.
 */
#include "ui/framework/mdi.h"

#include <algorithm>

#include "ui/framework/application.h"
#include "ui/framework/gadget_window.h"
#include "ui/framework/strings.h"

namespace melotax::win {

namespace {
// Windows numbers the MDI children upwards from here and uses these ids for their entries in the
// Window pop-up, so other commands must stay clear of the range.
constexpr UINT kFirstChildId = 0xFF00;
// The frame's Edit group: Edit and Search, after File.
constexpr int kEditGroupPopups = 2;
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

// Windows reads this structure while the client is being created, so SetWindowMenu has to be
// called before Create, as MdiFrame::SetupWindow does. It is a member so that the returned pointer
// stays valid.
void* MdiClient::CreateData() {
  createData_.hWindowMenu = windowMenu_;
  createData_.idFirstChild = kFirstChildId;
  return &createData_;
}

// Null when the client has no window, no child is active, or the active window is not bound to an
// MdiChild.
MdiChild* MdiClient::ActiveChild() const {
  if (!Handle()) return nullptr;
  HWND active = reinterpret_cast<HWND>(Send(WM_MDIGETACTIVE));
  return dynamic_cast<MdiChild*>(Window::FromHandle(active));
}

std::vector<MdiChild*> MdiClient::Children() const {
  std::vector<MdiChild*> children;
  // The client can also hold windows that are not MdiChild objects; the cast drops them.
  for (HWND h = Handle() ? GetWindow(Handle(), GW_CHILD) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT))
    if (auto* child = dynamic_cast<MdiChild*>(Window::FromHandle(h))) children.push_back(child);
  return children;
}

bool MdiClient::PreProcessMessage(MSG& msg) { return Handle() && TranslateMDISysAccel(Handle(), &msg); }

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
  // The client needs its parent before Create, which takes the parent handle from it.
  client_.SetParentWindow(this);
}

// The Window pop-up is handed over before the client is created, because CreateData passes it on.
// Bars that were inserted earlier are created here; one whose parent is another window, or that
// already has a handle, is left alone.
void MdiFrame::SetupWindow() {
  FrameWindow::SetupWindow();
  client_.SetWindowMenu(WindowPopup());
  // The client shows scroll bars only once its children need them.
  if (client_.Create()) ShowScrollBar(client_.Handle(), SB_BOTH, FALSE);
  for (auto& b : bars_)
    if (b.bar->Parent() == this && !b.bar->Handle() && b.bar->Create() && !b.shown) b.bar->Show(SW_HIDE);
}

HMENU MdiFrame::WindowPopup() const {
  // The Window pop-up is the last but two of the frame's own menu
  // (Window, Settings, Help end the bar), counted from the end so that
  // merged child pop-ups do not move it.
  HMENU bar = MenuBar();
  int count = bar ? GetMenuItemCount(bar) : 0;
  // With File, Edit, Search, Window, Settings, Help the count is 6 and Window is at 3; two pop-ups
  // merged before it make the count 8 and the position 5.
  return count >= 3 ? GetSubMenu(bar, count - 3) : nullptr;
}

// The list keeps a plain pointer, so the bar must outlive its use by the frame. Before the frame
// has a window the bar is just recorded, and SetupWindow creates it later.
void MdiFrame::Insert(Window& bar, DockSide side, UINT toggleCommand, bool shown) {
  bars_.push_back({&bar, side, toggleCommand, shown});
  if (Handle()) {
    if (!bar.Handle() && bar.Create() && !shown) bar.Show(SW_HIDE);
    Relayout();
  }
}

void MdiFrame::MoveBar(Window& bar, DockSide side) {
  auto it = std::find_if(bars_.begin(), bars_.end(), [&](const DockedBar& b) { return b.bar == &bar; });
  if (it == bars_.end()) return;
  // Copied because erase invalidates the iterator. Appending makes the bar the last to be laid
  // out, and so the innermost on its new side.
  DockedBar moved = *it;
  moved.side = side;
  bars_.erase(it);
  bars_.push_back(moved);
  Relayout();
}

// Id 0 marks a bar without a toggle command and never matches. The pointer goes stale when bars_
// changes, as in Insert or MoveBar.
MdiFrame::DockedBar* MdiFrame::BarOf(UINT toggleCommand) {
  for (auto& b : bars_)
    if (toggleCommand && b.toggleCommand == toggleCommand) return &b;
  return nullptr;
}

// The flag is set before Relayout, which skips bars not marked as shown. SW_SHOWNA shows the bar
// without activating it.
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

// Each shown bar cuts a strip off the remaining area, in bars_ order, and the client gets what is
// left. In an 800 by 600 area, a Top bar 28 high, then a Left bar 50 wide, then a Bottom bar 20
// high leave the client at (50, 28) with size 750 by 552; the Bottom bar starts at x 50 because
// the Left bar came first. A bar keeps its own current thickness, so it must have sized itself
// beforehand.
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

// Works in two steps: it first returns the bar to the frame's own pop-ups, then merges the new
// child's. Switching straight from one child to another therefore needs no separate restore call.
void MdiFrame::MergeChildMenu(HMENU childMenu, int editPopups) {
  HMENU bar = MenuBar();
  if (!bar) return;
  auto positionOf = [bar](HMENU popup) {
    int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i)
      if (GetSubMenu(bar, i) == popup) return i;
    return -1;
  };
  // RemoveMenu detaches a pop-up without destroying it, which matters because the child's menu
  // still owns it. Positions are looked up each time, since every removal shifts those behind it.
  for (HMENU popup : mergedPopups_)
    if (int at = positionOf(popup); at >= 0) RemoveMenu(bar, static_cast<UINT>(at), MF_BYPOSITION);
  mergedPopups_.clear();
  // The frame's own Edit group comes back after the File pop-up.
  UINT editAt = 1;
  for (auto& [popup, text] : replacedPopups_)
    InsertMenuW(bar, editAt++, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), text.c_str());
  replacedPopups_.clear();
  if (childMenu) {
    auto insert = [&](int childIndex, UINT at) {
      wchar_t text[128] = {};
      GetMenuStringW(childMenu, static_cast<UINT>(childIndex), text, 127, MF_BYPOSITION);
      HMENU popup = GetSubMenu(childMenu, childIndex);
      // A top-level item that opens no pop-up is not merged.
      if (!popup) return;
      InsertMenuW(bar, at, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), text);
      mergedPopups_.push_back(popup);
    };
    int n = GetMenuItemCount(childMenu);
    int edit = std::min(editPopups, n);
    if (edit > 0) {
      // The Edit group: the frame's Edit and Search pop-ups.
      for (int i = 0; i < kEditGroupPopups; ++i) {
        wchar_t text[128] = {};
        // Position 1 is read on both passes: removing Edit moves Search into its place. The label
        // is saved too, because the bar forgets it on removal.
        GetMenuStringW(bar, 1, text, 127, MF_BYPOSITION);
        replacedPopups_.emplace_back(GetSubMenu(bar, 1), text);
        RemoveMenu(bar, 1, MF_BYPOSITION);
      }
      for (int i = 0; i < edit; ++i) insert(i, static_cast<UINT>(1 + i));
    }
    // Looked up after the Edit group has changed, since that moves the Window pop-up. Take File,
    // Edit, Search, Window, Settings, Help and a child with A, B, C and editPopups 1: the bar is
    // now File, A, Window, Settings, Help, so at is 2, and B and C go in at 2 and 3, ahead of
    // Window.
    UINT at = static_cast<UINT>(positionOf(WindowPopup()));
    for (int i = edit; i < n; ++i) insert(i, at++);
  }
  // Changes to a menu bar do not appear on screen until it is redrawn.
  if (Handle()) DrawMenuBar(Handle());
}

// Call this before destroying childMenu; otherwise the bar would keep handles to dead pop-ups. It
// does nothing when another child's menu is merged.
void MdiFrame::ForgetChildMenu(HMENU childMenu) {
  int n = childMenu ? GetMenuItemCount(childMenu) : 0;
  for (int i = 0; i < n; ++i)
    for (HMENU popup : mergedPopups_)
      if (GetSubMenu(childMenu, i) == popup) {
        MergeChildMenu(nullptr);
        // MergeChildMenu has just cleared the vector this loop walks, so the loop must not go on.
        return;
      }
}

// Undoing the merge also puts the frame's replaced Edit group back, so that it is destroyed along
// with the bar.
void MdiFrame::EvDestroy(Message& m) {
  // The menu bar dies with the frame; the children's pop-ups are theirs.
  MergeChildMenu(nullptr);
  FrameWindow::EvDestroy(m);
}

void MdiFrame::EvMenuSelect(Message& m) {
  if (hintBar_) {
    UINT flags = HIWORD(m.wParam);
    // Windows reports a closed menu with all flag bits set and no menu handle; the hint is then
    // cleared.
    bool closed = flags == 0xFFFF && !m.lParam;
    std::string hint;
    // For a pop-up the low word is a position rather than a command id, so there is no string to
    // look up.
    if (!closed && !(flags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU))) hint = LoadResourceString(LOWORD(m.wParam));
    hintBar_->SetHintText(hint);
  }
  m.result = DefaultProcessing(m);
}

bool MdiFrame::PreProcessMessage(MSG& msg) {
  return client_.PreProcessMessage(msg) || FrameWindow::PreProcessMessage(msg);
}

bool MdiFrame::CanClose() {
  bool all = true;
  // CanClose stands left of the && so that every child is asked, even after one has refused.
  for (MdiChild* child : client_.Children()) all = child->CanClose() && all;
  return all;
}

void MdiFrame::IdleAction() {
  for (auto& b : bars_)
    if (b.shown && b.bar->Handle()) b.bar->IdleAction();
}

// A bar's toggle command is handled ahead of the response table, so a table entry with the same id
// would not run.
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

// The child's Find passes a command to its client window first, so the full order is client
// window, child, MDI client, frame.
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

// DefFrameProcW takes the place of DefWindowProcW because it does the frame's share of MDI, such
// as activating a child picked from the Window pop-up.
LRESULT MdiFrame::DefaultProcessing(Message& m) {
  return DefFrameProcW(m.window, client_.Handle(), m.id, m.wParam, m.lParam);
}

// --- child ----------------------------------------------------------------

const ResponseTable<MdiChild>& MdiChild::Responses() {
  static const auto table = ResponseTable<MdiChild>()
                                .On(WM_MDIACTIVATE, &MdiChild::EvMdiActivate)
                                .On(WM_INITMENUPOPUP, &MdiChild::EvInitMenuPopup)
                                .On(WM_SETFOCUS, &MdiChild::EvSetFocus);
  return table;
}

MdiChild::MdiChild(MdiClient& client, const std::string& title, Window* clientWindow)
    : Window(&client), client_(client), clientWindow_(clientWindow) {
  Attr().title = title;
  Attr().style = WS_CHILD | WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_VISIBLE;
  Attr().exStyle = WS_EX_MDICHILD;
  if (clientWindow_) clientWindow_->SetParentWindow(this);
}

// The window goes first, while this is still a complete MdiChild that can handle the messages sent
// on the way. WM_NCDESTROY clears the handle, so the base destructor finds nothing left to
// destroy. The client object must still exist here.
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

void MdiChild::SetupWindow() {
  Window::SetupWindow();
  // Created only now because its parent handle, this child's window, has to exist first.
  if (clientWindow_ && !clientWindow_->Handle()) clientWindow_->Create();
}

void MdiChild::SetMenuDescriptor(UINT menuResource, int editPopups) {
  auto* frame = dynamic_cast<MdiFrame*>(client_.Parent());
  if (menu_) {
    // The old pop-ups leave the bar before their menu is destroyed.
    if (frame) frame->ForgetChildMenu(menu_);
    DestroyMenu(menu_);
  }
  menu_ = LoadMenuW(Application::Instance(), MAKEINTRESOURCEW(menuResource));
  editPopups_ = editPopups;
  // A child that is active already (it was activated as it was made) shows
  // its menu at once.
  if (frame && Handle() && client_.ActiveChild() == this) frame->MergeChildMenu(menu_, editPopups_);
}

void MdiChild::SetIcon(UINT iconResource) {
  icon_ = LoadIconW(Application::Instance(), MAKEINTRESOURCEW(iconResource));
  if (icon_ && Handle()) {
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
}

// Commands and their enablers try the client window first.
bool MdiChild::Find(Message& m) {
  // Other messages skip the client window, as they concern the child's own window.
  if (IsCommand(m) && clientWindow_ && clientWindow_->Find(m)) return true;
  return Responses().Dispatch(*this, m) || Window::Find(m);
}

bool MdiChild::FindEnabler(CommandEnabler& ce) {
  return (clientWindow_ && clientWindow_->FindEnabler(ce)) || Window::FindEnabler(ce);
}

bool MdiChild::CanClose() { return !clientWindow_ || clientWindow_->CanClose(); }

// On a switch from A to B both get this message with B in lParam: A does nothing, and B's merge
// replaces A's pop-ups. When no child follows, lParam is null and the frame's own menu returns.
void MdiChild::EvMdiActivate(Message& m) {
  bool activated = reinterpret_cast<HWND>(m.lParam) == Handle();
  if (auto* frame = dynamic_cast<MdiFrame*>(client_.Parent())) {
    if (activated)
      frame->MergeChildMenu(menu_, editPopups_);
    else if (!m.lParam)
      frame->MergeChildMenu(nullptr);
  }
  m.result = DefaultProcessing(m);
}

void MdiChild::EvInitMenuPopup(Message& m) {
  auto* frame = dynamic_cast<MdiFrame*>(client_.Parent());
  // A nonzero high word means the window's system menu, which holds no commands of the program.
  if (frame && !HIWORD(m.lParam)) frame->EnableMenuItems(reinterpret_cast<HMENU>(m.wParam));
  m.result = DefaultProcessing(m);
}

void MdiChild::EvSetFocus(Message& m) {
  if (clientWindow_ && clientWindow_->Handle())
    SetFocus(clientWindow_->Handle());
  else
    m.result = DefaultProcessing(m);
}

// The client window is fitted here, yet WM_SIZE still goes on to DefMDIChildProcW, which needs it
// to keep a maximized child in order.
LRESULT MdiChild::DefaultProcessing(Message& m) {
  if (m.id == WM_SIZE && clientWindow_ && clientWindow_->Handle() && m.wParam != SIZE_MINIMIZED)
    MoveWindow(clientWindow_->Handle(), 0, 0, LOWORD(m.lParam), HIWORD(m.lParam), TRUE);
  return DefMDIChildProcW(m.window, m.id, m.wParam, m.lParam);
}

}  // namespace melotax::win
