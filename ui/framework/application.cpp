/*
 * Owns the main window and pumps the thread's messages. Run has the derived class supply the
 * window, creates and shows it, and then offers each message to it before the usual translation
 * and dispatch.
 */
#include "ui/framework/application.h"

#include "ui/framework/frame_window.h"

namespace melotax::win {

Application* Application::current_ = nullptr;

Application::Application(std::string name, HINSTANCE instance) : name_(std::move(name)), instance_(instance) {
  current_ = this;
}

Application::~Application() {
  // Destroyed while current_ is still set, so code run by the window's destruction can still use
  // Current() and Instance().
  mainWindow_.reset();
  if (current_ == this) current_ = nullptr;
}

HINSTANCE Application::Instance() { return current_ ? current_->instance_ : GetModuleHandleW(nullptr); }

void Application::SetMainWindow(std::unique_ptr<FrameWindow> frame) { mainWindow_ = std::move(frame); }

int Application::Run() {
  InitMainWindow();
  if (!mainWindow_ || !mainWindow_->Create()) return -1;
  mainWindow_->Show(showCommand_);
  UpdateWindow(mainWindow_->Handle());
  return MessageLoop();
}

bool Application::PreProcess(MSG& msg) {
  return mainWindow_ && mainWindow_->Handle() && mainWindow_->PreProcessMessage(msg);
}

int Application::MessageLoop() {
  MSG msg;
  for (;;) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // Idle: let the bars ask their enablers once, then sleep until input.
      if (mainWindow_ && mainWindow_->Handle()) mainWindow_->IdleAction();
      WaitMessage();
      continue;
    }
    // Zero means WM_QUIT, whose wParam is the exit code; an error (-1) ends the loop too.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return static_cast<int>(msg.wParam);
    if (!PreProcess(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace melotax::win
