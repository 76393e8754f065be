#pragma once
// The inspect window's range and change dialogs, and the expression dialog
// of the inspect and watch commands.
#include <string>

#include "ui/dialogs/history_dialog.h"

namespace melotax::ui {

class TInsWindow;

// The elements an inspect window shows ("first,last" or one number); OK
// closes only once the window took the range.
class InsRngDialog : public HistoryDialog {
 public:
  explicit InsRngDialog(TInsWindow& window);

 protected:
  bool InitDialog() override;
  void CmOk() override;

 private:
  TInsWindow& window_;
};

// A new value for the inspect window's cursor item; OK closes only once the
// value was taken.
class InsChgDialog : public HistoryDialog {
 public:
  explicit InsChgDialog(TInsWindow& window);

 protected:
  bool InitDialog() override;
  void CmOk() override;

 private:
  TInsWindow& window_;
};

// An expression to inspect (inspect set) or to watch; the result is empty
// after Cancel.
class InsWatchString : public HistoryDialog {
 public:
  InsWatchString(win::Window& parent, bool inspect, std::string& result);

 protected:
  bool InitDialog() override;
  void CmOk() override;
  void CmCancel() override;

 private:
  bool inspect_;
  std::string& result_;
};

}  // namespace melotax::ui
