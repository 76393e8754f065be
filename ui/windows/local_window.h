#pragma once
// The local window (kind 4): the variables visible at the PC as a tree, with
// an offset-address column by option.
#include <string>

#include "ui/windows/tree_window.h"

namespace melotax::ui {

class TLocalWindow : public TTreeWindow {
 public:
  TLocalWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  // Recounts; a new scope brings back the position it had when last shown.
  void ResetLines(int keep) override;
  void KeyF9() override { CmShowOffset(); }

 protected:
  const wchar_t* ClassName() const override { return L"LocalWindow"; }
  std::string NodeLine(int line) override;
  std::string NodeExpression(int line) override;
  int ToggleNode(int line) override;
  bool CanInspect() override { return LineCount > 0; }
  bool CanWatch() override { return LineCount > 0; }

 private:
  static const win::ResponseTable<TLocalWindow>& Responses();
  // Builds the list from the old position, which a new scope may replace.
  void CountLines();
  void CmShowOffset();
  void CeLines(win::CommandEnabler& ce);
  void CeShowElement(win::CommandEnabler& ce);
  void CeShowOffset(win::CommandEnabler& ce);
};

}  // namespace melotax::ui
