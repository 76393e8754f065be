/*
 * The listing and assembler interfaces are mapped here onto the debugger's global state: target
 * memory, the symbol database, the code window and the command line. Several kernel calls report
 * failure through ErrorFlag or MemoryErrorCode. The adapters save such a flag, inspect it after
 * the call and put the old value back, so the outcome reaches the caller as a return value and an
 * earlier pending error survives.
 */
#include "debug/code/task_code_access.h"

#include <cstdio>

#include "access/register_image.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/memory/memory_edit.h"
#include "kernel/codeview/code_view.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {
namespace {

constexpr unsigned kGlobalPointer = 28;
constexpr char kLineNumberColour = 6;  // attribute 0x03

// The row table is indexed by screen row. Its entries are addresses in disassembly but line
// numbers in source view, so the mode must be checked before this is used.
std::uint32_t TopRowEntry() { return CodeRowTable.entry[ScreenWindowContexts[ScreenCodePane].top]; }

}  // namespace

std::optional<std::uint32_t> EvaluateOperand(std::string_view text) {
  // The evaluator needs a terminating zero, which a string_view need not have; end also points
  // into this copy.
  const std::string copy(text);
  const std::uint16_t savedError = ErrorFlag;
  ErrorFlag = 0;
  const char* end = copy.c_str();
  const std::uint32_t value = EvaluateNumber(copy.c_str(), &end);
  // Anything but blanks after the number makes the whole operand invalid.
  const bool ok = ErrorFlag == 0 && *SkipBlanksPtr(end) == '\0';
  ErrorFlag = savedError;
  if (!ok) return std::nullopt;
  return value;
}

bool OutsideMapWhileRunning(std::uint32_t address) {
  // While no command runs the map is not consulted and every address passes.
  if (StopRequestCode != StopCommandRunning || InMemoryMap(address) != 0) return false;
  MemoryErrorCode = 0;
  return true;
}

void TaskConsole::Write(std::string_view text) {
  for (const char ch : text) ConsolePutc(ch);
}

bool TaskConsole::BreakKey() { return CheckBreakKey() != 0; }

TaskCodeSource::TaskCodeSource()
    : symbols_([]() -> SymbolDb& { return melotax::Symbols(); }, [] { return RegisterImage.low[kGlobalPointer]; }) {}

std::optional<std::uint32_t> TaskCodeSource::FetchInstructionWord(std::uint32_t address) {
  if (DeadLinkFlag) return std::nullopt;
  const std::uint16_t savedError = MemoryErrorCode;
  // Cleared first, so that an error seen afterwards belongs to this read and not to an older one.
  MemoryErrorCode = 0;
  const std::uint32_t word = ReadTarget32(address);
  const bool failed = MemoryErrorCode != 0;
  MemoryErrorCode = savedError;
  if (failed || DeadLinkFlag) return std::nullopt;  // outside the map, or the read itself lost the link
  return word;
}

bool TaskCodeSource::IsMapped(std::uint32_t address) const { return !OutsideMapWhileRunning(address); }

std::string TaskCodeSource::LabelText(std::uint32_t address, bool allowOffset) const {
  return melotax::Symbols().AddressToSymbol(address, allowOffset).value_or(std::string{});
}

std::optional<std::string> TaskCodeSource::SourceLineAt(std::uint32_t address) {
  CodeViewServices* services = CodeViewServicesInstalled();
  if (!services) return std::nullopt;
  const std::optional<CodeLinePosition> position = services->LineStartingAt(address);
  if (!position) return std::nullopt;
  const std::optional<CodeSourceLine> line = services->SourceLine(position->file, position->line);
  // A line whose text cannot be fetched is still listed with its file and number, and empty text.
  return ListingSourceLine(position->file, position->line, line ? line->text : std::string{});
}

std::string ListingSourceLine(const std::string& file, std::uint32_t line, const std::string& text) {
  char number[16];
  // Short numbers are padded to four columns, so 7 becomes "   7"; 12345 simply takes five.
  std::snprintf(number, sizeof number, "%4lu", static_cast<unsigned long>(line));
  // The colour is a char and joins the string as the raw byte 6, not as the digit.
  return file + ":" + kAttrEscape + kLineNumberColour + number + kAttrReset + ":" + text;
}

