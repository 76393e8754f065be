#pragma once
// The memory window's dialogs: the address (and units a line) to show, and
// the data entry that writes values at an address and moves on.
#include <string>

#include "ui/dialogs/qv_dialog.h"

namespace melotax::ui {

class TMemoryWindow;

class MemAdrDialog : public TDialog {
 public:
  explicit MemAdrDialog(TMemoryWindow& window);

 protected:
  void SetupDialog() override;
  // Shows the address; the dialog stays open when it cannot be shown.
  void CmOk() override;

 private:
  TMemoryWindow& window_;
};

class MemEnterDialog : public TDialog {
 public:
  explicit MemEnterDialog(TMemoryWindow& window);

 protected:
  void SetupDialog() override;
  // Writes the values and shows the next unit's address and value; the
  // dialog stays open for the next entry until Cancel.
  void CmOk() override;

 private:
  TMemoryWindow& window_;
  // The texts last applied.
  std::string lastAddress_;
  std::string lastData_;
};

}  // namespace melotax::ui
