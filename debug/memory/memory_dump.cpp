/*
 * Formats target memory as dump lines for the console, for watch entries and for data windows.
 * ParseAndDump reads the command and either stores a format for a watch or prints through
 * DumpRange, which calls DumpLine until the range is done. ContinueDump prints one more line from
 * the state the last dump left, and DumpForWindow captures a single line into a buffer. DumpLine
 * takes its size letter from the global SizeSuffix, so each path sets that before calling it. A
 * returned address that has not advanced means that the dump must stop.
 */
#include "debug/memory/memory_dump.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/memory/dump_chars.h"
#include "debug/memory/float_text.h"
#include "debug/memory/memory_messages.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/format.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

// What the last dump left behind: a console dump without an address starts at next and keeps the
// radix, and ContinueDump reuses all the settings.
DumpStateRecord DumpState;
// The result of a parse in watch mode, which prints nothing and leaves DumpState alone.
DumpFormatRecord DumpFormat;
// True while ContinueDump may add lines; cleared when a line cannot be read or the address stops
// rising.
bool DumpPaging = false;

namespace {

// One unit's print format, the default units on a line, and the column width without the trailing
// blank.
struct IntegerFormat {
  const char* format;
  int units;
  int columnWidth;
};

// By radix index + size index (B 0, W 1, D 2).
// clang-format off
constexpr std::array<IntegerFormat, 9> kIntegerFormats = {{
    {"%02lx ", 16, 2}, {"%04lx ", 8, 4}, {"%08lx ", 4, 8},
    {"%4ld ", 8, 4},   {"%6ld ", 4, 6},  {"%11ld ", 4, 11},
    {"%03lo ", 8, 3},  {"%06lo ", 4, 6}, {"%011lo ", 4, 11},
}};
// clang-format on

constexpr int kCharacterUnits = 32;
constexpr int kMaxUnits = 32;
constexpr int kMaxCharacterUnits = 128;
constexpr int kDefaultLines = 8;
constexpr std::size_t kDeadLinkWidth = 53;
// Indexed by a view's letterIndex, so the order of the letters matters.
constexpr char kViewLetters[] = "BWDSLTA";

bool IsFloatSize(char size) { return size == 'S' || size == 'L' || size == 'T'; }

// Characters and floats get 0, the same as bytes; their format index is not used to print them.
int SizeIndex(char size) { return size == 'W' ? 1 : size == 'D' ? 2 : 0; }

std::string Format(const char* format, std::uint32_t value) {
  char text[48];
  FormatToBuffer(text, sizeof text, format, value);
  return text;
}

std::uint32_t UnitValue(const std::uint8_t* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  // The loop reads the bytes low first, so 12 34 gives 3412, and the swap then settles the
  // target's byte order. Single bytes need none.
  return size == 4 ? TargetSwap32(value) : size == 2 ? TargetSwap16(value) : value;
}

double FloatUnit(const std::uint8_t* bytes, char size) {
  if (size == 'S') return FloatToDouble(UnitValue(bytes, 4));
  // Each half is already a proper 32-bit value here; only which half is the high one still depends
  // on the target.
  const std::uint64_t first = UnitValue(bytes, 4);
  const std::uint64_t second = UnitValue(bytes + 4, 4);
  return DoubleFromBits(TargetLittleEndian ? second << 32 | first : first << 32 | second);
}

// Decimal units are shown signed.
std::uint32_t SignExtended(std::uint32_t value, int size) {
  if (size == 1) return static_cast<std::uint32_t>(static_cast<std::int8_t>(value));
  if (size == 2) return static_cast<std::uint32_t>(static_cast<std::int16_t>(value));
  return value;
}

// The address field of a line in each mode.
std::string AddressField(std::uint32_t address, int mode) {
  std::string text = Format("%08lx ", address);
  if (mode >= kDumpWindowMarked) {
    // The mode number itself carries the byte offset of the marked column. Offset 10 at address
    // 1000 gives "00001000+A ", and offsets from 16 up show '*'. Marked and unmarked window lines
    // both get an 11-character field, so their columns line up.
    const int offset = mode - kDumpWindowMarked;
    text.back() = '+';
    text.push_back(offset >= 16 ? '*' : "0123456789ABCDEF"[offset]);
  } else if (mode == kDumpWindow) {
    text.push_back(' ');
  }
  text.push_back(' ');
  return text;
}

// ",/O", ",/D" or ",/H" at the cursor: the radix index, or -1.
int ReadRadixOption() {
  // Each test guards the next, so nothing after the terminator is read. An unknown letter leaves
  // the cursor in place, and ParseAndDump then rejects the rest as trailing text.
  if (ParseCursor[0] != ',' || ParseCursor[1] != '/') return -1;
  const char letter = static_cast<char>(ParseCursor[2] & ~0x20);
  const int radix = letter == 'O' ? kDumpOctal : letter == 'D' ? kDumpDecimal : letter == 'H' ? kDumpHex : -1;
  if (radix >= 0) ParseCursor += 3;
  return radix;
}

}  // namespace

