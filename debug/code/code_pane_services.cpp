/*
 * Answers the code view's questions by joining the symbol database, the source reader and the
 * target's callbacks. Addresses become module lines through the database, and those lines become
 * text through the reader, which finds files with the locator and the module index. Lookups that
 * fail return an empty optional, an empty string, zero or an unknown marker, so the view needs no
 * error path. InstallCodePane connects one services object to the view and the kernel hooks, and a
 * symbol reset clears the reader, the line ring and the view together.
 */
#include "debug/code/code_pane_services.h"

#include <cstdio>

#include "debug/code/code_listing.h"
#include "kernel/services/string_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

namespace {

// Symbol texts may carry the highlight escapes; rows and titles show plain names.
std::string PlainText(std::string text) {
  std::erase_if(text, [](char c) { return c == kAttrEscape || c == kAttrReset; });
  return text;
}

CodeLinePosition Position(const AddressLine& line) { return {line.module, line.line, line.fileName}; }

}  // namespace

// Members are built in declaration order, not in the order written here. index_ takes db_, and
// reader_ takes locator_ and index_, so those must stay declared ahead of their users.
CodePaneServices::CodePaneServices(std::function<SymbolDb&()> db, CodeSource& code, CodePaneTarget target)
    : db_(db), code_(code), target_(std::move(target)), index_(db_), reader_(locator_, index_) {}

std::string CodePaneServices::InstructionText(std::uint32_t address) { return FormatDisasmLine(address, code_); }

std::optional<std::string> CodePaneServices::LabelAt(std::uint32_t address) {
  std::optional<std::string> name = db_().AddressToSymbol(address, false);
  if (name) name = PlainText(*name);
  return name;
}

std::string CodePaneServices::SymbolTitle(std::uint32_t address) {
  // Offsets are allowed here, whereas LabelAt wants a symbol exactly at the address. No symbol
  // gives an empty title.
  return PlainText(db_().AddressToSymbol(address, true).value_or(""));
}

std::optional<CodeLinePosition> CodePaneServices::LineStartingAt(std::uint32_t address) {
  const std::optional<AddressLine> line = db_().modules.AddressToLine(address);
  return line ? std::optional<CodeLinePosition>(Position(*line)) : std::nullopt;
}

std::optional<CodeLinePosition> CodePaneServices::LineHolding(std::uint32_t address) {
  const std::optional<AddressLine> line = db_().modules.AddressToLineText(address);
  return line ? std::optional<CodeLinePosition>(Position(*line)) : std::nullopt;
}

std::optional<std::uint32_t> CodePaneServices::LineAddress(std::string_view file, std::uint32_t line) {
  const melotax::LineAddress found = db_().modules.LineToAddress(file, line);
  return found.status == melotax::LineAddress::Found ? std::optional<std::uint32_t>(found.address) : std::nullopt;
}

std::uint32_t CodePaneServices::FindModule(std::string_view file) { return db_().modules.FindByName(file); }

bool CodePaneServices::HasLineInformation() {
  const ModuleTable& modules = db_().modules;
  // Module numbers run from 1 to Count() inclusive; 0 stands for no module, which the range checks
  // below rely on.
  for (std::uint32_t i = 1; i <= modules.Count(); ++i)
    if (modules.Module(i).lineCount != 0) return true;
  return false;
}

std::string CodePaneServices::ModuleFile(std::uint32_t module) {
  return module >= 1 && module <= db_().modules.Count() ? db_().modules.FileName(module) : std::string();
}

std::optional<ModuleViewState> CodePaneServices::LoadViewState(std::uint32_t module) {
  if (module == 0 || module > db_().modules.Count()) return std::nullopt;
  const ModuleRecord& m = db_().modules.Module(module);
  // Filled by position, so this order must undo what SaveViewState stores. The pairing counts, not
  // the names: firstLine, for one, is kept in viewCursorLine.
  return ModuleViewState{m.viewCursorLine, m.viewTopRow, m.viewWord2, m.viewWord3, m.viewHorizontal};
}

