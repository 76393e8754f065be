/*
 * Fills the kernel's hooks with the link's functions, so that start-up, statements, loads and the
 * evaluator reach the target through them.
 */
#include "access/install_link_access.h"

#include "access/evaluator_target.h"
#include "access/register_image.h"
#include "access/target_environment.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "symbols/bindings/load_binding.h"

namespace melotax {

namespace {

constexpr CommandBinding kLinkCommands[] = {
    {CommandCode::Map, MapCommand},
    {CommandCode::Trc, TrcCommand},
    {CommandCode::Rtc, RtcCommand},
};

}  // namespace

void InstallLinkAccess() {
  Hooks.InitTargetEnvironment = InitTargetEnvironment;
  Hooks.ShowMonitorVersion = ShowMonitorVersion;
  Hooks.SendMonitorCommand = SendMonitorCommand;
  // A dead link noted in one statement must not fail the evaluator's accesses in the next, so the
  // flag is cleared in between.
  Hooks.AfterDispatch.Add("link access", [] {
    InvalidateReadCache();
    DeadLinkFlag = 0;
  });
  Hooks.ResetTarget = ResetTarget;
  Hooks.TargetTicks = LinkTicks;
  Hooks.ReadTarget8 = [](std::uint32_t address) { return static_cast<std::uint8_t>(ReadTarget8(address)); };
  InstallEvaluatorTarget();
  // Samples the flag when called; a later successful transfer clears it.
  LoadHooks.targetLinkFailed = [] { return DeadLinkFlag != 0; };
  InstallCommands(kLinkCommands);
}

}  // namespace melotax
