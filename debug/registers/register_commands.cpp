/*
 * Shows and changes the target's general, CP0, TLB and FPU registers. For table rows a new value
 * goes into the register image first, then WriteRegisterRow sends it and ReadRegisterRow fetches
 * back what the target kept. The Held value of a row is the last one known to be in the target,
 * which saves needless writes. TLB entries are instead read, changed and written whole, and FPU
 * values go into their own image and are announced through hooks. View64 decides whether the upper
 * half of a wide row counts.
 */
#include "debug/registers/register_commands.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "access/register_image.h"
#include "access/target_link.h"
#include "debug/fields/field_editor.h"
#include "debug/memory/memory_edit.h"
#include "debug/registers/register_fields.h"
#include "debug/registers/register_lines.h"
#include "debug/registers/register_table.h"
#include "debug/run/execution.h"
#include "debug/run/run_hooks.h"
#include "debug/run/run_symbols.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {

// Both hooks start as empty functions, so they can be called without a test.
std::function<void()> RegistersChangedHook = [] {};
std::function<void()> FpuChangedHook = [] {};

namespace {

constexpr MessageId kMsgBadData = 1;
constexpr int kStatusRow = 46;
constexpr int kTlbEntries = 32;

constexpr CommandBinding kRegisterCommands[] = {
    {CommandCode::Register, RegisterCommand},
    {CommandCode::Cp0, Cp0Command},
    {CommandCode::Tlb, TlbCommand},
    {CommandCode::Fpu, FpuCommand},
};

std::uint64_t ImageValue(const RegisterRow& r) { return static_cast<std::uint64_t>(r.High()) << 32 | r.Low(); }

void SetImageValue(const RegisterRow& r, std::uint64_t value) {
  r.Low() = static_cast<std::uint32_t>(value);
  // A narrow row has its upper half cleared, so nothing stale shows up when the value is put
  // together.
  r.High() = r.wide ? static_cast<std::uint32_t>(value >> 32) : 0;
}

// The code window follows a PC set by hand.
void FollowNewPc() {
  // Instructions are four bytes long and aligned, so the low two bits are dropped: 80001002
  // becomes 80001000.
  const std::uint32_t pc = RegisterImage.pc() & ~3u;
  std::optional<SourcePosition> line;
  // Outside source-level stepping the line stays empty and the position is shown by address alone.
  if (StepMode & StepSourceLevel) line = LineStartingAt(pc);
  RunHooks.ShowStopPosition(pc, line);
  RunHooks.RefreshCodeWindow();
}

// Writes the value, reads it back; false (the error printed) when the link refused.
bool StoreRegister(int row, std::uint64_t value) {
  const RegisterRow& r = RegisterRowAt(row);
  // In the 32-bit view just the low half is replaced; WriteRegisterRow works out the upper half it
  // sends.
  if (r.wide && View64())
    SetImageValue(r, value);
  else
    r.Low() = static_cast<std::uint32_t>(value);
  // The read back replaces the image with what the target really holds, as a register may not keep
  // every bit written. It is skipped when the write fails.
  if (WriteRegisterRow(row) != 0 || ReadRegisterRow(row) != 0) return false;
  if (row == kRowPc) FollowNewPc();
  RefreshDataWindowsAfterWrite();
  return true;
}

// The value after '=' of an assignment: the rest of the text as hex.
bool AssignRegister(int row, const char* text) {
  if (RegisterRowAt(row).kind == RegisterKind::ReadOnly) {
    CmdError(kMsgBadData);
    return false;
  }
  const std::optional<std::uint64_t> value = ParseHex64(text);
  if (!value) {
    CmdError(kMsgBadData);
    return false;
  }
  return StoreRegister(row, *value);
}

// CP0 rows show hex alone. The others add a signed decimal, so a 32-bit FFFFFFFF also reads -1.
void PrintPrompt(int row) {
  const RegisterRow& r = RegisterRowAt(row);
  const char* name = *r.name != '\0' ? r.name : "STATUS";
  char text[96];
  if (r.wide && View64()) {
    if (IsCp0Row(row)) {
      std::snprintf(text, sizeof text, "\n%-8s= %08X%08X    ", name, r.High(), r.Low());
    } else {
      const std::string decimal = std::to_string(static_cast<std::int64_t>(ImageValue(r)));
      std::snprintf(text, sizeof text, "\n%-4s=(dec)%s   (hex)%08X%08X    ", name, decimal.c_str(), r.High(), r.Low());
    }
  } else if (IsCp0Row(row)) {
    std::snprintf(text, sizeof text, "\n%-8s= %08X    ", name, r.Low());
  } else {
    std::snprintf(text, sizeof text, "\n%-4s=(dec)%11d   (hex)%08X   ", name, static_cast<std::int32_t>(r.Low()),
                  r.Low());
  }
  ConsolePuts(text);
}

// Edits one register with a prompt; true when the editing goes on.
bool EditRegisterOnConsole(int row) {
  // The bound is tested first, because RegisterRowAt needs a valid row.
  if (row >= kRegisterRowCount || RegisterRowAt(row).kind == RegisterKind::ReadOnly) {
    CmdError(kMsgBadData);
    return false;
  }
  PrintPrompt(row);
  FetchCommandLine();  // no line at all unwinds to the command loop
  const char* line = SkipBlanksPtr(static_cast<const char*>(CommandLine));
  // An empty line keeps the value and moves on to the next register; a dot or a faulty value ends
  // the editing.
  if (*line == '\0') return true;
  if (*line == '.') return false;
  return AssignRegister(row, line);
}

// R and CP0: a named register is edited (or assigned after '='); general
// registers go on with the next ones up to LO.
void EditOrList(void (*list)()) {
  SkipBlanks();
  if (*ParseCursor == '\0') {
    list();
    return;
  }
  const char* end = nullptr;
  const int row = FindRegisterRow(ParseCursor, &end);
  if (row < 0) {
    CmdError(kMsgBadData);
    return;
  }
  end = SkipBlanksPtr(end);
  if (*end == '=') {
    AssignRegister(row, end + 1);
    return;
  }
  if (*end != '\0') {
    CmdError(kMsgBadData);
    return;
  }
  // For a CP0 row the loop makes a single pass.
  const int last = IsCp0Row(row) ? row : kRowLo;
  for (int r = row; r <= last; ++r)
    if (!EditRegisterOnConsole(r)) break;
}

void PrintGeneralRegisters() { ConsolePuts(GeneralRegistersText().c_str()); }
void PrintCp0Registers() { ConsolePuts(Cp0RegistersText().c_str()); }

// The decimal number at the cursor (before '=', ',' or the end).
std::optional<int> ParseIndexBeforeEquals() {
  SkipBlanks();
  if (!std::isdigit(static_cast<unsigned char>(*ParseCursor))) return std::nullopt;
  long value = 0;
  // Stops adding digits once the value reaches 1000, so a long number cannot overflow: 12345 gives
  // 1234. The rest is skipped below, and the callers cap the result anyway.
  while (std::isdigit(static_cast<unsigned char>(*ParseCursor)) && value < 1000)
    value = value * 10 + (*ParseCursor++ - '0');
  while (std::isdigit(static_cast<unsigned char>(*ParseCursor))) ++ParseCursor;
  SkipBlanks();
  return static_cast<int>(value);
}

// The word must be given in upper case. Text shorter than the word fails at its terminator, so it
// is not read beyond.
bool StartsWithNoCase(const char* text, const char* word) {
  for (; *word != '\0'; ++word, ++text)
    if (std::toupper(static_cast<unsigned char>(*text)) != *word) return false;
  return true;
}

void PrintTlbEntries(int first, int last) {
  for (int index = first; index <= last; ++index) {
    const std::optional<TlbRecord> entry = ReadTlbEntry(static_cast<std::uint16_t>(index));
    // Gives up at the first failed read instead of trying the link again for the remaining
    // entries.
    if (!entry) return;
    ConsolePuts(TlbLine(*entry, LineSide::Task).c_str());
  }
}

constexpr int kFpuRegisters = 32;

void PrintFpuRegisters() {
  const bool pairs = FpuPairMode();
  ConsolePuts(("\n" + FpuLine(0, LineSide::Task) + "   ").c_str());
  const int perLine = pairs ? 1 : 4;
  for (int line = 1; line < FpuLineCount(); ++line) {
    if ((line - 1) % perLine == 0) ConsolePutc('\n');
    ConsolePuts((FpuLine(line, LineSide::Task) + "   ").c_str());
  }
}

// "CR31=hex" or "n=float" behind the 'F'.
bool AssignFpu(const char* text) {
  if (StartsWithNoCase(text, "CR31")) {
    text = SkipBlanksPtr(text + 4);
    if (*text != '=') return false;
    ++text;
    const std::optional<std::uint64_t> value = ParseHex64(text);
    // The control register has 32 bits, so a larger value is refused rather than cut.
    if (!value || *value > 0xFFFFFFFFu) return false;
    FpuImage.fcr31 = static_cast<std::uint32_t>(*value);
    return true;
  }
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  // The loop below ends once the number reaches 32, which keeps it small however many digits
  // follow: 123 stops at 123 and is refused.
  int reg = 0;
  while (std::isdigit(static_cast<unsigned char>(*text)) && reg < kFpuRegisters) reg = reg * 10 + (*text++ - '0');
  text = SkipBlanksPtr(text);
  if (reg >= kFpuRegisters || *text != '=') return false;
  // In pair mode a value occupies an even register and the odd one after it, so an odd number
  // names no value.
  if (FpuPairMode() && reg % 2 != 0) return false;
  ParseCursor = const_cast<char*>(text + 1);
  double value = 0;
  GetFloatArg(value);
  SkipBlanks();
  // Checked before the store, so trailing text leaves the FPU image unchanged.
  if (ErrorFlag || *ParseCursor != '\0') return false;
  SetFpuValue(reg, value);
  return true;
}

void PrintStopRegisters() {
  PrintGeneralRegisters();
  RefreshDataWindowsAfterWrite();
}

}  // namespace

