/*
 * Maps the lines of the register window to registers, TLB entries and FPU registers, and carries
 * out edits on them. The general registers fill the first lines; the optional CP0, TLB and FPU
 * sections follow in that order, each after one blank line. Text, line count and commands take
 * their positions from RegisterSectionStarts, so a change to the layout belongs there and in the
 * functions that decode it. Separately, snapshots of the row values are compared to mark the lines
 * that changed.
 */
#include "debug/registers/register_window.h"

#include <array>
#include <cstdio>

#include "access/target_memory.h"
#include "debug/memory/float_text.h"
#include "debug/registers/register_commands.h"
#include "debug/registers/register_fields.h"
#include "debug/registers/register_lines.h"
#include "debug/registers/register_table.h"
#include "debug/run/run_control.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

namespace {

constexpr int kTlbEntries = 32;

bool TargetRuns() { return (TargetRunState & RunStateRunning) != 0; }

// The values the window took last, by register row, and the rows whose
// values differed from those taken before.
std::array<std::uint64_t, kRegisterRowCount> notedValues{};
std::array<bool, kRegisterRowCount> changedRows{};
// Stays false until the first snapshot, so that one marks no row as changed.
bool valuesNoted = false;

std::string Decimal(std::uint32_t word) {
  char text[24];
  // Eleven places hold the longest signed value, -2147483648, which keeps the columns aligned.
  std::snprintf(text, sizeof text, "(%11d)", static_cast<std::int32_t>(word));
  return text;
}

std::uint64_t RowValue(const RegisterRow& r) { return static_cast<std::uint64_t>(r.High()) << 32 | r.Low(); }

// The register row a window line shows; -1 for other lines.
int RowOfLine(int line) {
  if (line >= 0 && line < kGeneralRowCount) return line;
  const RegisterSections s = RegisterSectionStarts();
  if (s.cp0 >= 0 && line > s.cp0 && line <= s.cp0 + kCp0RowCount) return kGeneralRowCount + line - s.cp0 - 1;
  return -1;
}

std::string RunningTlbLine(int entry) {
  char text[32];
  std::snprintf(text, sizeof text, " TLB%2d ----------", entry);
  return text;
}

std::string GeneralLine(int row, const RegisterColumnSources& sources) {
  const RegisterRow& r = RegisterRowAt(row);
  std::string text = RegisterLine(row, LineSide::Window);
  if (RegViewOptions & RegViewDecimal) {
    // In the 64-bit view a wide register is converted from a signed 64-bit integer and shown as a
    // floating-point number with FormatDouble.
    if (r.wide && View64())
      text += "(" + FormatDouble(static_cast<double>(static_cast<std::int64_t>(RowValue(r))), 6) + ")";
    else
      text += Decimal(r.Low());
  }
  if ((RegViewOptions & RegViewMemoryAt) && sources.wordAt) {
    const std::uint32_t word = sources.wordAt(r.Low());
    char at[24];
    std::snprintf(at, sizeof at, " *[%08x]", word);
    text += at;
    if (RegViewOptions & RegViewDecimal) text += Decimal(word);
  }
  if (RegViewOptions & RegViewSymbol) {
    const std::string symbol = sources.symbolAt(r.Low());
    if (!symbol.empty()) text += " " + symbol;
  }
  return text;
}

}  // namespace

// With all sections on, CP0 starts at 35, TLB at 35 + 27 = 62 and FPU at 62 + 33 = 95. Callers
// take a negative start to mean that the section is off.
RegisterSections RegisterSectionStarts() {
  RegisterSections sections;
  int next = kGeneralRowCount;
  if (RegViewOptions & RegViewCp0) {
    sections.cp0 = next;
    next += 1 + kCp0RowCount;
  }
  if (RegViewOptions & RegViewTlb) {
    sections.tlb = next;
    next += 1 + kTlbEntries;
  }
  if (RegViewOptions & RegViewFpu) sections.fpu = next;
  return sections;
}

int CountRegisterLines() {
  const RegisterSections s = RegisterSectionStarts();
  // The last section that is on fixes the end, so the tests run from the bottom of the window
  // upwards.
  if (s.fpu >= 0) return s.fpu + 1 + FpuLineCount();
  if (s.tlb >= 0) return s.tlb + 1 + kTlbEntries;
  if (s.cp0 >= 0) return s.cp0 + 1 + kCp0RowCount;
  return kGeneralRowCount;
}

