#pragma once
// The command window: the command pane, and the clipboard's text typed
// ahead of the user.
#include <string>

#include "ui/console/text_screen_window.h"

namespace melotax::ui {

class TCMDWindow : public TMainWindow {
 public:
  TCMDWindow(win::MdiClient& parent, const std::string& title);

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  // After the task's step, the code window comes forward when the task took
  // its keys there.
  void ProcessKey() override;

 private:
  static const win::ResponseTable<TCMDWindow>& Responses();
  void CmPaste();
  void CePaste(win::CommandEnabler& ce);
};

}  // namespace melotax::ui
