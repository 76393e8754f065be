// Message ids of the memory and port commands.
#pragma once

#include "kernel/services/error_report.h"

namespace melotax {

enum : MessageId {
  MsgAddressError = 0,
  MsgValueError = 1,
  MsgVerifyError = 8,
  MsgSearchNotFound = 28,
  MsgCompareStart = 29,
  MsgCompareEnd = 30,
  MsgCompareOk = 31,
  MsgMapError = 108,
  MsgTargetRunning = 125,
};

// After a command whose transfers failed: the link's error text in the pane
// (the status bar shows it as well).
void ReportDeadLink();

}  // namespace melotax