std::string GetRegisterLine(int line, const RegisterColumnSources& sources) {
  if (line < 0 || line >= CountRegisterLines()) return {};
  if (line < kGeneralRowCount) return GeneralLine(line, sources);
  const RegisterSections s = RegisterSectionStarts();
  // Sections are tested from the last to the first because each test checks only the start of its
  // section.
  if (s.fpu >= 0 && line >= s.fpu) return line == s.fpu ? std::string() : FpuLine(line - s.fpu - 1, LineSide::Window);
  if (s.tlb >= 0 && line >= s.tlb) {
    if (line == s.tlb) return {};
    // A running target gets a placeholder, so no TLB read goes through the link.
    if (TargetRuns()) return RunningTlbLine(line - s.tlb - 1);
    const std::optional<TlbRecord> entry = ReadTlbEntry(static_cast<std::uint16_t>(line - s.tlb - 1));
    return entry ? TlbLine(*entry, LineSide::Window) : std::string();
  }
  // Only CP0 lines are left here: with that section off, the next one would start at
  // kGeneralRowCount and have taken the line already.
  if (line == s.cp0) return {};
  return RegisterLine(kGeneralRowCount + line - s.cp0 - 1, LineSide::Window);
}

RegisterColumnSources TargetColumnSources() {
  RegisterColumnSources sources;
  sources.wordAt = [](std::uint32_t address) {
    // A window's read leaves no memory error behind for the next command.
    const std::uint16_t error = MemoryErrorCode;
    // While the target runs its memory is not read, and the column shows ffffffff.
    const std::uint32_t word = TargetRuns() ? 0xFFFFFFFFu : ReadTarget32(address);
    MemoryErrorCode = error;
    return word;
  };
  sources.symbolAt = [](std::uint32_t address) {
    if (TargetRuns()) return std::string();
    return Symbols().AddressToSymbol(address, true).value_or(std::string());
  };
  return sources;
}

bool StepRegister(int row, RegisterStep step) {
  const RegisterRow& r = RegisterRowAt(row);
  if (r.kind == RegisterKind::ReadOnly) return false;
  const bool wide = r.wide && View64();
  // In the narrow form the arithmetic may carry into the upper half, but only the low word is
  // stored: FFFFFFFF plus one becomes 00000000 and the high word is untouched.
  std::uint64_t value = wide ? RowValue(r) : r.Low();
  switch (step) {
    case RegisterStep::Zero:
      value = 0;
      break;
    case RegisterStep::Increment:
      ++value;
      break;
    case RegisterStep::Decrement:
      --value;
      break;
  }
  r.Low() = static_cast<std::uint32_t>(value);
  if (wide) r.High() = static_cast<std::uint32_t>(value >> 32);
  return WriteRegisterRow(row) == 0 && ReadRegisterRow(row) == 0;
}

int RegisterWindowCommand(RegisterWindowAction action, int line) {
  if (line < 0 || line >= CountRegisterLines()) return 0;
  if (action != RegisterWindowAction::Edit) {
    if (line >= kGeneralRowCount) return 0;
    constexpr RegisterStep kSteps[] = {RegisterStep::Zero, RegisterStep::Increment, RegisterStep::Decrement};
    // Needs Zero, Increment and Decrement to be consecutive in RegisterWindowAction, in the order
    // of kSteps.
    const int step = static_cast<int>(action) - static_cast<int>(RegisterWindowAction::Zero);
    return StepRegister(line, kSteps[step]) ? 1 : 0;
  }
  if (const int row = RowOfLine(line); row >= 0) return EditRegisterInDialog(row) ? 1 : 0;
  const RegisterSections s = RegisterSectionStarts();
  // FPU is the last section and line is already within the count, so no upper limit is needed; TLB
  // needs one. Separator lines fall through to 0.
  if (s.fpu >= 0 && line > s.fpu) return EditFpuRegisterInDialog(line - s.fpu - 1) ? 1 : 0;
  if (s.tlb >= 0 && line > s.tlb && line <= s.tlb + kTlbEntries) return EditTlbEntryInDialog(line - s.tlb - 1) ? 1 : 0;
  return 0;
}

void NoteRegisterValues() {
  std::array<std::uint64_t, kRegisterRowCount> values{};
  for (int row = 0; row < kRegisterRowCount; ++row)
    values[static_cast<std::size_t>(row)] = RowValue(RegisterRowAt(row));
  // Taking the same values again keeps the marks of the last change.
  if (valuesNoted && values == notedValues) return;
  // Marks are replaced, not added up: a row that changed last time but not now loses its mark.
  for (std::size_t row = 0; row < values.size(); ++row)
    changedRows[row] = valuesNoted && values[row] != notedValues[row];
  notedValues = values;
  valuesNoted = true;
}

bool RegisterLineChanged(int line) {
  const int row = RowOfLine(line);
  // TLB and FPU lines have no row and so are not marked. A change in STATUS marks both of its
  // lines, since they read the same slot.
  return row >= 0 && changedRows[static_cast<std::size_t>(row)];
}

}  // namespace melotax
