#pragma once
// The inspect window's range and change dialogs, and the expression dialog
// of the inspect and watch commands.
#include <string>

#include "ui/dialogs/qv_dialog.h"

namespace melotax::ui {

class TInsWindow;

// The elements an inspect window shows ("first,last" or one number); OK
// closes only once the window took the range.
class InsRngDialog : public TDialog {
 public:
  explicit InsRngDialog(TInsWindow& window);

 protected:
  void SetupDialog() override;
  void CmOk() override;

 private:
  TInsWindow& window_;
};

// A new value for the inspect window's cursor item; OK closes only once the
// value was taken.
class InsChgDialog : public TDialog {
 public:
  explicit InsChgDialog(TInsWindow& window);

 protected:
  void SetupDialog() override;
  void CmOk() override;

 private:
  TInsWindow& window_;
};

// Asks an expression to inspect (`inspect` true) or to watch, offering the
// expression history. Answers the text after OK (it may be empty) and an
// empty text after Cancel.
std::string AskInspectOrWatchExpression(win::Window& parent, bool inspect);

}  // namespace melotax::ui
