#include "task_source_view.h"

#include <cstdio>

#include "asm_text.h"
#include "kernel_binding.h"
#include "source_search.h"

namespace melotax {
namespace {

// A decimal line number from 1 to 65535 (line records hold 16 bits).
std::optional<std::uint32_t> LineNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t line = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    line = line * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (line == 0 || line > 0xFFFF) return std::nullopt;
  return line;
}

SourceLocator& Locator() {
  static SourceLocator locator;
  return locator;
}

}  // namespace

bool TaskSourceView::InSourceView() const { return CodeWindow.inSourceView(); }

bool TaskSourceView::HasLineInformation() const { return Symbols().modules.Count() != 0; }

void TaskSourceView::EnterSourceStepping() { CodeWindow.enterSourceStepping(); }

std::optional<SourceSpot> TaskSourceView::LastShownLine() { return CodeWindow.lastShownLine(); }

std::optional<SourceSpot> TaskSourceView::ParseLocation(std::string_view text) {
  text = TrimBlanks(text);
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    const std::string_view file = TrimBlanks(text.substr(0, hash));
    const auto line = LineNumber(text.substr(hash + 1));
    if (file.empty() || !line) return std::nullopt;
    return SourceSpot{std::string(file), *line};
  }
  if (const auto line = LineNumber(text)) {
    std::string file = Symbols().modules.CodeFileName();
    if (const auto shown = CodeWindow.lastShownLine()) file = shown->file;
    if (file.empty()) return std::nullopt;
    return SourceSpot{file, *line};
  }
  std::uint32_t address = 0;
  if (!Symbols().globals.FindAddress(text, address)) return std::nullopt;
  const auto line = Symbols().modules.AddressToLine(address);
  if (!line) return std::nullopt;
  return SourceSpot{line->fileName, line->line};
}

SourceViewTarget::FileResult TaskSourceView::EnsureModule(const std::string& file) {
  ModuleTable& modules = Symbols().modules;
  if (modules.FindByName(file) != 0) return FileResult::Known;
  std::FILE* stream = Locator().Open(file);
  if (!stream) return FileResult::CannotOpen;
  std::fclose(stream);
  if (modules.AddModule(file, nullptr) != 0) return FileResult::AreaFull;
  modules.CloseModule();
  return FileResult::Known;
}

bool TaskSourceView::ShowSourceAt(const SourceSpot& spot) { return CodeWindow.showSourceAt(spot); }

}  // namespace melotax
