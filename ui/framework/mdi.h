#pragma once
// MDI: the client window that holds the children, the children, and the
// decorated frame that docks bars around the client.
#include <vector>

#include "ui/framework/frame_window.h"

namespace melotax::win {

class MdiChild;
class StatusBar;

class MdiClient : public Window {
 public:
  MdiClient() { Attr().style = WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL; }
  MdiChild* ActiveChild() const;
  // The children in the client's stacking order, top first.
  std::vector<MdiChild*> Children() const;
  bool Find(Message& m) override;
  bool FindEnabler(CommandEnabler& ce) override;
  // The MDI system keys (Ctrl+F4, Ctrl+F6 ...) before dispatch; true when consumed.
  virtual bool PreProcessMessage(MSG& msg);
  void SetWindowMenu(HMENU popup) { windowMenu_ = popup; }
  void CmCascade() { Send(WM_MDICASCADE); }
  void CmTile() { Send(WM_MDITILE, MDITILE_VERTICAL); }
  void CmArrangeIcons() { Send(WM_MDIICONARRANGE); }

 protected:
  const wchar_t* SystemClass() const override { return L"MDICLIENT"; }
  void* CreateData() override;

 private:
  static const ResponseTable<MdiClient>& Responses();
  HMENU windowMenu_ = nullptr;
  CLIENTCREATESTRUCT createData_{};
};

// Where a bar docks on a decorated frame.
enum class DockSide { Top, Left, Bottom };

// A frame with an MDI client and bars docked at its sides. Each bar may carry
// a command id that shows or hides it (the View menu's ticked items).
class MdiFrame : public FrameWindow {
 public:
  MdiFrame(const std::string& title, UINT menuResource, MdiClient& client);
  MdiClient& Client() const { return client_; }
  // Docks a bar, shown or taken out of the layout (hidden); before the frame
  // is created, or Relayout after.
  void Insert(Window& bar, DockSide side, UINT toggleCommand = 0, bool shown = true);
  // Takes a bar out of the layout (hidden) or puts it back.
  void ShowBar(Window& bar, bool shown);
  bool IsBarShown(const Window& bar) const;
  // Moves a bar to another side (after the other bars there).
  void MoveBar(Window& bar, DockSide side);
  void Relayout();
  // Menu-selection tracking: the hint of the selected item goes to the bar.
  void TrackMenuSelection(StatusBar* bar) { hintBar_ = bar; }
  // Merges a child's pop-ups into the menu bar: the first editPopups of them
  // take the place of the frame's Edit group (its Edit and Search pop-ups),
  // the rest go before the Window pop-up (the object group). Null restores
  // the frame's own menu.
  void MergeChildMenu(HMENU childMenu, int editPopups = 0);
  // Takes the child's pop-ups out of the bar when they are merged.
  void ForgetChildMenu(HMENU childMenu);
  // The children are asked too.
  bool CanClose() override;

  bool PreProcessMessage(MSG& msg) override;
  void IdleAction() override;
  bool Find(Message& m) override;
  bool FindEnabler(CommandEnabler& ce) override;
  LRESULT DefaultProcessing(Message& m) override;

 protected:
  void SetupWindow() override;
  bool RouteToWindows(Message& m) override;
  bool RouteEnablerToWindows(CommandEnabler& ce) override;
  void EvSize(Message& m);
  void EvDestroy(Message& m);
  void EvMenuSelect(Message& m);

 private:
  struct DockedBar {
    Window* bar;
    DockSide side;
    UINT toggleCommand;
    bool shown;
  };
  static const ResponseTable<MdiFrame>& Responses();
  DockedBar* BarOf(UINT toggleCommand);
  HMENU WindowPopup() const;

  MdiClient& client_;
  std::vector<DockedBar> bars_;
  std::vector<HMENU> mergedPopups_;
  // The frame's Edit-group pop-ups while a child's stand in their place, with their labels.
  std::vector<std::pair<HMENU, std::wstring>> replacedPopups_;
  StatusBar* hintBar_ = nullptr;
};

// A child of the MDI client. Its menu (one or more pop-ups) is merged into the
// frame's menu bar while it is active. A client window, when it has one,
// fills its client area, takes its focus and sees its commands first.
class MdiChild : public Window {
 public:
  MdiChild(MdiClient& client, const std::string& title, Window* clientWindow = nullptr);
  ~MdiChild() override;
  // The child's menu, and how many of its pop-ups replace the frame's Edit
  // group; merged into the frame's bar while the child is active.
  void SetMenuDescriptor(UINT menuResource, int editPopups = 0);
  void SetIcon(UINT iconResource);
  MdiClient& Client() const { return client_; }
  Window* ClientWindow() const { return clientWindow_; }
  bool Find(Message& m) override;
  bool FindEnabler(CommandEnabler& ce) override;
  bool CanClose() override;
  LRESULT DefaultProcessing(Message& m) override;
  void BringToTop() const { client_.Send(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Handle())); }
  bool IsMaximized() const { return Handle() && IsZoomed(Handle()); }

 protected:
  const wchar_t* ClassName() const override { return L"MelotaxMdiChild"; }
  void SetupWindow() override;
  void EvMdiActivate(Message& m);
  // Context menus tracked by the child get the same command enabling.
  void EvInitMenuPopup(Message& m);
  void EvSetFocus(Message& m);

 private:
  static const ResponseTable<MdiChild>& Responses();
  MdiClient& client_;
  Window* clientWindow_;
  HMENU menu_ = nullptr;
  int editPopups_ = 0;
  HICON icon_ = nullptr;
};

}  // namespace melotax::win