std::uint32_t WriteRegisterRow(int row) {
  const RegisterRow& r = RegisterRowAt(row);
  // Without an emulator this counts as success, and an assignment changes just the image.
  if (Emulator() == nullptr) return 0;
  const std::uint32_t low = r.Low();
  // Where the upper half is not in use, the low half is sign-extended, as MIPS does with 32-bit
  // values in 64-bit registers: 80001000 is sent as FFFFFFFF80001000.
  const std::uint32_t high =
      r.wide && View64() ? r.High()
                         : static_cast<std::uint32_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(low)) >> 32);
  const std::uint64_t value = static_cast<std::uint64_t>(high) << 32 | low;
  // An unchanged value costs no transfer.
  if (value == r.Held()) return 0;
  const std::uint32_t rc = WriteTargetRegister(r.LinkNumber(), value);
  if (rc != 0) return rc;
  // Updated only after success, so a failed write is not mistaken for done and the next call sends
  // it again.
  r.Held() = value;
  if (row == kStatusRow) RegistersChangedHook();
  return 0;
}

std::uint32_t ReadRegisterRow(int row) {
  const RegisterRow& r = RegisterRowAt(row);
  if (Emulator() == nullptr) return 0;
  std::uint64_t value = 0;
  const std::uint32_t rc = ReadTargetRegister(r.LinkNumber(), value);
  if (rc != 0) return rc;
  // Held takes the full 64 bits even where the image drops the upper half of a narrow row, since
  // the next write compares against it.
  r.Held() = value;
  SetImageValue(r, value);
  return 0;
}

