#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ui/framework/command_enabler.h"
#include "ui/framework/message.h"

namespace melotax::win {

class FrameWindow;

// The program's application: builds its main window and runs the message loop.
// When the queue runs dry the main window's bars get their command enabling.
class Application {
 public:
  Application(std::string name, HINSTANCE instance);
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // InitMainWindow, create and show the main window, then the message loop;
  // returns the WM_QUIT code.
  int Run();

  const std::string& Name() const { return name_; }
  FrameWindow* MainWindow() const { return mainWindow_.get(); }
  void SetMainWindow(std::unique_ptr<FrameWindow> frame);
  void SetShowCommand(int command) { showCommand_ = command; }
  int ShowCommand() const { return showCommand_; }

  // The application's own response table comes last in the command route.
  virtual bool Find(Message&) { return false; }
  virtual bool FindEnabler(CommandEnabler&) { return false; }

  static Application* Current() { return current_; }
  static HINSTANCE Instance();

 protected:
  virtual void InitMainWindow() = 0;

 private:
  int MessageLoop();
  bool PreProcess(MSG& msg);

  std::string name_;
  HINSTANCE instance_;
  int showCommand_ = SW_SHOWNORMAL;
  std::unique_ptr<FrameWindow> mainWindow_;
  static Application* current_;
};

}  // namespace melotax::win
