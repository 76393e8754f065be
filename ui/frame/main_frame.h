#pragma once
// The program's MDI frame: starts the command task, creates the debugger
// windows at its first paint and starts the heartbeat.
#include <memory>
#include <vector>

#include "ui/app/hbp_data.h"
#include "ui/zv/zv_wrappers.h"

namespace melotax::ui {

class TQVWindow;

// Help on the program's help file at a context number, owned by the frame.
void ShowHelpContext(unsigned context);
// The data windows (watch to break) take their lines again; minimised ones
// wait until they are shown.
void RefreshDataWindows();

class QV_Frame : public ZvMDIFrame {
 public:
  QV_Frame(const std::string& caption, UINT menuResource, win::MdiClient& client);
  ~QV_Frame() override;
  bool Find(win::Message& m) override;
  // Asks whether to end (unless start-up failed), saves the project file and
  // closes the target, then asks the windows.
  bool CanClose() override;
  // The bars' command enabling opens the heartbeat's gate.
  void IdleAction() override;

  // Kept from the first paint to the frame's end.
  std::unique_ptr<HBPdat> HbpRecord;
  // The pop-up menu opened last while a menu is open (none otherwise), as
  // its items' enablers left it.
  HMENU OpenPopup = nullptr;

 protected:
  void SetupWindow() override;

 private:
  static const win::ResponseTable<QV_Frame>& Responses();
  // Steps the task until it first waits for a key; false when the user chose
  // to end the program from a start-up error.
  bool RunTaskStartup();
  void CreateWindows();
  // The program named on the command line, loaded by the task at the first paint.
  void LoadProgramAtStart();
  void EndTask();
  // The environment set-up tool, when it was asked for, as the program ends.
  void StartSetupTool() const;
  void EvPaint(win::Message& m);
  void EvSize(win::Message& m);
  void EvDestroy(win::Message& m);
  void EvInitMenuPopup(win::Message& m);
  void EvExitMenuLoop(win::Message& m);
  void EvCommDlgHelp(win::Message& m);

  std::vector<std::unique_ptr<TQVWindow>> windows_;
  bool firstPaintBegun_ = false;
};

}  // namespace melotax::ui
