#include "ui/app/emulator_start.h"

#include <string>

#include "debug/install_code_commands.h"
#include "debug/install_code_window.h"
#include "debug/install_memory_commands.h"
#include "debug/install_run_control.h"
#include "link/access/install_link_access.h"
#include "link/access/target_link.h"
#include "symbols/kernel_binding.h"
#include "symbols/load_binding.h"
#include "symbols/query_binding.h"
#include "vozuzo_loader.h"

namespace melotax {

namespace {
// The commands that work on the target, installed in the order melotax-script
// installs them: later installers build on the hooks of earlier ones.
void InstallTargetCommands() {
  InstallLinkAccess();
  InstallMemoryCommands();
  InstallCodeCommands();
  // Arguments of the target's commands may name symbols (the A command's labels).
  InstallSymbolHooks();
  InstallQueryCommands();
  InstallCodeWindow();
  InstallLoadCommand();
  InstallRunControl();
}
}  // namespace

bool StartEmulatorLink() {
  LinkEnvironment environment;
  std::string missing;
  // Without the library every driver call fails, and the link says so.
  vozuzo::loadVozuzoDriver(environment.driver, missing);
  SetLinkEnvironment(environment);
  if (OpenEmulator() != 0) return false;
  InstallTargetCommands();
  return true;
}

}  // namespace melotax
