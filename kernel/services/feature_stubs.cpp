/*
 * One stub serves several features, ignoring column, row and line and always returning 1.
 */
#include "kernel/services/feature_stubs.h"

#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"

namespace melotax {

int FeatureStub(std::uint16_t, std::uint16_t, std::uint16_t mode, char*) {
  if (mode == 3 && InCmdTask) CmdError(MsgCommandError);
  return 1;
}

}  // namespace melotax
