/*
 * Keeps the breakpoint table in step with the breakpoints on the link, and turns it into text for
 * the saved list, the break window and the console listing. An entry is on the link while its
 * flags are not BreakDisabled, so code that changes flags or erases entries must update the link
 * too. Entry numbers are positions counted from 1 and shift when an earlier entry is erased.
 * StopBreakNumber carries such a number from a stop to TakeBreakpointCommand, which hands out that
 * entry's command text once.
 */
#include "debug/run/break_table.h"

#include <algorithm>
#include <cstring>

#include "access/run_access.h"
#include "debug/run/execution.h"
#include "debug/run/run_symbols.h"
#include "debug/run/symbolic_address.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/console.h"
#include "kernel/screen/format.h"
#include "kernel/services/error_report.h"

namespace melotax {

std::vector<BreakPointEntry> BreakPointTable;
std::uint16_t StopBreakNumber = 0;
std::string SavedBreakList;

namespace {

constexpr MessageId kMsgNoSuchSetting = 13;
constexpr MessageId kMsgTooManyBreakPoints = 14;
// A stop number that belongs to no entry: TakeBreakpointCommand clears it and supplies no text.
constexpr std::uint16_t kNoEntryHit = 0xFFFF;

// Compares the full address without BreakAddressMask and finds disabled entries too.
std::vector<BreakPointEntry>::iterator FindEntry(std::uint32_t address) {
  return std::find_if(BreakPointTable.begin(), BreakPointTable.end(),
                      [address](const BreakPointEntry& entry) { return entry.address == address; });
}

}  // namespace

int DeleteBreakPointAt(std::uint32_t address) {
  const auto entry = FindEntry(address);
  if (entry == BreakPointTable.end()) return 1;
  // A disabled entry is not on the link, so it only has to leave the table.
  if (entry->flags != BreakDisabled) {
    RemoveBreakpointAt(address);
    entry->flags = BreakDisabled;
    // The system-call entry shares the address: its own break must stay.
    if (SystemCallEntry != 0 && address == SystemCallEntry) SetSystemBreakpoint(address);
  }
  RemoveBreakPointEntry(static_cast<std::size_t>(entry - BreakPointTable.begin()));
  return 0;
}

void AddBreakPoint(std::uint32_t address, std::uint16_t passCount, const char* command) {
  // Deleting first keeps one entry per address and makes room: with 15 entries, replacing one
  // leaves 14 and passes the limit below. The new entry goes to the end, so it gets a new number.
  DeleteBreakPointAt(address);
  // Cleared so that the test after InstallBreakpointAt sees only an error of that call.
  ErrorFlag = 0;
  if (BreakPointTable.size() >= kMaxBreakPoints) {
    CmdError(kMsgTooManyBreakPoints);
    return;
  }
  BreakPointEntry entry;
  entry.address = address;
  entry.passCount = passCount;
  if (command != nullptr) entry.command = SkipBlanksPtr(command);
  InstallBreakpointAt(address);
  if (ErrorFlag) return;  // the link refused it: the entry is not kept
  // Module and line are filled in only when a source line starts exactly at the address; otherwise
  // the entry keeps kNoSourceModule.
  if (const std::optional<SourcePosition> line = LineStartingAt(address)) {
    entry.module = line->module;
    entry.line = line->line;
  }
  BreakPointTable.push_back(std::move(entry));
}

void RemoveBreakPointEntry(std::size_t index) {
  if (index < BreakPointTable.size())
    BreakPointTable.erase(BreakPointTable.begin() + static_cast<std::ptrdiff_t>(index));
}

// The pointer leads into the vector, so it must not be kept across adding or erasing an entry.
BreakPointEntry* EnabledBreakPointAt(std::uint32_t address) {
  const auto entry = FindEntry(address);
  return entry != BreakPointTable.end() && entry->flags != BreakDisabled ? &*entry : nullptr;
}

void InstallBreakpointAt(std::uint32_t address) { SetTargetBreakpoint(address); }
void RemoveBreakpointAt(std::uint32_t address) { RemoveTargetBreakpoint(address); }

// Uses the same flag test as RemoveUserBreakpoints. Between a removal and the matching install the
// flags may change, and the link then follows the new ones.
void InstallUserBreakpoints() {
  for (const BreakPointEntry& entry : BreakPointTable)
    if (entry.flags != BreakDisabled) InstallBreakpointAt(entry.address);
}

void RemoveUserBreakpoints() {
  for (const BreakPointEntry& entry : BreakPointTable)
    if (entry.flags != BreakDisabled) RemoveBreakpointAt(entry.address);
}

void SetHitBreakpoint(std::uint16_t number) { StopBreakNumber = number; }

bool TakeBreakpointCommand(char* text, std::size_t size) {
  if (StopBreakNumber == 0) return false;
  const std::uint16_t number = StopBreakNumber;
  // Cleared before the checks, so a number is used up even when it yields no text.
  StopBreakNumber = 0;
  if (number == kNoEntryHit || number > BreakPointTable.size() || size == 0) return false;
  // Numbers count from 1: number 3 reads index 2. The text is cut to size - 1 characters to leave
  // room for the terminating zero, and an entry without a command gives an empty text and true.
  const std::string& command = BreakPointTable[number - 1u].command;
  const std::size_t n = std::min(command.size(), size - 1);
  std::memcpy(text, command.data(), n);
  text[n] = '\0';
  return true;
}

// All or nothing: one bad number empties the list. With a maximum of 5, "2,4" gives the indexes 1
// and 3 and returns 2, while "2,6" gives none and returns -1. A list never returns 0, so 0 can
// stand for "*".
int ParseNumberList(std::vector<std::size_t>& indexes, std::size_t maximum) {
  indexes.clear();
  SkipBlanks();
  if (*ParseCursor == ',') ++ParseCursor;
  SkipBlanks();
  if (*ParseCursor == '*') {
    ++ParseCursor;
    return 0;
  }
  for (;;) {
    const std::uint32_t number = GetDecArg();
    // Testing for 0 here keeps number - 1 from wrapping; with an empty table the maximum is 0 and
    // every number is refused.
    if (ErrorFlag || number < 1 || number > maximum) {
      indexes.clear();
      ErrorFlag = 0;
      CmdError(kMsgNoSuchSetting);
      return -1;
    }
    indexes.push_back(number - 1);
    SkipBlanks();
    if (*ParseCursor != ',') break;
    ++ParseCursor;
  }
  if (*ParseCursor != '\0') {
    indexes.clear();
    CmdError(kMsgNoSuchSetting);
    return -1;
  }
  return static_cast<int>(indexes.size());
}

void SaveBreakPoints(bool quiet) {
  if (BreakPointTable.empty()) {
    if (!quiet) CmdError(MsgCommandError);
    return;
  }
  if (!quiet) Print("\nSave Break Point");
  std::string text;
  // Writes the form LoadBreakPoints reads: the mark E or D, a blank, the address, the pass count
  // and, if there is one, the command. An enabled entry with count 3 and no command becomes "E ",
  // its address and ",3". The count is the present one, after any passes already counted down.
  for (const BreakPointEntry& entry : BreakPointTable) {
    std::string line;
    line += entry.flags != BreakDisabled ? 'E' : 'D';
    line += ' ';
    line += FormatSymbolicAddress(entry.address, SymbolicMode::Text);
    line += ',' + std::to_string(entry.passCount);
    if (!entry.command.empty()) line += ',' + entry.command;
    line += "\r\n";
    text += line;
  }
  // A list over the limit is dropped whole, and SavedBreakList keeps its former text.
  if (text.size() > kSavedBreakListLimit) {
    if (!quiet) CmdError(45);
    return;
  }
  SavedBreakList = std::move(text);
}

std::string ProjectBreakList(const char* text) {
  if (text != nullptr) {
    // Only the saved text changes here; the table gets these breakpoints when LoadBreakPoints
    // runs.
    SavedBreakList = text;
    return SavedBreakList;
  }
  // An empty table has nothing to keep: a list saved earlier would bring back
  // breakpoints the user has cleared.
  if (BreakPointTable.empty()) return {};
  SaveBreakPoints(true);
  return SavedBreakList;
}

std::string GetBreakWindowLine(std::size_t n) {
  if (n == 0) return " NO E/D Address                   Pass  Command";
  if (n > BreakPointTable.size()) return " ";
  const BreakPointEntry& entry = BreakPointTable[n - 1];
  char head[64];
  FormatToBuffer(head, sizeof head, " %2d  %c  %08lX ", static_cast<std::uint32_t>(n),
                 (entry.flags & BreakEnabled) ? 'E' : 'D', entry.address);
  char tail[32];
  FormatToBuffer(tail, sizeof tail, " %5u :", entry.passCount);
  return head + FormatSymbolicAddress(entry.address, SymbolicMode::Column) + tail + entry.command;
}

std::size_t BreakWindowLineCount() { return BreakPointTable.size() + 1; }

namespace {

// Shows file and line only in source-level stepping and when a line starts exactly there. Short
// names are padded to 13 columns plus a blank, which matches the 8 digits and 6 blanks of the
// plain address.
void PrintBreakAddress(const BreakPointEntry& entry) {
  if ((StepMode & StepSourceLevel) != 0) {
    if (const std::optional<SourcePosition> line = LineStartingAt(entry.address)) {
      char text[300];
      FormatToBuffer(text, sizeof text, "%s:%d", line->file, static_cast<std::uint32_t>(line->line));
      Print("%-13s ", text);
      return;
    }
  }
  Print("%08lx      ", entry.address);
}

void PrintBreakSymbolAndCommand(const BreakPointEntry& entry) {
  const std::string symbol = DisplaySymbolName(ExactSymbolAt(entry.address));
  Print("%-15s : %s", symbol, entry.command);
}

}  // namespace

void ListBreakPoints() {
  Print("\nNO E/D Address\t      Pass\t\t    Command");
  std::uint32_t number = 0;
  for (const BreakPointEntry& entry : BreakPointTable) {
    // Tested before the number is raised, so entry 15 is still printed and a sixteenth is not.
    if (number == kMaxBreakPoints) break;  // a run's temporary entry is not the user's
    Print("\n%2d  %c  ", ++number, entry.flags != BreakDisabled ? 'E' : 'D');
    PrintBreakAddress(entry);
    Print("%5u ", entry.passCount);
    PrintBreakSymbolAndCommand(entry);
    if (CheckBreakKey()) break;
  }
}

}  // namespace melotax