char ReadSizeLetter(bool characters) {
  char* start = SkipBlanksPtr(CommandLine);
  ParseCursor = *start != '\0' ? start + 1 : start;
  // A (characters) and T (80-bit floats) are letters of their own beside
  // the size suffixes.
  const char letter = static_cast<char>(*ParseCursor & ~0x20);
  // These two are taken before ParseSizeSuffix gets to see the text. A counts only where the
  // caller allows characters.
  if ((characters && letter == 'A') || letter == 'T') {
    ++ParseCursor;
    SizeSuffix = static_cast<std::uint8_t>(letter);
    return letter;
  }
  ParseSizeSuffix();
  return static_cast<char>(SizeSuffix);
}

int DumpUnitSize(char size) {
  switch (size) {
    case 'W':
      return 2;
    case 'D':
    case 'S':
      return 4;
    case 'L':
      return 8;
    case 'T':
      return kExtendedBytes;
    default:
      return 1;
  }
}

// format must be a valid index into the table for integer sizes; for characters and floats it is
// ignored.
int DumpDefaultUnits(char size, int format) {
  if (size == 'A') return kCharacterUnits;
  if (IsFloatSize(size)) return 1;
  return kIntegerFormats[static_cast<std::size_t>(format)].units;
}

void DumpCommand() { ParseAndDump(kDumpConsole); }

// Reads a size, a start address, an end address in console mode only, a unit count and a radix
// option, in that order. A watch has no default address and must be given one.
void ParseAndDump(int mode) {
  // A console dump keeps the radix of the one before; other modes start from hex.
  int radix = mode == kDumpConsole ? DumpState.radix : kDumpHex;
  std::uint32_t start = DumpState.next;
  const char size = ReadSizeLetter(true);
  SkipBlanks();
  bool bad = size != 'A' && size != 'B' && size != 'W' && size != 'D' && !IsFloatSize(size);
  const bool startGiven = *ParseCursor != '\0' && *ParseCursor != ',';
  if (startGiven)
    start = GetArg();
  else if (mode == kDumpWatch)
    bad = true;
  std::uint32_t end = start;
  bool endGiven = false;
  int units = 0;
  SkipBlanks();
  if (mode == kDumpConsole && *ParseCursor == ',') {
    // An empty end address: skipping one of the two commas leaves the second to introduce the unit
    // count. So "1000,,8" means eight units a line with no end given.
    if (ParseCursor[1] == ',') {
      ++ParseCursor;
    } else if (ParseCursor[1] != '/') {
      end = GetNextArg();
      endGiven = true;
      if (end < start) bad = true;
    }
  }
  SkipBlanks();
  if (*ParseCursor == ',' && ParseCursor[1] != '/') {
    // Zero is refused when typed, because units == 0 below stands for "not given".
    units = static_cast<int>(GetNextArg());
    if (units == 0) bad = true;
  }
  SkipBlanks();
  if (const int option = ReadRadixOption(); option >= 0) radix = option;
  SkipBlanks();
  if (*ParseCursor != '\0') bad = true;
  const int format = radix + SizeIndex(size);
  const int unitSize = DumpUnitSize(size);
  if (units == 0 && !bad)
    units = mode == kDumpWatch ? (size == 'A' ? kCharacterUnits : 1) : DumpDefaultUnits(size, format);
  // Floats are shown one to a line, whatever count was typed.
  if (IsFloatSize(size)) units = 1;
  if (bad || ErrorFlag || units > (size == 'A' ? kMaxCharacterUnits : kMaxUnits)) {
    CmdError(MsgAddressError);
    return;
  }
  // Outside the console window a dump without an end fills eight lines: hex words are 8 units of 2
  // bytes, so 1000 runs to 107F. In the console window end stays equal to start, which prints one
  // line and leaves the rest to paging.
  if (!endGiven && CurrentScreenWindow != ScreenConsole)
    end = start + static_cast<std::uint32_t>(unitSize * units * kDefaultLines - 1);
  SizeSuffix = static_cast<std::uint8_t>(size);
  if (mode == kDumpWatch) {
    DumpFormat = {start, radix, format, units, size};
    return;
  }
  // next begins as the start address and is replaced by the place after the last line once
  // DumpRange returns.
  DumpState = {start, radix, format, units, EchoOn, size};
  MemoryErrorCode = 0;
  DumpState.next = DumpRange(start, end, radix, format, units, mode);
  DumpPaging = CurrentScreenWindow == ScreenConsole && MemoryErrorCode == 0 && !DeadLinkFlag;
  ReportDeadLink();
}