void CodePaneServices::SaveViewState(std::uint32_t module, const ModuleViewState& state) {
  if (module == 0 || module > db_().modules.Count()) return;
  ModuleRecord& m = db_().modules.Module(module);
  m.viewCursorLine = state.firstLine;
  m.viewTopRow = state.screenColumn;
  m.viewWord2 = state.cursorRow;
  m.viewWord3 = state.textColumn;
  m.viewHorizontal = state.hscroll;
}

bool CodePaneServices::SourceAvailable(std::string_view file) {
  // Copied ahead of the read so that the reader works with the current setting; the other callers
  // of Line do the same.
  reader_.tabWidth = TabWidth;
  if (!reader_.Line(file, 1)) return false;
  // The read above comes first because Missing() tells about the file the reader holds. A missing
  // file still counts as available when the index knows a module by that name.
  return !reader_.Missing() || index_.FindModule(file) != 0;
}

std::optional<CodeSourceLine> CodePaneServices::SourceLine(std::string_view file, std::uint32_t line) {
  reader_.tabWidth = TabWidth;
  const std::optional<SourceText> text = reader_.Line(file, line);
  if (!text) return std::nullopt;
  // Lines of other files stay out of the ring, which serves the code window's file. UseFile names
  // the file before Put stores the line.
  if (file == CodeFileName) {
    ring_.UseFile(file);
    ring_.Put(line, text->text);
  }
  return CodeSourceLine{text->text, text->endsFile};
}

std::uint32_t CodePaneServices::SourceLastLine(std::string_view file) {
  // Answers from the file the reader already holds; asking about another one does not switch
  // files.
  return reader_.FileName() == file ? reader_.LastLine() : kLastLineUnknown;
}

std::uint32_t CodePaneServices::ReadSourceToEnd(std::string_view file) { return reader_.ReadToEnd(file); }

std::string CodePaneServices::SourceNote(std::string_view file) {
  if (reader_.FileName() != file) return {};
  const bool japanese = JapaneseText == 1;
  // A missing file takes precedence over a changed one. The Japanese literal is split before the C
  // because a C directly behind the hex escape would be read as another of its digits.
  if (reader_.Missing())
    return japanese ? "\x83t\x83@\x83"
                      "C\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
                    : "file not found";
  if (reader_.Changed())
    return japanese ? "\x83\x8d\x81[\x83h\x8c\xe3\x82\xc9\x95\xcf\x8dX\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"
                    : "changed since the load";
  return {};
}

std::optional<std::string> CodePaneServices::ListingSourceLine(std::uint32_t address) {
  const std::optional<CodeLinePosition> position = LineStartingAt(address);
  if (!position) return std::nullopt;
  reader_.tabWidth = TabWidth;
  const std::optional<SourceText> text = reader_.Line(position->file, position->line);
  char number[8];
  std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(position->line % 10000));
  // Escape 6 selects the line-number attribute; 0xFE returns to normal.
  std::string line = position->file + ":\xFF\x06" + number + "\xFE:";
  // When the text cannot be read, the file name and number still go out alone.
  if (text) line += text->text;
  return line;
}

void CodePaneServices::TakeStartupOptions() {
  // An empty option becomes nullopt, so the locator can tell "not given" from a text.
  locator_.settings.startupText = StartupString.empty() ? std::nullopt : std::optional<std::string>(StartupString);
  locator_.settings.tailOnly = GccExtFlag != 0;
}

void CodePaneServices::OnSymbolReset() {
  reader_.Reset();
  ring_.Clear();
  ResetCodeView();
}

// The hooks below capture services by reference, and the view gets its address, so the object must
// outlive them all.
void InstallCodePane(CodePaneServices& services) {
  InstallCodeViewServices(&services);
  InstallCodeViewHooks();
  Hooks.CloseSourceFile = [&services] { services.CloseSourceFiles(); };
  // Every reset (start-up, program loads) leaves the view showing nothing.
  AfterSymbolReset = [&services] { services.OnSymbolReset(); };
  Hooks.InitSymbolDb.Add("code pane", [&services] { services.TakeStartupOptions(); });
  // Expressions that name a line without a file mean the code window's file.
  EvalTargetHooks.codeWindowFile = [] {
    return CodeFileName.empty() ? std::optional<std::string>() : std::optional<std::string>(CodeFileName);
  };
}

}  // namespace melotax
