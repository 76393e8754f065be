/*
 * Writes typed values to target memory and shows numbers in several notations. EditMemoryCommand
 * settles the start address, and EditMemory then either writes the list behind a comma or loops,
 * showing a unit and taking a line. Both ways lead to WriteValueList, which parses the whole list
 * before it writes the first unit, so a faulty list leaves memory as it was. The unit size is not
 * passed along but read from the shared SizeSuffix, so that must hold the right letter on entry.
 */
#include "debug/memory/memory_edit.h"

#include <cstring>
#include <string>

#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/memory/dump_chars.h"
#include "debug/memory/float_text.h"
#include "debug/memory/memory_dump.h"
#include "debug/memory/memory_messages.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"

namespace melotax {

std::uint32_t LastEditAddress = 0;

namespace {

constexpr int kMaxQuotedCharacters = 16;

struct EditShape {
  char size;
  const char* header;
};

constexpr EditShape kEditShapes[] = {
    {'B', "asc oct  dec hex data"},
    {'W', " asc   oct    dec  hex   data"},
    {'D', "  asc      oct         dec       hex       data"},
    {'S', "       float            data"},
    {'L', "             float                data"},
    {'T', "             float                data"},
};

// nullptr marks a size that cannot be edited; both callers use it as their validity check.
const EditShape* ShapeOf(char size) {
  for (const EditShape& shape : kEditShapes)
    if (shape.size == size) return &shape;
  return nullptr;
}

void ShowUnit(std::uint32_t address, char size) {
  Print("\n%08lx ", address);
  switch (size) {
    case 'B': {
      const std::uint32_t v = ReadTarget8(address);
      // The cast gives the decimal column its sign while octal and hex show the raw byte: FF
      // prints as 377, -1 and ff.
      Print("'%1s' %03lo %4ld %02lx", DumpCharsOf(v, 1), v, static_cast<std::int8_t>(v), v);
      break;
    }
    case 'W': {
      const std::uint32_t v = ReadTarget16(address);
      Print("'%2s' %06lo %6ld %04lx", DumpCharsOf(v, 2), v, v, v);
      break;
    }
    case 'D': {
      const std::uint32_t v = ReadTarget32(address);
      Print("'%4s' %011lo %11ld %08lx", DumpCharsOf(v, 4), v, v, v);
      break;
    }
    case 'S':
      PrintIndented(FormatDouble(FloatToDouble(ReadTarget32(address)), 6).c_str());
      break;
    case 'L':
      PrintIndented(FormatDouble(ReadTargetDouble(address), 15).c_str());
      break;
    default:
      PrintIndented(FormatExtended(ReadTargetExtended(address), 15).c_str());
      break;
  }
  ConsolePuts("  ");
}

// One integer value of a list: the first may stand right at the cursor, the
// others after their separator.
std::uint64_t ReadListInteger() { return *ParseCursor == ',' ? GetNextArg() : GetArg(); }

// Returns bits, so that floats and integers share one list: 1.0 becomes 3F800000 for S and
// 3FF0000000000000 for L. T also travels as double bits and is widened when written.
std::uint64_t ReadListFloat(char size) {
  if (*ParseCursor == ',') ++ParseCursor;
  double value = 0;
  GetFloatArg(value);
  return size == 'S' ? DoubleToFloat(value) : DoubleBits(value);
}

// Expects the cursor on the opening quote and turns the characters into byte values, so 'AB' gives
// 41 and 42. A missing closing quote is an error.
int ParseQuoted(ValueList& values) {
  ++ParseCursor;
  int count = 0;
  while (*ParseCursor != '\'') {
    // The limit equals kMaxListValues, which keeps the index below inside the array.
    if (*ParseCursor == '\0' || count == kMaxQuotedCharacters) {
      ErrorFlag = ErrFailed;
      return count;
    }
    values[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(*ParseCursor++);
  }
  ++ParseCursor;
  return count;
}

}  // namespace

// A macro or a statement file writing memory line after line would only
// make the windows flicker.
void RefreshDataWindowsAfterWrite() {
  if (MacroDepth == 0 && !Hooks.StatementFileOpen()) Hooks.RequestRepaint();
}

int ParseValueList(ValueList& values) {
  const char size = static_cast<char>(SizeSuffix);
  SkipBlanks();
  if (*ParseCursor == '\0') return 0;
  if (size == 'B' && *ParseCursor == '\'') return ParseQuoted(values);
  int count = 0;
  for (;;) {
    SkipBlanks();
    if (*ParseCursor == '\0' || *ParseCursor == '/' || ErrorFlag) break;
    // Tested after the end of the list, so exactly 16 values pass and a 17th is an error.
    if (count == kMaxListValues) {
      ErrorFlag = ErrFailed;
      break;
    }
    const bool floating = size == 'S' || size == 'L' || size == 'T';
    const std::uint64_t value = floating ? ReadListFloat(size) : ReadListInteger();
    if (ErrorFlag) break;
    values[static_cast<std::size_t>(count++)] = value;
  }
  return count;
}

// After a parse fault the address comes back unchanged. After a write fault it is that of the
// refused unit, and the units before it stay written. Two D values at 1000 return 1008.
std::uint32_t WriteValueList(std::uint32_t address) {
  const char size = static_cast<char>(SizeSuffix);
  ValueList values{};
  const int count = ParseValueList(values);
  if (ErrorFlag) {
    CmdError(MsgValueError);
    return address;
  }
  const int unit = DumpUnitSize(size);
  for (int i = 0; i < count; ++i) {
    const std::uint64_t value = values[static_cast<std::size_t>(i)];
    // Cleared for each unit, so a code found after the switch belongs to this write.
    MemoryErrorCode = 0;
    switch (size) {
      case 'W':
        WriteVerify16(address, static_cast<std::uint32_t>(value));
        break;
      case 'D':
      case 'S':
        WriteVerify32(address, static_cast<std::uint32_t>(value));
        break;
      case 'L':
        WriteTargetDouble(address, DoubleFromBits(value));
        break;
      case 'T':
        WriteTargetExtended(address, DoubleFromBits(value));
        break;
      default:
        WriteVerify8(address, static_cast<std::uint32_t>(value));
        break;
    }
    // A unit outside the memory map is refused, not written and then found wrong.
    if (MemoryErrorCode != 0) {
      ConsolePutc('\n');
      CmdError(MsgMapError);
      break;
    }
    if (ErrorFlag) {
      CmdError(MsgVerifyError);
      break;
    }
    address += static_cast<std::uint32_t>(unit);
  }
  // SizeSuffix is shared, so the size in force is held across the repaint request and put back for
  // the next list.
  const std::uint8_t savedSize = SizeSuffix;
  RefreshDataWindowsAfterWrite();
  SizeSuffix = savedSize;
  return address;
}

void EditMemoryCommand() {
  const char size = ReadSizeLetter(false);
  SkipBlanks();
  // With no address, or with a comma first, editing goes on where the last E stopped.
  std::uint32_t start = LastEditAddress;
  if (*ParseCursor != '\0' && *ParseCursor != ',') start = GetArg();
  if (ErrorFlag || ShapeOf(size) == nullptr) {
    CmdError(MsgAddressError);
    return;
  }
  if (StopRequestCode == StopCommandRunning && InMemoryMap(start) == 0) {
    ConsolePutc('\n');
    CmdError(MsgMapError);
    return;
  }
  EditMemory(start);
}

// At the prompt an empty line steps forward, "-" steps back, "/" with an address jumps there, "."
// ends, and other text is taken as a value list.
void EditMemory(std::uint32_t address) {
  const char size = static_cast<char>(SizeSuffix);
  const EditShape* shape = ShapeOf(size);
  if (shape == nullptr) return;
  SkipBlanks();
  if (*ParseCursor == ',') {
    ++ParseCursor;
    LastEditAddress = WriteValueList(address);
    ReportDeadLink();
    return;
  }
  const auto unit = static_cast<std::uint32_t>(DumpUnitSize(size));
  Print("\naddress  %s", shape->header);
  bool failed = false;
  for (;;) {
    // Lines typed ahead of a rejected one were meant for later addresses, but the address has not
    // moved on as expected, so they are dropped.
    if (failed) Hooks.DropTypeAhead();
    ErrorFlag = 0;
    ShowUnit(address, size);
    // Recorded before the fetch, which can unwind out of this loop; a bare E then resumes at this
    // unit.
    LastEditAddress = address;
    if (DeadLinkFlag) {
      ReportDeadLink();
      return;
    }
    FetchCommandLine();
    // The shared size may have changed while the line was awaited; the loop keeps the one it began
    // with.
    SizeSuffix = static_cast<std::uint8_t>(size);
    const char* line = SkipBlanksPtr(static_cast<const char*>(CommandLine));
    failed = false;
    if (*line == '\0') {
      address += unit;
    } else if (std::strcmp(line, ".") == 0) {
      LastEditAddress = address;
      return;
    } else if (*line == '/') {
      ParseCursor = const_cast<char*>(line) + 1;
      const std::uint32_t target = GetArg();
      if (ErrorFlag) {
        CmdError(MsgAddressError);
        failed = true;
      } else {
        address = target;
      }
    } else if (std::strcmp(line, "-") == 0) {
      address -= unit;
    } else {
      ParseCursor = const_cast<char*>(line);
      // On a fault this is the unit that failed, so the next pass shows that unit again.
      const std::uint32_t next = WriteValueList(address);
      failed = ErrorFlag != 0;
      address = next;
    }
    LastEditAddress = address;
  }
}

void HexCalcCommand() {
  SkipBlanks();
  const std::uint32_t a = GetArg();
  bool two = false;
  std::uint32_t b = 0;
  SkipBlanks();
  if (*ParseCursor == ',') {
    b = GetNextArg();
    two = true;
  }
  SkipBlanks();
  if (ErrorFlag || *ParseCursor != '\0') {
    CmdError(MsgValueError);
    return;
  }
  ConsolePuts("\n          oct           dec       hex      asc      float");
  if (!two) {
    PrintHexCalcLine(a, "    ");
    return;
  }
  PrintHexCalcLine(a + b, " + :");
  PrintHexCalcLine(a - b, " - :");
  // The first value is the high word: 3FF00000 and 0 make the double 1.0.
  Print("\ndouble: %s", FormatDouble(DoubleFromBits(static_cast<std::uint64_t>(a) << 32 | b), 15));
}

// The float column reinterprets the 32 bits instead of converting the number, so 3F800000 shows as
// 1.
void PrintHexCalcLine(std::uint32_t value, const char* label) {
  Print("\n%04s  %011lo  %11ld  %08lx  '%4s'  %s", label, value, value, value, DumpCharsOf(value, 4),
        FormatDouble(FloatToDouble(value), 6));
}

}  // namespace melotax
