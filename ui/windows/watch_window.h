#pragma once
// The watch window (kind 0): the watch expressions and memory ranges as a
// tree, with the commands that add and cancel watches.
#include <string>

#include "ui/windows/tree_window.h"

namespace melotax::ui {

class TWatchWindow : public TTreeWindow {
 public:
  TWatchWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  // Recounts; while the window is to be activated again after a back-trace
  // jump or a new watch, the cursor goes to the last line.
  void ResetLines(int keep) override;
  void KeyInsert() override { CmAddWatch(); }
  void KeyDelete() override { CmCancelWatch(); }
  void KeyF3() override { CmCancelAllWatches(); }

 protected:
  const wchar_t* ClassName() const override { return L"WatchWindow"; }
  std::string NodeLine(int line) override;
  std::string NodeExpression(int line) override;
  int ToggleNode(int line) override;
  std::size_t MarkColumn() const override { return 3; }
  bool CanInspect() override;
  bool CanWatch() override;

 private:
  static const win::ResponseTable<TWatchWindow>& Responses();
  // A top-level line (its second character is the watch number's last digit).
  bool CursorOnWatchLine() const { return CursorLineText.size() > 1 && CursorLineText[1] != ' '; }
  void CmAddWatch();
  void CmCancelWatch();
  void CmCancelAllWatches();
  void CeInspect(win::CommandEnabler& ce);
  void CeWatch(win::CommandEnabler& ce);
  void CeShowElement(win::CommandEnabler& ce);
  void CeAddWatch(win::CommandEnabler& ce);
  void CeCancelWatch(win::CommandEnabler& ce);
  void CeCancelAllWatches(win::CommandEnabler& ce);
};

}  // namespace melotax::ui