std::optional<std::uint64_t> ParseHex64(const char* text) {
  // The argument routines work on the global cursor, which is not const, so they get a private
  // copy of the text. Cursor and error flag are put back afterwards, and a failed parse shows in
  // the result alone.
  std::vector<char> buffer(text, text + std::strlen(text) + 1);
  char* const savedCursor = ParseCursor;
  const std::uint16_t savedError = ErrorFlag;
  ParseCursor = buffer.data();
  ErrorFlag = 0;
  std::uint32_t high = 0, low = 0;
  bool parsed = ParseHex64(&high, low) == 0;
  SkipBlanks();
  parsed = parsed && *ParseCursor == '\0';
  ParseCursor = savedCursor;
  ErrorFlag = savedError;
  if (!parsed) return std::nullopt;
  return static_cast<std::uint64_t>(high) << 32 | low;
}

std::optional<TlbRecord> ReadTlbEntry(std::uint16_t index) {
  if (Emulator() == nullptr) return std::nullopt;
  TlbRecord entry;
  entry.index = index;
  if (ReadTargetTlbEntry(entry) != 0) return std::nullopt;
  // Set again after the transfer, so the record carries the requested index whatever the read
  // stored there.
  entry.index = index;
  return entry;
}

void RegisterCommand() { EditOrList(PrintGeneralRegisters); }

