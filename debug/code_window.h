// The code window as the code commands (U, UPUSH, UPOP, UEND, V) and the code
// listing reach it. Each entry starts with a default that works without a code
// view; the code view installs its own when it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace melotax {

// A place in a source file.
struct SourceSpot {
  std::string file;
  std::uint32_t line = 0;
};

struct CodeWindowHooks {
  // Disassembly view (CodeViewMode 1) and its first row's address.
  std::function<bool()> inDisassemblyView;
  std::function<std::uint32_t()> topAddress;
  // Sets the first row's address, switches to disassembly and redraws.
  std::function<void(std::uint32_t address)> showDisassemblyAt;

  // Source view: whether it is shown, the file and the line of the pane's last row.
  std::function<bool()> inSourceView = [] { return false; };
  std::function<std::optional<SourceSpot>()> lastShownLine = [] { return std::optional<SourceSpot>(); };
  // Switches to source view with source-line stepping.
  std::function<void()> enterSourceStepping = [] {};
  // Shows the file at the line; false when it cannot be shown.
  std::function<bool(const SourceSpot& spot)> showSourceAt = [](const SourceSpot&) { return false; };

  // Redraws the code window as it stands.
  std::function<void()> refresh = [] {};

  // The source line that starts exactly at the address, as the console listing prints it.
  std::function<std::optional<std::string>(std::uint32_t address)> sourceLineAt = [](std::uint32_t) {
    return std::optional<std::string>();
  };

  CodeWindowHooks();
};

extern CodeWindowHooks CodeWindow;

}  // namespace melotax