void ContinueDump() {
  // Echo and the error flag belong to whatever is active at the time, so they are put back after
  // the line.
  const std::uint16_t savedError = ErrorFlag;
  const std::uint8_t savedEcho = EchoOn;
  EchoOn = DumpState.echo;
  SizeSuffix = static_cast<std::uint8_t>(DumpState.size);
  MemoryErrorCode = 0;
  const std::uint32_t next = DumpLine(DumpState.next, DumpState.radix, DumpState.format, DumpState.units, kDumpConsole);
  // An unreadable line or the top of the address space ends the paging.
  if (next <= DumpState.next || MemoryErrorCode != 0 || DeadLinkFlag) DumpPaging = false;
  DumpState.next = next;
  EchoOn = savedEcho;
  ErrorFlag = savedError;
}

// Prints whole lines, so the last may run past end: 1000 to 1011 at 16 bytes a line prints two
// lines and returns 1020.
std::uint32_t DumpRange(std::uint32_t start, std::uint32_t end, int radix, int format, int units, int mode) {
  std::uint32_t address = start;
  while (end >= address && address >= start && MemoryErrorCode == 0 && !DeadLinkFlag) {
    const std::uint32_t next = DumpLine(address, radix, format, units, mode);
    // next is not above address when a line could not be shown or the address wrapped; going on
    // would repeat lines.
    if (CheckBreakKey() || next <= address) {
      address = next;
      break;
    }
    address = next;
  }
  return address;
}

std::uint32_t DumpLine(std::uint32_t address, int radix, int format, int units, int mode) {
  const char size = static_cast<char>(SizeSuffix);
  // For address 1000 the return value is FFF, and next <= address then makes DumpRange and
  // ContinueDump stop.
  if (StopRequestCode == StopCommandRunning && InMemoryMap(address) == 0) {
    ConsolePutc('\n');
    PrintMessage(MsgMapError);
    return address - 1;
  }
  if (mode == kDumpConsole) ConsolePutc('\n');
  const std::uint32_t first = address;
  std::string line = AddressField(address, mode);
  const int unitSize = DumpUnitSize(size);
  std::array<std::uint8_t, kMaxCharacterUnits * 8> block{};
  // A window's view record may ask for more than a line holds.
  units = std::min(units, static_cast<int>(block.size()) / unitSize);
  // With units capped at 1024 / unitSize this is at most 1024 (102 ten-byte floats make 1020), so
  // it fits both the block and the 16-bit length.
  const std::size_t bytes = static_cast<std::size_t>(unitSize * units);
  ReadTargetMemory(block.data(), address, static_cast<std::uint16_t>(bytes));
  if (DeadLinkFlag) {
    line += "????";
    // Padded with blanks to a fixed width, so a longer text shown earlier in the same place is
    // covered that far.
    line.resize(std::max(line.size(), kDeadLinkWidth), ' ');
    ConsolePuts(line.c_str());
    return address + static_cast<std::uint32_t>(bytes);
  }
  // One column serves the whole line, so a Shift-JIS pair split between two units is still joined.
  // A lead byte at the very end of the line stays '.'.
  DumpChars chars;
  const bool integer = !IsFloatSize(size);
  for (int i = 0; i < units; ++i) {
    const std::uint8_t* unit = block.data() + static_cast<std::size_t>(i * unitSize);
    // The code is cleared for the map test and put back only if the unit is mapped. For an
    // unmapped unit, whatever the test left stays for the callers to see.
    const std::uint16_t savedError = MemoryErrorCode;
    MemoryErrorCode = 0;
    const bool mapped = InMemoryMap(address) != 0;
    if (!mapped) {
      line += "????";
      ConsolePuts(line.c_str());
      // Returns the unmapped unit's own address. If it is the first on the line, the address has
      // not advanced and the dump ends.
      return address;
    }
    MemoryErrorCode = savedError;
    if (integer) {
      std::uint32_t value = UnitValue(unit, unitSize);
      for (int b = 0; b < unitSize; ++b) chars.Put(static_cast<std::uint8_t>(value >> (8 * b)));
      if (size != 'A') {
        // A byte FF becomes FFFFFFFF, the 32-bit pattern of -1; without this it would print as
        // 255.
        if (radix == kDumpDecimal) value = SignExtended(value, unitSize);
        line += Format(kIntegerFormats[static_cast<std::size_t>(format)].format, value);
        // A wider gap halfway along the line: after the 8th of 16 units, and none when the count
        // is odd.
        if (units % 2 == 0 && i + 1 == units / 2) line.push_back(' ');
      }
    } else {
      const std::string text = size == 'T' ? FormatExtended(ExtendedFromTargetBytes(unit), 15)
                                           : FormatDouble(FloatUnit(unit, size), size == 'S' ? 6 : 15);
      // The console shows a float's raw bytes in memory order before its value; windows and
      // watches show the value alone.
      if (mode == kDumpConsole) {
        for (int b = 0; b < unitSize; ++b) line += Format("%02lx ", unit[b]);
        line += "    ";
        if (text.empty() || text[0] != '-') line += ' ';  // the sign column
      }
      line += text;
    }
    address += static_cast<std::uint32_t>(unitSize);
  }
  // Character dumps consist of this column alone. Integer dumps get it only on the console, and
  // floats never do.
  if (size == 'A' || (integer && mode == kDumpConsole)) {
    if (size != 'A') line.push_back(' ');
    line += chars.text();
  }
  // A watch entry names the variable that starts there.
  if (mode == kDumpWatch)
    if (const auto symbol = Symbols().AddressToSymbol(first, false)) line += " " + *symbol;
  ConsolePuts(line.c_str());
  return address;
}

