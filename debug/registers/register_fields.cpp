/*
 * Edits one register, TLB entry or FPU register by describing it as a small field table and
 * running that table as a dialog. Callback controls are filled from the register images, and their
 * text is parsed straight back into them. A register then goes to the link and is read back; a TLB
 * entry is read first, edited in a private copy and written; an FPU register stays in the
 * debugger's own image and is announced through the change hooks. The callbacks return 1 even for
 * bad input and report it through ErrorFlag.
 */
#include "debug/registers/register_fields.h"

#include <cstdio>
#include <string>
#include <vector>

#include "access/register_image.h"
#include "debug/fields/field_dialog.h"
#include "debug/memory/float_text.h"
#include "debug/registers/register_commands.h"
#include "debug/registers/register_lines.h"
#include "debug/registers/register_table.h"
#include "isa/hex_text.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

constexpr const char* kTlbNames[] = {"PAGEMASK", "ENTRYHI", "ENTRYLO0", "ENTRYLO1"};
constexpr const char* kTlbLabels[] = {"PageMask", "EntryHi", "EntryLo0", "EntryLo1"};
constexpr std::uint16_t kTlbLabelControl = 131;
constexpr std::uint16_t kTlbValueControl = 121;
constexpr std::size_t kRegisterTextLimit = 128;

constexpr std::uint16_t Type(FieldKind kind, std::uint16_t bits = 0) {
  return static_cast<std::uint16_t>(KindNumber(kind) | bits);
}

// Up to `limit` hex digits of the text, blanks around them allowed.
bool ParseHexText(const std::string& text, int limit, std::uint64_t& value) {
  // An all-blank text gives npos, so the loop is skipped, digits stays 0 and the result is false.
  // On failure value may hold part of a number.
  std::size_t i = text.find_first_not_of(' ');
  value = 0;
  int digits = 0;
  for (; i < text.size() && HexCharValue(text[i]) >= 0; ++i, ++digits) {
    // With a limit of 8, a ninth digit is refused rather than shifting the first one out.
    if (digits == limit) return false;
    value = value << 4 | static_cast<std::uint64_t>(HexCharValue(text[i]));
  }
  return digits > 0 && (i == text.size() || text.find_first_not_of(' ', i) == std::string::npos);
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The value control of the register dialog: `row` in the field's value.
int RegisterValueField(FieldWindow* window, std::uint16_t control, FieldMode mode, std::uint32_t row) {
  const RegisterRow& r = RegisterRowAt(static_cast<int>(row));
  // The 64-bit form needs a wide register and the 64-bit view; otherwise only the low word is
  // shown and stored, and the high word keeps its contents.
  const bool wide = r.wide && View64();
  char text[20];
  if (mode == FieldMode::Fill) {
    if (wide)
      std::snprintf(text, sizeof text, "%08X%08X", r.High(), r.Low());
    else
      std::snprintf(text, sizeof text, "%08X", r.Low());
    window->SetText(control, text);
    return 1;
  }
  if (mode != FieldMode::Read || window == nullptr) return 1;
  std::uint64_t value = 0;
  if (!ParseHexText(window->GetText(control, kRegisterTextLimit), 16, value)) {
    ErrorFlag = ErrFailed;
    return 1;
  }
  r.Low() = static_cast<std::uint32_t>(value);
  if (wide) r.High() = static_cast<std::uint32_t>(value >> 32);
  return 1;
}

int FpuRegisterOfLine(int line) { return FpuPairMode() ? 2 * (line - 1) : line - 1; }

// The value control of the FPU dialog: the line in the field's value.
int FpuValueField(FieldWindow* window, std::uint16_t control, FieldMode mode, std::uint32_t line) {
  const int n = static_cast<int>(line);
  if (mode == FieldMode::Fill) {
    char text[20];
    std::snprintf(text, sizeof text, "%08X", FpuImage.fcr31);
    window->SetText(control, n == 0
                                 ? std::string(text)
                                 : Trimmed(FormatDouble(FpuValue(FpuRegisterOfLine(n)), FpuShowsDoubles() ? 15 : 6)));
    return 1;
  }
  if (mode != FieldMode::Read || window == nullptr) return 1;
  const std::string text = window->GetText(control, kRegisterTextLimit);
  if (n == 0) {
    std::uint64_t value = 0;
    if (!ParseHexText(text, 8, value))
      ErrorFlag = ErrFailed;
    else
      FpuImage.fcr31 = static_cast<std::uint32_t>(value);
    return 1;
  }
  // A floating-point argument as the FPU command takes it, and nothing after it.
  std::vector<char> buffer(text.begin(), text.end());
  // GetFloatArg reads through the global ParseCursor, so the text needs a terminating zero and the
  // cursor is lent to it for the call.
  buffer.push_back('\0');
  char* const saved = ParseCursor;
  ParseCursor = buffer.data();
  double value = 0;
  GetFloatArg(value);
  SkipBlanks();
  // An error from the parser is kept; leftover text, such as the x in "1.5 x", becomes an error
  // too.
  if (ErrorFlag == 0 && *ParseCursor != '\0') ErrorFlag = ErrFailed;
  // Restored before buffer goes out of scope, on the failing path as well.
  ParseCursor = saved;
  if (ErrorFlag == 0) SetFpuValue(FpuRegisterOfLine(n), value);
  return 1;
}

}  // namespace

