#pragma once
// The application object: builds the MDI client, the frame and its bars.
#include <memory>

#include "ui/framework/message_bar.h"
#include "ui/zv/zv_wrappers.h"

namespace melotax {

class TMDIApp : public ZvWinApp {
 public:
  explicit TMDIApp(HINSTANCE instance);
  ~TMDIApp() override;

  // File-dialog settings of the load command.
  struct FileDialogData {
    DWORD flags = 0;
    std::string fileName, filter, initialDirectory;
  } LoadDialogData;
  // 1: a bar hint shows while a button is pressed; 2: when the pointer enters it.
  std::uint16_t HintMode = 2;
  std::uint16_t ToolBarSide = 0;
  std::uint16_t WindowBarSide = 0;

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;

 protected:
  void InitMainWindow() override;

 private:
  static const win::ResponseTable<TMDIApp>& Responses();
  void CmExit();
  std::unique_ptr<ZvMDIClient> client_;
  std::unique_ptr<win::MessageBar> statusBar_;
};

}  // namespace melotax