// Produces one row of a data window as text. No buffer size is passed, so the caller must provide
// room for a full line.
void DumpForWindow(char* buffer, int line, MemoryViewRecord& view, int markedColumn) {
  buffer[0] = '\0';
  if (KeyEvent.deferredError != 0) return;
  const std::uint16_t savedError = ErrorFlag;
  const std::uint8_t savedSize = SizeSuffix;
  // An index outside the seven letters falls back to B.
  const char letter = kViewLetters[view.letterIndex >= 0 && view.letterIndex < 7 ? view.letterIndex : 0];
  SizeSuffix = static_cast<std::uint8_t>(letter);
  if (view.recompute != 0) {
    // A changed view has its derived fields worked out here, so letterIndex and radix must be set
    // before recompute. The float column widths hold the longest usual text: "-1.000000e+00" has
    // 13 characters.
    view.unitSize = DumpUnitSize(letter);
    view.format = view.radix + SizeIndex(letter);
    // Zero asks for the default number of units; a count already set is kept.
    if (view.units == 0) view.units = DumpDefaultUnits(letter, view.format);
    // clang-format off
    view.columnWidth = letter == 'S'   ? 13
                       : letter == 'L' || letter == 'T' ? 23
                       : letter == 'A' ? 1
                                       : kIntegerFormats[static_cast<std::size_t>(view.format)].columnWidth;
    // clang-format on
    const bool skipRow = view.recompute == 2;
    // A value of 2 leaves this row blank and becomes 1, so the next call works the fields out
    // again, clears the flag and prints.
    view.recompute = skipRow ? 1 : 0;
    if (skipRow) {
      SizeSuffix = savedSize;
      return;
    }
  }
  // Output goes to the buffer until EndCaptureOutput, which must run before the console is used
  // again. The line runs in a nested error trap between the two calls.
  BeginCaptureOutput(buffer);
  RunUnderNestedErrorTrap([&] {
    // Row 3 of a view with 16 one-byte units starts at base + 30 hex.
    const std::uint32_t address = view.base + static_cast<std::uint32_t>(line * view.units * view.unitSize);
    DumpLine(address, view.radix, view.format, view.units,
             markedColumn == 0 ? kDumpWindow : kDumpWindowMarked + markedColumn * view.unitSize);
  });
  EndCaptureOutput();
  // Drawing a window must not change the error or size letter of a command in progress, so both
  // globals get their old values back.
  ErrorFlag = savedError;
  SizeSuffix = savedSize;
}

}  // namespace melotax