// Each word gets a label field followed by a value field: for i = 2, entries 4 and 5 are ENTRYLO0
// on control 133 and its value on control 123. The value fields point into words_, so the object
// must outlive the use of its fields.
TlbFieldSet::TlbFieldSet(const TlbRecord& entry)
    : words_{entry.pageMask, static_cast<std::uint32_t>(entry.entryHi), static_cast<std::uint32_t>(entry.entryLo0),
             static_cast<std::uint32_t>(entry.entryLo1)} {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    fields_[2 * i] = {kTlbNames[i], static_cast<std::uint16_t>(kTlbLabelControl + i), nullptr,
                      Type(FieldKind::Text, FieldValueFollows), const_cast<char*>(kTlbLabels[i])};
    fields_[2 * i + 1] = {
        nullptr, static_cast<std::uint16_t>(kTlbValueControl + i), nullptr, Type(FieldKind::Hex32), &words_[i], nullptr,
        8};
  }
}

void TlbFieldSet::StoreInto(TlbRecord& entry) const {
  entry.pageMask = words_[0];
  entry.entryHi = words_[1];
  entry.entryLo0 = words_[2];
  entry.entryLo1 = words_[3];
}

bool EditRegisterInDialog(int row) {
  // The range test must come first because RegisterRowAt does not check its index.
  if (row < 0 || row >= kRegisterRowCount || RegisterRowAt(row).kind == RegisterKind::ReadOnly) return false;
  const std::string label = RegisterLabel(row);
  const FieldDescriptor fields[] = {
      {nullptr, kRegisterValueControl, nullptr, Type(FieldKind::Callback), nullptr, RegisterValueField,
       static_cast<std::uint32_t>(row)},
      {nullptr, kRegisterLabelControl, nullptr, Type(FieldKind::Text), const_cast<char*>(label.c_str())},
  };
  if (RunFieldDialog(kRegisterDialog, kRegisterDialogHelp, fields) != 1) return false;
  // Reading back leaves the image with what the link reports rather than what was typed; a failed
  // write skips the read.
  return WriteRegisterRow(row) == 0 && ReadRegisterRow(row) == 0;
}

bool EditTlbEntryInDialog(int entry) {
  std::optional<TlbRecord> record = ReadTlbEntry(static_cast<std::uint16_t>(entry));
  if (!record) return false;
  TlbFieldSet set(*record);
  if (RunFieldDialog(kTlbDialog, kTlbDialogHelp, set.fields()) != 1) return false;
  // Only the four words are replaced; the record's index stays as read, so the write goes to the
  // same entry.
  set.StoreInto(*record);
  return WriteTargetTlbEntry(*record) == 0;
}

bool EditFpuRegisterInDialog(int line) {
  if (line < 0 || line >= FpuLineCount()) return false;
  char label[16];
  if (line == 0)
    std::snprintf(label, sizeof label, "FCR31");
  else
    std::snprintf(label, sizeof label, "F%-2d ", FpuRegisterOfLine(line));
  const FieldDescriptor fields[] = {
      {nullptr, kRegisterValueControl, nullptr, Type(FieldKind::Callback), nullptr, FpuValueField,
       static_cast<std::uint32_t>(line)},
      {nullptr, kRegisterLabelControl, nullptr, Type(FieldKind::Text), label},
  };
  if (RunFieldDialog(kRegisterDialog, kRegisterDialogHelp, fields) != 1) return false;
  FpuChangedHook();
  RegistersChangedHook();
  return true;
}

}  // namespace melotax
