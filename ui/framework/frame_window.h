#pragma once
#include "ui/framework/window.h"

namespace melotax::win {

// The application's main window: owns the menu bar and the accelerators,
// gets the idle-time command enabling (while a modal dialog is open too) and
// ends the message loop when destroyed.
class FrameWindow : public Window {
 public:
  FrameWindow(const std::string& title, UINT menuResource);
  ~FrameWindow() override;

  // Accelerator translation and similar before dispatch; true when consumed.
  virtual bool PreProcessMessage(MSG& msg);
  void SetIcon(UINT iconResource);
  void SetAccelerators(UINT resource);
  HMENU MenuBar() const { return menu_; }
  bool Find(Message& m) override;
  bool FindEnabler(CommandEnabler& ce) override;
  // Enablers for every item of a pop-up about to open, asked along the
  // command route.
  void EnableMenuItems(HMENU popup);
  // One enabler along the command route: the windows, then the application.
  bool RouteEnabler(CommandEnabler& ce);

 protected:
  const wchar_t* ClassName() const override { return L"MelotaxFrame"; }
  void EvDestroy(Message& m);
  // The system menu's close and Alt+F4 ask CanClose like every other close.
  void EvClose(Message& m);
  HBRUSH ClassBackground() const override { return reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1); }
  bool RouteCommand(Message& m) override;
  // The windows a command visits before the application, in order.
  virtual bool RouteToWindows(Message& m) { return Find(m); }
  virtual bool RouteEnablerToWindows(CommandEnabler& ce) { return FindEnabler(ce); }
  void EvInitMenuPopup(Message& m);
  void EvEnterIdle(Message& m);

 private:
  static const ResponseTable<FrameWindow>& Responses();
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HICON icon_ = nullptr;
};

}  // namespace melotax::win
