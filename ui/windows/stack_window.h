#pragma once
// The stack window (kind 3): the words from the stack pointer up, with their
// addresses and symbols by option.
#include <string>

#include "ui/windows/sub_window.h"

namespace melotax::ui {

class TStackWindow : public TSubWindow {
 public:
  TStackWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  void KeyF6() override { CmSymbol(); }
  void KeyF7() override { CmAddress(); }

 protected:
  const wchar_t* ClassName() const override { return L"StackWindow"; }

 private:
  static const win::ResponseTable<TStackWindow>& Responses();
  void Toggle(std::uint16_t bit);
  void CmSymbol();
  void CmAddress();
  void CeSymbol(win::CommandEnabler& ce);
  void CeAddress(win::CommandEnabler& ce);
};

}  // namespace melotax::ui
