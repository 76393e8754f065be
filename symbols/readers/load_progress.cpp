/*
 * Shows a rising percentage in the dialog or the command pane and collects the user's cancel. Open
 * arms the display, ShowPercent keeps returning true once a cancel is seen, and Close ends the
 * display and returns to text mode. Transfers keep their own percentage but share the shown count
 * with loads.
 */
#include "symbols/readers/load_progress.h"

#include <cstdio>

namespace melotax {

void LoadProgressDisplay::PrintPercent(int percent) {
  char text[16];
  std::snprintf(text, sizeof text, "\r%3d %%", percent);
  console_.Print(text);
}

bool LoadProgressDisplay::Open(std::string_view name) {
  shownCount_ = 0;
  percent_ = 0;
  cancel = false;
  if (mode == ProgressMode::FromDialog) {
    size_t slash = name.find_last_of('\\');
    std::string_view title = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // On failure mode stays FromDialog, so ShowPercent shows nothing.
    if (!dialog_ || !dialog_->Open(title)) return false;
    dialogOpen_ = true;
  }
  mode = ProgressMode::Active;
  return true;
}

bool LoadProgressDisplay::ShowPercent(int percent) {
  if (!Showing()) return false;
  if (cancel) return true;
  if (shownCount_ == 0 || percent > percent_) {
    ++shownCount_;
    if (dialogOpen_) {
      if (dialog_->SetPercent(percent)) cancel = true;
    } else {
      PrintPercent(percent);
      console_.YieldToGui();
      if (console_.EscPressed()) cancel = true;
    }
  }
  percent_ = percent;
  return cancel;
}

void LoadProgressDisplay::Close(bool error) {
  if (dialogOpen_) {
    dialog_->Close();
    dialogOpen_ = false;
    mode = ProgressMode::Text;
  } else {
    // Cancel wins over error, and the padding to eight characters covers the percentage.
    console_.Print(cancel ? "\rCancel  " : error ? "\rError   " : "\rComplete");
    console_.YieldToGui();
    mode = ProgressMode::Text;
  }
  cancel = false;
  shownCount_ = 0;
}

void LoadProgressDisplay::ResetTransferCount() {
  transferPercent_ = 0;
  shownCount_ = 0;
}

void LoadProgressDisplay::PrintTransferPercent(int percent) {
  // The first call after a reset prints 0 whatever it is given: 5, 5, 7 print 0, 5, 7.
  if (shownCount_ == 0) {
    PrintPercent(transferPercent_);
  } else if (percent > transferPercent_) {
    PrintPercent(percent);
    transferPercent_ = percent;
  }
  ++shownCount_;
}

}  // namespace melotax
