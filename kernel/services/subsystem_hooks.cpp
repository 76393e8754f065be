/*
 * Builds the global hook table with the kernel's own functions for settings, key files, scrollback
 * and redirections already in place. Hooks not assigned here keep their do-nothing or fixed-result
 * defaults until a subsystem installs its own.
 */
#include "kernel/services/subsystem_hooks.h"

#include "kernel/input/key_files.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/output_copy.h"
#include "kernel/macro/statement_file.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/services/option_command.h"
#include "kernel/services/settings_file.h"

namespace melotax {

namespace {

// The hooks whose behaviour the kernel itself now carries.
SubsystemHooks KernelHooks() {
  SubsystemHooks hooks;
  hooks.ShowFunctionKeyBar = ShowFunctionKeyBar;
  hooks.LoadDatFile = LoadDatFile;
  hooks.SaveDatFile = SaveDatFile;
  hooks.OpenKeyFiles = OpenKeyFiles;
  hooks.CloseKeyRecordFile = CloseKeyRecordFile;
  hooks.ScrollbackPutc = ScrollbackPutc;
  hooks.DropTypeAhead = DropTypeAhead;
  hooks.LogChar = LogChar;
  hooks.CloseRedirections = [] {
    CloseStatementFile();
    DropOutputCopy();
  };
  hooks.StatementFileOpen = StatementFileOpen;
  hooks.ReadStatementFileChar = ReadStatementFileChar;
  hooks.CloseStatementFile = CloseStatementFile;
  return hooks;
}

}  // namespace

// This is filled during dynamic initialisation, so initialisers of globals in other source files
// must not rely on it being ready.
SubsystemHooks Hooks = KernelHooks();

}  // namespace melotax
