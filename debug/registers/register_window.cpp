#include "debug/registers/register_window.h"

#include <cstdio>

#include "debug/memory/float_text.h"
#include "debug/registers/register_commands.h"
#include "debug/registers/register_lines.h"
#include "debug/registers/register_table.h"

namespace melotax {

namespace {

constexpr int kTlbEntries = 32;

std::string Decimal(std::uint32_t word) {
  char text[24];
  std::snprintf(text, sizeof text, "(%11d)", static_cast<std::int32_t>(word));
  return text;
}

std::uint64_t RowValue(const RegisterRow& r) { return static_cast<std::uint64_t>(r.High()) << 32 | r.Low(); }

std::string GeneralLine(int row, const RegisterColumnSources& sources) {
  const RegisterRow& r = RegisterRowAt(row);
  std::string text = RegisterLine(row, LineSide::Window);
  if (RegViewOptions & RegViewDecimal) {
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
  if (s.fpu >= 0) return s.fpu + 1 + FpuLineCount();
  if (s.tlb >= 0) return s.tlb + 1 + kTlbEntries;
  if (s.cp0 >= 0) return s.cp0 + 1 + kCp0RowCount;
  return kGeneralRowCount;
}

std::string GetRegisterLine(int line, const RegisterColumnSources& sources) {
  if (line < 0 || line >= CountRegisterLines()) return {};
  if (line < kGeneralRowCount) return GeneralLine(line, sources);
  const RegisterSections s = RegisterSectionStarts();
  if (s.fpu >= 0 && line >= s.fpu) return line == s.fpu ? std::string() : FpuLine(line - s.fpu - 1, LineSide::Window);
  if (s.tlb >= 0 && line >= s.tlb) {
    if (line == s.tlb) return {};
    const std::optional<TlbRecord> entry = ReadTlbEntry(static_cast<std::uint16_t>(line - s.tlb - 1));
    return entry ? TlbLine(*entry, LineSide::Window) : std::string();
  }
  if (line == s.cp0) return {};
  return RegisterLine(kGeneralRowCount + line - s.cp0 - 1, LineSide::Window);
}

bool StepRegister(int row, RegisterStep step) {
  const RegisterRow& r = RegisterRowAt(row);
  if (r.kind == RegisterKind::ReadOnly) return false;
  const bool wide = r.wide && View64();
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

}  // namespace melotax
