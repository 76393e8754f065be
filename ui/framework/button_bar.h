#pragma once
// A docked bar of command buttons. Clicks go to the frame as commands; when
// the message queue runs dry each button asks its command's enabler along the
// frame's command route, like a menu item does when its pop-up opens.
#include <string>
#include <vector>

#include "ui/framework/frame_window.h"

namespace melotax::win {

class ButtonBar : public Window {
 public:
  // Buttons side by side, or stacked when vertical.
  ButtonBar(FrameWindow& frame, bool vertical);
  void AddButton(UINT command, const std::string& label);
  void IdleAction() override;
  bool Find(Message& m) override;
  // The button of a command, for checks and hints.
  HWND Button(UINT command) const;

 protected:
  const wchar_t* ClassName() const override { return L"MelotaxButtonBar"; }
  HBRUSH ClassBackground() const override { return reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); }
  void SetupWindow() override;

 private:
  static const ResponseTable<ButtonBar>& Responses();
  void EvCommand(Message& m);
  void CreateButton(size_t index);

  struct Entry {
    UINT command;
    std::string label;
    HWND button = nullptr;
  };
  FrameWindow& frame_;
  bool vertical_;
  std::vector<Entry> buttons_;
};

}  // namespace melotax::win
