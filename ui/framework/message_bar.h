#pragma once
// A bar of one text line docked at the bottom of a frame: menu hints and
// status messages.
#include <string>

#include "ui/framework/window.h"

namespace melotax::win {

class MessageBar : public Window {
 public:
  explicit MessageBar(Window& frame);
  void SetText(const std::string& cp932);
  const std::string& Text() const { return text_; }
  bool Find(Message& m) override;

 protected:
  const wchar_t* ClassName() const override { return L"MelotaxMessageBar"; }
  HBRUSH ClassBackground() const override { return reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); }
  void SetupWindow() override;
  void EvPaint(Message& m);

 private:
  static const ResponseTable<MessageBar>& Responses();
  std::string text_;
};

}  // namespace melotax::win
