// The percentage of a load or a file transfer, shown as a rising "\r%3d %%"
// in the command pane or in the progress dialog, with Esc to cancel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "symbols/readers/load_context.h"

namespace melotax {

// The command pane as the load command uses it.
class LoadConsole {
 public:
  virtual ~LoadConsole() = default;
  virtual void Print(std::string_view text) = 0;  // CP932 bytes, through the console output
  virtual void YieldToGui() = 0;
  virtual int WaitKey() = 0;      // one key, for the confirmation
  virtual bool EscPressed() = 0;  // polls the keyboard once
};

// The progress dialog of the window front end (template 200: bar 101, text 102).
class LoadProgressDialog {
 public:
  virtual ~LoadProgressDialog() = default;
  virtual bool Open(std::string_view title) = 0;  // false when it cannot be created
  // Shows the percentage and dispatches a pending window message; returns
  // true once Esc was pressed in the dialog.
  virtual bool SetPercent(int percent) = 0;
  // Posts the close and dispatches messages for a moment; the dialog's
  // close handler ends the progress mode.
  virtual void Close() = 0;
};

enum class ProgressMode : uint8_t {
  Text = 0,        // "\r%3d %%" in the command pane
  FromDialog = 1,  // the command came from a dialog: open the progress dialog
  Active = 2,      // a load or transfer is under way
  ActiveToo = 3,   // accepted like Active
};

class LoadProgressDisplay : public LoadProgressSink {
 public:
  LoadProgressDisplay(LoadConsole& console, LoadProgressDialog* dialog) : console_(console), dialog_(dialog) {}

  // ProgressOpen: false when the dialog could not be created.
  bool Open(std::string_view name);
  // ProgressSetPercent; returns true once cancelled.
  bool ShowPercent(int percent) override;
  // ProgressClose: prints how it ended (text progress) or closes the dialog.
  void Close(bool error);
  // The progress shows in the dialog, not in the command pane.
  bool InDialog() const { return dialogOpen_; }

  // Percentages of RD and WR transfers, kept apart from the load's.
  void ResetTransferCount();
  void PrintTransferPercent(int percent);

  ProgressMode mode = ProgressMode::Text;
  bool cancel = false;  // LoadCancel

 private:
  bool Showing() const { return mode == ProgressMode::Active || mode == ProgressMode::ActiveToo; }
  void PrintPercent(int percent);

  LoadConsole& console_;
  LoadProgressDialog* dialog_;
  bool dialogOpen_ = false;
  int percent_ = 0;
  int shownCount_ = 0;
  int transferPercent_ = 0;
};

}  // namespace melotax
