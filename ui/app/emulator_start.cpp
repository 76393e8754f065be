#include "ui/app/emulator_start.h"

#include <string>

#include "debug/install_debugger.h"
#include "symbols/bindings/load_binding.h"
#include "ui/dialogs/field_dialog_window.h"
#include "ui/dialogs/load_progress_dialog.h"
#include "vozuzo/loader/vozuzo_loader.h"

namespace melotax {

bool StartEmulatorLink() {
  LinkEnvironment environment;
  std::string missing;
  // Without the library every driver call fails, and the link says so.
  vozuzo::loadVozuzoDriver(environment.driver, missing);
  // The link, then every command and key of the debugger, as melotax-script has them.
  if (InstallDebugger(environment) != 0) return false;
  // Loads the window side starts show their progress in the dialog.
  LoadHooks.progressDialog = &ui::LoadProgressWindow();
  // Register, TLB and FPU edits of the windows open the field dialog.
  ui::InstallFieldDialog();
  return true;
}

}  // namespace melotax
