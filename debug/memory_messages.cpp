/*
 * Shows the link's error text when DeadLinkFlag is set, nothing otherwise.
 */
#include "memory_messages.h"

#include "link/access/target_link.h"

namespace melotax {

void ReportDeadLink() {
  if (DeadLinkFlag) CmdError(MsgLinkErrorText);
}

}  // namespace melotax
