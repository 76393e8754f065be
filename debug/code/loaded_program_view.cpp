/*
 * Two callbacks go into LoadHooks, and each stores the program's directory in the locator settings
 * before it moves the code window, so the source search already knows that directory. The source
 * callback tries the line holding the PC, then main's, and falls back to disassembly. Both keep a
 * reference to the services object, which must therefore outlive the hooks.
 */
#include "debug/code/loaded_program_view.h"

#include <cstdint>
#include <optional>
#include <string>

#include "debug/code/task_code_access.h"
#include "kernel/codeview/code_view.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/file_services.h"
#include "symbols/bindings/load_binding.h"

namespace melotax {

namespace {

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  // A drive prefix is enough, so "C:src" counts as absolute too.
  return path.size() >= 2 && path[1] == ':';
}

// The load made the program's directory the working directory, which holds
// it in full.
std::string LoadedProgramDirectory() {
  const std::string& directory = LastLoad().programDirectory;
  if (IsAbsolutePath(directory)) return directory;
  char work[WorkDirectorySize] = {};
  GetWorkDirectory(work);
  return work;
}

std::optional<CodeLinePosition> LineToShow(CodePaneServices& services) {
  if (auto atPc = services.LineHolding(services.Pc())) return atPc;
  const std::optional<std::uint32_t> main = LastLoad().mainAddress;
  if (!main) return std::nullopt;
  return services.LineHolding(*main);
}

// The line stands a third of the pane below the top, as after a stop.
std::uint32_t FirstShownLine(std::uint32_t line) {
  const ScreenWindowContext& pane = ScreenWindowContexts[ScreenCodePane];
  const std::uint32_t third = pane.bottom > pane.top ? (pane.bottom - pane.top) / 3u : 0u;
  return line > third ? line - third : 1;
}

void ShowDisassembly(std::uint32_t address) { TaskCodeView().ShowDisassemblyAt(address); }

}  // namespace

void InstallLoadedProgramView(CodePaneServices& services) {
  LoadHooks.showSourceAtPc = [&services] {
    services.Locator().settings.loadedProgramDir = LoadedProgramDirectory();
    const std::optional<CodeLinePosition> line = LineToShow(services);
    // The fallback goes to the PC even when the line that could not be shown was main's.
    if (!line || ShowSourceAtPc(line->file, FirstShownLine(line->line)) != 0) ShowDisassembly(services.Pc());
  };
  LoadHooks.showCodeAt = [&services](std::uint32_t address) {
    services.Locator().settings.loadedProgramDir = LoadedProgramDirectory();
    ShowDisassembly(address);
  };
}

}  // namespace melotax