void Cp0Command() { EditOrList(PrintCp0Registers); }

void TlbCommand() {
  SkipBlanks();
  if (*ParseCursor == '\0') {
    PrintTlbEntries(0, kTlbEntries - 1);
    return;
  }
  const std::optional<int> first = ParseIndexBeforeEquals();
  if (!first) {
    CmdError(kMsgBadData);
    return;
  }
  // Indexes past the table are capped, so 40 means entry 31.
  int start = std::min(*first, kTlbEntries - 1);
  int last = start;
  if (*ParseCursor == ',') {
    ++ParseCursor;
    const std::optional<int> end = ParseIndexBeforeEquals();
    if (!end) {
      CmdError(kMsgBadData);
      return;
    }
    // An end below the start is accepted and prints nothing.
    last = std::min(*end, kTlbEntries - 1);
  } else if (*ParseCursor == '=') {
    ++ParseCursor;
    // Read first, so fields that the assignment does not name keep their present values.
    std::optional<TlbRecord> entry = ReadTlbEntry(static_cast<std::uint16_t>(start));
    if (!entry) return;
    TlbFieldSet fields(*entry);
    if (ParseFieldAssignments(fields.fields()) == 0) return;
    fields.StoreInto(*entry);
    if (WriteTargetTlbEntry(*entry) != 0) return;
    RefreshDataWindowsAfterWrite();
  } else if (*ParseCursor != '\0') {
    CmdError(kMsgBadData);
    return;
  }
  // Reads the entries from the target again, so after an assignment this shows what was really
  // stored.
  PrintTlbEntries(start, last);
}

void FpuCommand() {
  if ((RegViewOptions & RegViewFpu) == 0) {
    UnsupportedCommand();
    return;
  }
  SkipBlanks();
  const char option = static_cast<char>(std::toupper(static_cast<unsigned char>(*ParseCursor)));
  // D and S switch the display between double and single. The setting stays in RegViewOptions, and
  // an assignment may follow in the same command.
  if (option == 'D' || option == 'S') {
    if (option == 'D')
      RegViewOptions |= RegViewFpuDouble;
    else
      RegViewOptions &= static_cast<std::uint16_t>(~RegViewFpuDouble);
    ++ParseCursor;
    SkipBlanks();
  }
  if (*ParseCursor == '\0') {
    PrintFpuRegisters();
    return;
  }
  if (std::toupper(static_cast<unsigned char>(*ParseCursor)) != 'F' || !AssignFpu(SkipBlanksPtr(ParseCursor + 1))) {
    CmdError(kMsgBadData);
    return;
  }
  // Reached only after a successful assignment; listing the registers fires neither hook.
  FpuChangedHook();
  RegistersChangedHook();
}

// True means the text was handled here, even if an error was printed. False, for text without the
// underscore or with an unknown name, leaves it to the caller with no message and the cursor
// unmoved.
bool EditRegisterAssignment() {
  const char* text = SkipBlanksPtr(static_cast<const char*>(ParseCursor));
  if (*text != '_') return false;
  const char* end = nullptr;
  const int row = FindRegisterRow(text + 1, &end);
  if (row < 0) return false;
  end = SkipBlanksPtr(end);
  if (*end != '=') {
    CmdError(kMsgBadData);
    return true;
  }
  AssignRegister(row, end + 1);
  return true;
}

std::uint32_t GetCurrentPC() { return RegisterImage.pc(); }

void InstallRegisterCommands() {
  // The command table, the assignment hook and the register listing of the run hooks are connected
  // here; before this call none of them reaches the functions above.
  InstallCommands(kRegisterCommands);
  Hooks.EditRegisterAssignment = EditRegisterAssignment;
  RunHooks.RefreshRegisterLines = PrintStopRegisters;
}

}  // namespace melotax
