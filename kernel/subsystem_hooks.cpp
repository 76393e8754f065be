/*
 * Builds the global hook table at static initialisation, installing the kernel's settings, key,
 * scrollback and function-key-bar functions; the other hooks keep their defaults.
 */
#include "kernel/subsystem_hooks.h"

#include "kernel/key_files.h"
#include "kernel/key_input.h"
#include "kernel/option_command.h"
#include "kernel/scrollback_ring.h"
#include "kernel/settings_file.h"

namespace melotax {

namespace {

// The hooks whose behaviour the kernel itself now carries.
SubsystemHooks KernelHooks() {
  SubsystemHooks hooks;
  hooks.ShowFunctionKeyBar = ShowFunctionKeyBar;
  hooks.LoadDatFile = LoadDatFile;
  hooks.SaveDatFile = SaveDatFile;
  // The key input is reset before the files are opened, so the reset cannot undo anything that
  // opening them sets up.
  hooks.OpenKeyFiles = [] {
    ResetKeyInput();
    OpenKeyFiles();
  };
  hooks.CloseKeyRecordFile = CloseKeyRecordFile;
  hooks.ScrollbackPutc = ScrollbackPutc;
  hooks.DropTypeAhead = DropTypeAhead;
  return hooks;
}

}  // namespace

SubsystemHooks Hooks = KernelHooks();

}  // namespace melotax
