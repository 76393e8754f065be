#pragma once
// The two code windows: the one code pane of the text screen, the view
// switch and the jumps of the Code menu, and the locks that keep a window on
// a file or function (or flip every stop to the other window).
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/codeview/code_window_services.h"
#include "ui/console/text_screen_window.h"

namespace melotax::ui {

// The heartbeat: timer 1 of the first code window, every 55 ms.
inline constexpr UINT kHeartbeatTimer = 1;
inline constexpr UINT kHeartbeatMs = 55;

class TCODEWindow : public TMainWindow {
 public:
  TCODEWindow(win::MdiClient& parent, const std::string& title, std::uint16_t kind);

  enum : std::uint16_t {
    kLockNone = 0,
    kLockFile = 1,
    kLockFunction = 2,
    kLockFlip = 3,
    kLockKind = 0x000F,
    kLockTwin = 0x8000,  // the other window of a file or function lock
  };
  // 1 on the first code window while its heartbeat timer runs.
  std::uint16_t TimerRunning = 0;
  std::uint16_t LockMode = kLockNone;
  // The locked file's or function's addresses (both windows hold them).
  std::uint32_t LockStart = 0;
  std::uint32_t LockLength = 0;
  std::string LockLabel;
  // The code view as this window left it when the other took the pane.
  CodeViewStateRecord SavedView;

  // This window takes the live code pane: the other keeps a picture of its
  // view and its view state; this one's comes back, drawn for its size.
  void MakeActive();

  // The other code window; none in a layout without it.
  TCODEWindow* Twin() const;
  // Whether the stop at `pc` is to show in the twin instead of this, the live
  // window: `otherFile` another source file is to be shown, `stopParam` the
  // stop's kind (0x1000 a stop report).
  bool HandsOverTo(bool otherFile, std::uint32_t stopParam, std::uint32_t pc) const;
  // A new program: no lock holds any more, and the view kept for the other
  // window's turn belongs to the old one.
  void Unlock();
  void ForgetView();
  // The title: the code view's, then the lock's label.
  void UpdateTitle();

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  void EvSize(win::Message& m) override;
  // After the task's step, the command window comes forward when the task
  // took its keys back to the command line.
  void ProcessKey() override;

 protected:
  const std::uint8_t* ShownRow(int screenRow) const override;
  int FirstShownRow() const override;
  int EndShownRow() const override;

 private:
  static const win::ResponseTable<TCODEWindow>& Responses();
  bool Ready() const;
  void SetLock(std::uint16_t mode);
  void CeLock(win::CommandEnabler& ce, std::uint16_t mode, int rangeKind);

  void CmToggleView();
  void CeToggleView(win::CommandEnabler& ce);
  void CmModule();
  void CmFileTop();
  void CmFileBottom();
  void CeSourceView(win::CommandEnabler& ce);
  void CmPcPosition();
  void CePcPosition(win::CommandEnabler& ce);
  void CmFileLock() { SetLock(kLockFile); }
  void CmFunctionLock() { SetLock(kLockFunction); }
  void CmFlip() { SetLock(kLockFlip); }
  void CeFileLock(win::CommandEnabler& ce);
  void CeFunctionLock(win::CommandEnabler& ce);
  void CeFlip(win::CommandEnabler& ce);
  // The word under the code cursor into the watch window or an inspect
  // window; when the task cannot take it, the user is asked for the
  // expression until one is taken or the user gives up.
  void CmWatch() { WatchOrInspect(false); }
  void CmInspect() { WatchOrInspect(true); }
  void WatchOrInspect(bool inspect);
  void CeWatch(win::CommandEnabler& ce);
  void CeInspect(win::CommandEnabler& ce);

  // Mouse: a Shift click runs (left: trace, right: step); a click moves the
  // code cursor or toggles a breakpoint, a double click inspects.
  bool ShiftRun(int runKey, WPARAM keys);
  void EvLButtonDown(win::Message& m);
  void EvLButtonUp(win::Message& m);
  void EvLButtonDblClk(win::Message& m);
  void EvRButtonDown(win::Message& m);
  void EvRButtonDblClk(win::Message& m);
  void EvSetFocusMessage(win::Message& m);
  void TakeSnapshot();
  bool Live() const { return ActiveCodeWindow == this; }

  std::string baseTitle_;
  // The screen rows this window showed when it gave the pane up, as the
  // text screen holds them (character and attribute per cell).
  std::vector<std::uint8_t> snapshot_;
  int snapshotRows_ = 0;
  std::uint16_t clickColumn_ = 0xFFFF, clickRow_ = 0xFFFF;
};

}  // namespace melotax::ui
