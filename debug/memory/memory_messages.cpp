/*
 * Prints the link's error text, or nothing while DeadLinkFlag is clear.
 */
#include "debug/memory/memory_messages.h"

#include "access/target_link.h"

namespace melotax {

void ReportDeadLink() {
  if (DeadLinkFlag) CmdError(MsgLinkErrorText);
}

}  // namespace melotax