bool TaskCodeView::InDisassemblyView() const { return CodeViewMode == ViewDisassembly; }

std::uint32_t TaskCodeView::TopAddress() const {
  return CodeViewMode == ViewDisassembly ? TopRowEntry() : CodeViewAddress;
}

void TaskCodeView::ShowDisassemblyAt(std::uint32_t address) {
  // The redraw call below is given no address, so the new one has to be stored beforehand.
  CodeViewAddress = address;
  SetCodeViewMode(ViewDisassembly);
  // The qualifier is needed: without it the name would mean this member function.
  melotax::ShowDisassemblyAt(RowInstruction);
}

std::optional<std::string> TaskAssemblerTarget::FetchLine() {
  FetchCommandLine();  // unwinds to the command loop when input ends
  // Returned as a copy, so a later command line cannot change it.
  return std::string(CommandLine);
}

bool TaskAssemblerTarget::IsMapped(std::uint32_t address) const { return !OutsideMapWhileRunning(address); }

bool TaskAssemblerTarget::WriteVerify32(std::uint32_t address, std::uint32_t word) {
  const std::uint16_t savedError = ErrorFlag;
  ErrorFlag = 0;
  melotax::WriteVerify32(address, word);
  // Any error raised during the write counts as a failure, not just a mismatch on reading back.
  const bool verified = ErrorFlag == 0;
  ErrorFlag = savedError;
  return verified;
}

std::uint32_t TaskAssemblerTarget::Read32(std::uint32_t address) {
  const std::uint16_t pending = MemoryErrorCode;
  const std::uint32_t word = ReadTarget32(address);
  // A failed read is not reported here; the caller gets whatever word the read returned.
  MemoryErrorCode = pending;
  return word;
}

AssemblerTarget::ValueListResult TaskAssemblerTarget::WriteValueList(std::uint32_t address, std::string_view list) {
  // The values are read as the E command reads a DD list, then written one by one.
  std::string text(list);
  // The parser works on the global cursor, which points into the local text for a while and must
  // be put back before that text is gone.
  char* const savedCursor = ParseCursor;
  ParseCursor = text.data();
  SizeSuffix = 'D';
  const std::uint16_t savedError = ErrorFlag;
  ErrorFlag = 0;
  ValueList values{};
  const int count = ParseValueList(values);
  const bool bad = ErrorFlag != 0 || *SkipBlanksPtr(ParseCursor) != '\0';
  ErrorFlag = savedError;
  ParseCursor = savedCursor;
  // The list is parsed in full before the first write, so a malformed one changes nothing in the
  // target.
  if (bad) return {true, std::nullopt, address};
  for (int i = 0; i < count; ++i) {
    // Checked for each word, because a list may start inside the map and run out of it. Words
    // already written stay written, and the returned address is that of the failing word.
    if (OutsideMapWhileRunning(address)) return {false, DebugMessage::MapError, address};
    if (!WriteVerify32(address, static_cast<std::uint32_t>(values[static_cast<std::size_t>(i)]))) {
      return {false, DebugMessage::VerifyError, address};
    }
    address += 4;
  }
  // The address now follows the last word: three values written from 0x1000 return 0x100C.
  return {false, std::nullopt, address};
}

bool TaskAssemblerTarget::DefineSymbol(std::string_view name, std::uint32_t value) {
  GlobalSymbolTable& globals = melotax::Symbols().globals;
  // A symbol stored under this name is removed first, so a redefinition replaces it.
  if (globals.Find(name, NameMatchMode::AsStored) != 0) globals.Delete(name);
  return globals.Insert(name, value, 0) == 0;
}

void TaskAssemblerTarget::RefreshCodeView() {
  // Inside a macro no redraw takes place.
  if (MacroDepth == 0) RefreshCodeWindow();
}

}  // namespace melotax
