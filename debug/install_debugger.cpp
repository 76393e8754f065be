#include "install_debugger.h"

#include "code_focus_key.h"
#include "install_code_commands.h"
#include "install_code_window.h"
#include "install_memory_commands.h"
#include "install_run_control.h"
#include "kernel_binding.h"
#include "link/access/install_link_access.h"
#include "link/access/run_access.h"
#include "link/access/target_link.h"
#include "load_binding.h"
#include "loaded_program_view.h"
#include "query_binding.h"
#include "register_commands.h"
#include "run_keys.h"

namespace melotax {

namespace {

// A load turns the system-call service off: its break at the old entry goes.
// Moving the entry to the new program's is left to the service itself, which
// serves the stops there; without it every system call would stop the run.
void InstallLoadSystemCalls() {
  LoadHooks.systemCallEntry = [] { return SystemCallEntry; };
  LoadHooks.systemCallServiceOff = [] {
    if (SystemCallEntry == 0) return;
    RemoveSystemBreakpoint(SystemCallEntry);
    SystemCallEntry = 0;
  };
}

}  // namespace

int InstallDebugger(const LinkEnvironment& environment) {
  SetLinkEnvironment(environment);
  if (OpenEmulator() != 0) return 1;
  InstallLinkAccess();
  InstallMemoryCommands();
  InstallCodeCommands();
  // Arguments of every later command may name symbols; the code pane starts
  // afresh with each symbol database.
  InstallSymbolHooks();
  InstallQueryCommands();
  CodePaneServices& codePane = InstallCodeWindow();
  InstallCodeFocusKey();
  InstallLoadCommand();
  InstallLoadedProgramView(codePane);
  InstallLoadSystemCalls();
  // Run control wraps the load's view hooks: it takes main and the step mode
  // of the new program before the view is shown.
  InstallRunControl();
  InstallRunKeys();
  InstallRegisterCommands();
  return 0;
}

}  // namespace melotax
