#pragma once
// The breakpoint dialog of the break window: address, pass count and an
// optional command, set through the command task's breakpoint command.
#include "ui/dialogs/qv_dialog.h"

namespace melotax::ui {

class BreakPointDialog : public TDialog {
 public:
  explicit BreakPointDialog(win::Window& parent);

 protected:
  void SetupDialog() override;
  // Sets the breakpoint; the dialog stays open when the task refuses it.
  void CmOk() override;
};

}  // namespace melotax::ui
