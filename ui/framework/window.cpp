/*
 * Ties a C++ object to a window handle through a window property, and turns the window's messages
 * into calls on that object. Create makes the window, Procedure finds the object for each message,
 * and HandleMessage offers it to the handlers before falling back to default processing. Windows
 * of a system class are bound and subclassed after creation instead.
 */
#include "ui/framework/window.h"

#include "ui/framework/application.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

namespace {
// The window under construction: Windows sends messages before CreateWindowEx
// returns, and the first of them binds the object to its handle.
Window* creating = nullptr;
constexpr wchar_t kObjectProperty[] = L"MelotaxWindowObject";
}  // namespace

Window::~Window() {
  if (handle_) {
    // With the property gone, messages sent during DestroyWindow no longer reach this object,
    // whose derived parts are already destroyed.
    RemovePropW(handle_, kObjectProperty);
    if (systemProcedure_) SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProcedure_));
    HWND h = handle_;
    handle_ = nullptr;
    DestroyWindow(h);
  }
}

Window* Window::FromHandle(HWND handle) {
  return handle ? static_cast<Window*>(GetPropW(handle, kObjectProperty)) : nullptr;
}

void Window::Attach(HWND handle) {
  handle_ = handle;
  SetPropW(handle, kObjectProperty, this);
}

void Window::Unbind() {
  if (handle_) RemovePropW(handle_, kObjectProperty);
  handle_ = nullptr;
}

bool Window::RegisterOwnClass() const {
  HINSTANCE instance = Application::Instance();
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // The first window of a class name registers it, so later ones share its style, icon and
  // background.
  if (GetClassInfoExW(instance, ClassName(), &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = ClassStyle();
  wc.lpfnWndProc = &Window::Procedure;
  wc.hInstance = instance;
  wc.hIcon = ClassIcon();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = ClassBackground();
  wc.lpszClassName = ClassName();
  return RegisterClassExW(&wc) != 0;
}

bool Window::Create() {
  if (handle_) return true;
  const wchar_t* className = SystemClass();
  if (!className) {
    if (!RegisterOwnClass()) return false;
    className = ClassName();
  }
  HWND parentHandle = parent_ ? parent_->Handle() : nullptr;
  std::wstring title = Widen(attr_.title);
  // The previous value is put back below even if creation fails before a first message has cleared
  // it.
  Window* outer = creating;
  creating = SystemClass() ? nullptr : this;
  HWND h = CreateWindowExW(attr_.exStyle, className, title.c_str(), attr_.style, attr_.x, attr_.y, attr_.w, attr_.h,
                           parentHandle, attr_.menuOrId, Application::Instance(), CreateData());
  creating = outer;
  if (!h) return false;
  if (SystemClass()) {
    // A system class used its own procedure during creation, so WM_CREATE has already passed and
    // SetupWindow is called here.
    Attach(h);
    systemProcedure_ =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::Procedure)));
    SetupWindow();
  }
  return true;
}

LRESULT CALLBACK Window::Procedure(HWND h, UINT id, WPARAM w, LPARAM l) {
  Window* self = FromHandle(h);
  if (!self && creating) {
    self = creating;
    creating = nullptr;
    self->Attach(h);
  }
  if (!self) return DefWindowProcW(h, id, w, l);
  Message m{h, id, w, l};
  LRESULT result = self->HandleMessage(m);
  if (id == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message, so the binding ends after it is handled. self is not used
    // after CleanupWindow.
    RemovePropW(h, kObjectProperty);
    self->handle_ = nullptr;
    self->CleanupWindow();
  }
  return result;
}

LRESULT Window::HandleMessage(Message& m) {
  // WM_CREATE does not reach Find for the program's own classes; SetupWindow takes its place, and
  // is skipped when -1 cancels creation.
  if (m.id == WM_CREATE && !systemProcedure_) {
    LRESULT r = DefaultProcessing(m);
    if (r == -1) return r;
    SetupWindow();
    return r;
  }
  bool handled = IsCommand(m) ? RouteCommand(m) : Find(m);
  // A handler that sets no result answers 0.
  return handled ? m.result : DefaultProcessing(m);
}

bool Window::Find(Message&) { return false; }
bool Window::FindEnabler(CommandEnabler&) { return false; }

LRESULT Window::DefaultProcessing(Message& m) {
  if (systemProcedure_) return CallWindowProcW(systemProcedure_, m.window, m.id, m.wParam, m.lParam);
  return DefWindowProcW(m.window, m.id, m.wParam, m.lParam);
}

void Window::Invalidate(bool erase) const {
  if (handle_) InvalidateRect(handle_, nullptr, erase);
}

RECT Window::ClientRect() const {
  RECT r{};
  if (handle_) GetClientRect(handle_, &r);
  return r;
}

void Window::SetCaption(const std::string& cp932) const {
  if (handle_) SetWindowTextW(handle_, Widen(cp932).c_str());
}

void Window::CloseWindow() {
  if (handle_ && CanClose()) DestroyWindow(handle_);
}

}  // namespace melotax::win
