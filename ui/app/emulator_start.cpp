#include "ui/app/emulator_start.h"

#include <string>

#include "debug/install_debugger.h"
#include "vozuzo/loader/vozuzo_loader.h"

namespace melotax {

bool StartEmulatorLink() {
  LinkEnvironment environment;
  std::string missing;
  // Without the library every driver call fails, and the link says so.
  vozuzo::loadVozuzoDriver(environment.driver, missing);
  // The link, then every command and key of the debugger, as melotax-script has them.
  return InstallDebugger(environment) == 0;
}

}  // namespace melotax
