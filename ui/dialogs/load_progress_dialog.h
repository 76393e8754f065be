#pragma once
// The progress of a program load in a small modeless dialog (template 200):
// the bar, the percentage under it and Cancel. Esc on the bar or Cancel stops
// the load. The command task keeps the dialog alive by dispatching window
// messages while it loads; the frame takes no input meanwhile.
#include <string_view>

#include "symbols/readers/load_progress.h"
#include "ui/framework/dialog.h"

namespace melotax::ui {

class TLoadProgressDialog final : public win::Dialog, public LoadProgressDialog {
 public:
  TLoadProgressDialog();

  bool Open(std::string_view title) override;
  bool SetPercent(int percent) override;
  void Close() override;
  bool Find(win::Message& m) override;

 protected:
  bool InitDialog() override;
  void CmCancel() override { cancelled_ = true; }

 private:
  static const win::ResponseTable<TLoadProgressDialog>& Responses();
  static LRESULT CALLBACK BarProcedure(HWND bar, UINT id, WPARAM w, LPARAM l);
  void EvNcHitTest(win::Message& m);
  void EvClose(win::Message& m);
  HWND Bar() const;
  // Dispatches the window messages waiting now (the dialog's own keys first).
  void DispatchPending();

  WNDPROC barProcedure_ = nullptr;
  HWND owner_ = nullptr;
  bool cancelled_ = false;
};

// The program's one load progress dialog, handed to the load command.
TLoadProgressDialog& LoadProgressWindow();

}  // namespace melotax::ui
