#include "debug/install_debugger.h"

#include "access/install_link_access.h"
#include "access/run_access.h"
#include "access/target_link.h"
#include "debug/code/code_focus_key.h"
#include "debug/code/loaded_program_view.h"
#include "debug/ide/ide_requests.h"
#include "debug/install_call_stack.h"
#include "debug/install_code_commands.h"
#include "debug/install_code_window.h"
#include "debug/install_memory_commands.h"
#include "debug/install_paged_listings.h"
#include "debug/install_run_control.h"
#include "debug/install_trace_commands.h"
#include "debug/install_watch.h"
#include "debug/registers/register_commands.h"
#include "debug/run/run_keys.h"
#include "debug/run/system_calls.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"
#include "symbols/bindings/query_binding.h"

namespace melotax {

int InstallDebugger(const LinkEnvironment& environment) {
  SetLinkEnvironment(environment);
  if (OpenEmulator() != 0) return 1;
  InstallDebuggerSubsystems();
  return 0;
}

void InstallDebuggerSubsystems() {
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
  // Run control wraps the load's view hooks: it takes main and the step mode
  // of the new program before the view is shown.
  InstallRunControl();
  InstallRunKeys();
  InstallRegisterCommands();
  InstallTraceCommands();
  InstallPagedListings();
  // K, the stop report's back-trace line, G @ and the frames of local variables.
  InstallCallStack();
  // W, Y, INS, the watch and inspect keys; INIT and L empty the watches.
  InstallWatch();
  // SYSC and the service of the program's calls; a load moves the entry to
  // the new program's orvan_syscall.
  InstallSystemCalls();
  InstallIdeRequests();
}

}  // namespace melotax
