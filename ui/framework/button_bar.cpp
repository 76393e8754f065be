/*
 * Keeps a list of commands and labels and makes a push button for each. Entries added before the
 * bar's window exists wait for SetupWindow; later ones get their button at once. Clicks leave
 * through the frame, and on idle the frame's command route decides how each button looks, so the
 * bar itself knows nothing about the commands.
 */
#include "ui/framework/button_bar.h"

#include "ui/framework/application.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

namespace {
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 24;

// Enabler of one bar button.
class ButtonEnabler : public CommandEnabler {
 public:
  ButtonEnabler(HWND button, UINT id) : CommandEnabler(id), button_(button) {}
  void Enable(bool on) override {
    // The negations reduce both sides to plain truth values. Acting only on a change spares the
    // button needless calls on each idle pass.
    if (!IsWindowEnabled(button_) != !on) EnableWindow(button_, on);
  }
  // A plain push button has no check mark, so a checked command is shown by the pressed look.
  void SetCheck(bool on) override { SendMessageW(button_, BM_SETSTATE, on, 0); }
  void SetText(const char* cp932) override { SetWindowTextW(button_, Widen(cp932).c_str()); }

 private:
  HWND button_;
};
}  // namespace

const ResponseTable<ButtonBar>& ButtonBar::Responses() {
  static const auto table = ResponseTable<ButtonBar>().On(WM_COMMAND, &ButtonBar::EvCommand);
  return table;
}

ButtonBar::ButtonBar(FrameWindow& frame, bool vertical) : Window(&frame), frame_(frame), vertical_(vertical) {
  Attr().style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr().x = Attr().y = 0;
  // The extra 4 leaves a margin of 2 on either side of the buttons.
  Attr().w = vertical ? kButtonWidth + 4 : 400;
  Attr().h = vertical ? 400 : kButtonHeight + 4;
}

void ButtonBar::AddButton(UINT command, const std::string& label) {
  buttons_.push_back({command, label});
  if (Handle()) CreateButton(buttons_.size() - 1);
}

void ButtonBar::SetupWindow() {
  for (size_t i = 0; i < buttons_.size(); ++i) CreateButton(i);
}

void ButtonBar::CreateButton(size_t index) {
  Entry& e = buttons_[index];
  // In a horizontal bar the third button (index 2) starts at 2 + 2 * 64 = 130.
  int offset = 2 + static_cast<int>(index) * (vertical_ ? kButtonHeight : kButtonWidth);
  // The command doubles as the control id, so it comes back in the low word of the click's
  // WM_COMMAND.
  e.button =
      CreateWindowExW(0, L"BUTTON", Widen(e.label).c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                      vertical_ ? 2 : offset, vertical_ ? offset : 2, kButtonWidth, kButtonHeight, Handle(),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(e.command)), Application::Instance(), nullptr);
  SendMessageW(e.button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

// Null for an unknown command and also for a button not yet created.
HWND ButtonBar::Button(UINT command) const {
  for (const Entry& e : buttons_)
    if (e.command == command) return e.button;
  return nullptr;
}

void ButtonBar::IdleAction() {
  for (const Entry& e : buttons_) {
    if (!e.button) continue;
    ButtonEnabler ce(e.button, e.command);
    // A command nobody handles is greyed.
    if (!frame_.RouteEnabler(ce)) ce.Enable(false);
  }
}

bool ButtonBar::Find(Message& m) { return Responses().Dispatch(*this, m) || Window::Find(m); }

// A nonzero lParam shows that the message came from a control; the posted command carries 0 there.
void ButtonBar::EvCommand(Message& m) {
  // A button's click becomes the frame's command, as a menu item's would.
  if (HIWORD(m.wParam) == BN_CLICKED && m.lParam) frame_.Post(WM_COMMAND, LOWORD(m.wParam), 0);
}

}  // namespace melotax::win
