#include "ui/app/emulator_start.h"

#include <string>

#include "debug/install_memory_commands.h"
#include "link/access/install_link_access.h"
#include "link/access/target_link.h"
#include "vozuzo_loader.h"

namespace melotax {

bool StartEmulatorLink() {
  LinkEnvironment environment;
  std::string missing;
  // Without the library every driver call fails, and the link says so.
  vozuzo::loadVozuzoDriver(environment.driver, missing);
  SetLinkEnvironment(environment);
  if (OpenEmulator() != 0) return false;
  InstallLinkAccess();
  InstallMemoryCommands();
  return true;
}

}  // namespace melotax
