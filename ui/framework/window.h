#pragma once
#include <windows.h>

#include <string>

#include "ui/framework/command_enabler.h"
#include "ui/framework/message.h"
#include "ui/framework/response_table.h"

namespace melotax::win {

// Creation attributes of a window; the title is CP932.
struct WindowAttributes {
  std::string title;
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exStyle = 0;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = CW_USEDEFAULT, h = CW_USEDEFAULT;
  HMENU menuOrId = nullptr;
};

// A window object bound to its HWND. Messages go through Find (the response
// tables, own then base) and otherwise to DefaultProcessing.
class Window {
 public:
  explicit Window(Window* parent = nullptr) : parent_(parent) {}
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the HWND; false when Windows refuses.
  bool Create();
  HWND Handle() const { return handle_; }
  Window* Parent() const { return parent_; }
  // Only before Create.
  void SetParentWindow(Window* parent) { parent_ = parent; }
  WindowAttributes& Attr() { return attr_; }

  // Response-table search: the class's own table, then its base's.
  virtual bool Find(Message& m);
  // Command enabling: own enablers, then the base's.
  virtual bool FindEnabler(CommandEnabler& ce);
  // What Windows does when no table handles the message.
  virtual LRESULT DefaultProcessing(Message& m);

  void Invalidate(bool erase = true) const;
  void Show(int command) const { ShowWindow(handle_, command); }
  bool IsIconic() const { return handle_ && ::IsIconic(handle_); }
  RECT ClientRect() const;
  void SetCaption(const std::string& cp932) const;
  LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) const { return SendMessageW(handle_, message, w, l); }
  void Post(UINT message, WPARAM w = 0, LPARAM l = 0) const { PostMessageW(handle_, message, w, l); }
  // Closes the window when CanClose agrees.
  void CloseWindow();
  virtual bool CanClose() { return true; }
  // Runs when the message queue is empty (bars re-ask their enablers).
  virtual void IdleAction() {}

  static Window* FromHandle(HWND handle);
  // Passes a message through this window's tables (the window procedure's body).
  LRESULT HandleMessage(Message& m);

 protected:
  // Binds the object to a handle Windows made without Create (dialogs) and back.
  void Bind(HWND handle) { Attach(handle); }
  void Unbind();
  // Runs once the HWND exists (during WM_CREATE for own classes).
  virtual void SetupWindow() {}
  // Called after WM_NCDESTROY; the HWND is gone.
  virtual void CleanupWindow() {}
  // Window class: own classes register under this name with these styles.
  virtual const wchar_t* ClassName() const { return L"MelotaxWindow"; }
  virtual UINT ClassStyle() const { return CS_DBLCLKS; }
  virtual HICON ClassIcon() const { return nullptr; }
  virtual HBRUSH ClassBackground() const { return reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1); }
  // A system class (MDICLIENT, ...) that is subclassed instead of registered.
  virtual const wchar_t* SystemClass() const { return nullptr; }
  // Extra creation data handed to CreateWindowEx.
  virtual void* CreateData() { return nullptr; }
  // Commands are routed through several windows (MDI: child, frame, application).
  virtual bool RouteCommand(Message& m) { return Find(m); }

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  void Attach(HWND handle);
  bool RegisterOwnClass() const;

  Window* parent_;
  HWND handle_ = nullptr;
  WNDPROC systemProcedure_ = nullptr;
  WindowAttributes attr_;
};

}  // namespace melotax::win
