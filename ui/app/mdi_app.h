#pragma once
// The application object: builds the MDI client, the frame and its bars, and
// answers the commands that act for the whole program, whichever window is
// active.
#include <memory>

#include "ui/bars/qv_status_bar.h"
#include "ui/framework/gadget_window.h"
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
  // 1: the bar stands at the frame's left side; 0: along its top.
  std::uint16_t ToolBarSide = 0;
  std::uint16_t WindowBarSide = 0;

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;

  // The bars' present state into the layout's bar keys, for the project file.
  void StoreBarLayout() const;
  void CmHint();
  // Loads through the task's load command ("LP" for the code alone), shows
  // a failure in its box and lets the windows forget the old program.
  void LoadProgram(const std::string& file, bool codeOnly);

 protected:
  void InitMainWindow() override;

 private:
  static const win::ResponseTable<TMDIApp>& Responses();
  win::MdiFrame& Frame() const;
  void ToggleBarLocation(int bar);

  void CmExit();
  void CmLoad();
  void CeLoad(win::CommandEnabler& ce);
  void CmReload();
  void CeReload(win::CommandEnabler& ce);
  // Run keys to the command task.
  void CmGo();
  void CmCome();
  void CmTrace();
  void CmStep();
  void CmReturn();
  void CmStop();
  void CmBreakpoint();
  void CeGo(win::CommandEnabler& ce);
  void CeCodeWindowRun(win::CommandEnabler& ce);
  void CeStop(win::CommandEnabler& ce);
  // The hardware break belongs to the break window, whatever window is active.
  void CmHardwareBreak();
  void CeHardwareBreak(win::CommandEnabler& ce);
  // Bars, layouts and windows.
  void CeHint(win::CommandEnabler& ce);
  void CmToolBarPosition() { ToggleBarLocation(0); }
  void CmWindowBarPosition() { ToggleBarLocation(1); }
  void CmWindowResize();
  void CeWindowResize(win::CommandEnabler& ce);
  void CmUserLayout1();
  void CmUserLayout2();
  void CmUserLayout3();
  void CmSaveUserLayout1();
  void CmSaveUserLayout2();
  void CmSaveUserLayout3();
  void CmCodeWindow();
  void CmCode1Window();
  void CmCommandWindow();
  void CmWatchWindow();
  void CmMemoryWindow();
  void CmRegisterWindow();
  void CmStackWindow();
  void CmLocalWindow();
  void CmBackTraceWindow();
  void CmBreakWindow();
  void CmMemoWindow();
  void CmHistoryWindow();
  void CeWindowKind(win::CommandEnabler& ce);
  void CmEnvironmentSetup();
  // The active window's font, from the choose-font dialog.
  void CmFont();
  void CmHelpContents();
  void CmHelpKeyword();
  void CmHelpOnHelp();
  void CmToggleTimer();
  // Features the system does not carry: their commands do nothing.
  void CmNotCarried() {}
  void CeEventSetup(win::CommandEnabler& ce);
  void CeTraceMode(win::CommandEnabler& ce);
  void CeNever(win::CommandEnabler& ce);
  // The set-up dialogs and the about box.
  void CmOptions();
  void CmSetupColor();
  void CmToolBarSetup();
  void CmAbout();

  std::unique_ptr<ZvMDIClient> client_;
  std::unique_ptr<win::GadgetWindow> toolBar_;
  std::unique_ptr<win::GadgetWindow> windowBar_;
  std::unique_ptr<ui::TQVStatusBar> statusBar_;
};

}  // namespace melotax
