/*
 * Reads and writes I/O ports on command. Both commands first pick a PortShape, which fixes width
 * and layout, and check their arguments before they touch a port, since a port access can itself
 * have an effect on the device. PortInCommand leaves the reading to PortInLoop and ReadPortLine,
 * while PortOutCommand writes by itself and paces repeats with DelayUntilKey. A failed transfer is
 * signalled through ErrorFlag, ends the loop and is shown by ReportDeadLink.
 */
#include "debug/memory/port_commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "access/target_memory.h"
#include "debug/memory/memory_messages.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax {

namespace {

struct PortShape {
  char letter;
  int width;
  const char* header;
  // The arguments in ReadPortLine must match this format: Q takes two data words, high one first,
  // the others take one.
  const char* line;
};

constexpr PortShape kPortShapes[] = {
    {'B', 1, "address  : data     : bit data\n", "%08lx    %02x        %s"},
    {'W', 2, "address  : data     : bit data\n", "%08lx   %04x       %s"},
    {'D', 4, "address  : data     : bit data\n", "%08lx   %08lx   %s"},
    {'Q', 8, "address  : data              : bit data\n", "%08lx   %08lx %08lx   %s"},
};

void DefaultSleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

SleepFunction portSleep = DefaultSleep;

bool TargetRunning() { return (TargetRunState & 1) != 0; }

// The size letter right after "PI" or "PO"; B when none.
const PortShape* ReadPortShape() {
  // Scans again from the start of the command line and steps over the two command letters, so the
  // result does not depend on where the cursor stood.
  char* start = SkipBlanksPtr(CommandLine);
  ParseCursor = start;
  for (int i = 0; i < 2 && *ParseCursor != '\0'; ++i) ++ParseCursor;
  // Clearing bit 20 hex folds lower case to upper. It also turns a blank into 0, so the test for
  // "no letter" below looks at the raw character.
  const char letter = static_cast<char>(*ParseCursor & ~0x20);
  for (const PortShape& shape : kPortShapes)
    if (shape.letter == letter) {
      ++ParseCursor;
      return &shape;
    }
  if (*ParseCursor == '\0' || *ParseCursor == ' ' || *ParseCursor == '\t') return &kPortShapes[0];
  return nullptr;
}

// The shape of a port command that may run; nullptr after its error is shown.
const PortShape* PortCommandShape() {
  if (TargetRunning()) {
    CmdError(MsgTargetRunning);
    return nullptr;
  }
  const PortShape* shape = ReadPortShape();
  if (shape == nullptr) CmdError(MsgAddressError);
  return shape;
}

// ",/X" at the cursor (X upper case); moves past it.
bool MatchOption(char letter) {
  const char* p = SkipBlanksPtr(static_cast<const char*>(ParseCursor));
  // The tests run left to right and stop at the terminator, so nothing behind the end of the text
  // is read. On a mismatch the cursor stays put and the caller can read a plain argument instead.
  if (p[0] != ',' || p[1] != '/' || (p[2] & ~0x20) != letter) return false;
  ParseCursor = const_cast<char*>(p) + 3;
  return true;
}

// Goes from the last byte to the first, so the low-order-first bytes of 1234 hex read 0001 0010
// 0011 0100.
std::string BitText(const std::uint8_t* bytes, int width) {
  std::string text;
  for (int i = width - 1; i >= 0; --i) {
    if (!text.empty()) text.push_back(' ');
    text += FormatBits8(bytes[i]);
  }
  return text;
}

// Reads one port into a line (value bytes in host order), the header before
// the first; false after a link error.
bool ReadPortLine(const PortShape& shape, std::uint32_t address, bool& headerShown) {
  // Zeroed because narrow reads fill just the first bytes, while the low and high words below are
  // copied from all eight.
  std::uint8_t bytes[8] = {};
  ErrorFlag = 0;
  switch (shape.width) {
    case 1:
      bytes[0] = static_cast<std::uint8_t>(ReadIoPort8(address));
      break;
    case 2: {
      const auto v = static_cast<std::uint16_t>(ReadIoPort16(address));
      std::memcpy(bytes, &v, 2);
      break;
    }
    case 4: {
      const std::uint32_t v = ReadIoPort32(address);
      std::memcpy(bytes, &v, 4);
      break;
    }
    default:
      ReadIoPort64(address, bytes);
      break;
  }
  if (ErrorFlag) return false;
  // Printed after the first successful read, so a dead link leaves no header without data.
  if (!headerShown) ConsolePuts(shape.header);
  headerShown = true;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::memcpy(&low, bytes, 4);
  std::memcpy(&high, bytes + 4, 4);
  const std::string bits = BitText(bytes, shape.width);
  if (shape.width == 8)
    Print(shape.line, address, high, low, bits);
  else
    Print(shape.line, address, low, bits);
  return true;
}

void PortInLoop(const PortShape& shape, std::uint32_t start, std::uint32_t end, bool repeat, bool scroll) {
  const bool rewrite = repeat && !scroll;
  ConsolePutc('\n');
  bool headerShown = false;
  if (!repeat) {
    // The 64-bit counter lets a range end at FFFFFFFF; a 32-bit one would wrap to 0 and never pass
    // the end.
    for (std::uint64_t address = start; address <= end; address += static_cast<std::uint64_t>(shape.width)) {
      if (!ReadPortLine(shape, static_cast<std::uint32_t>(address), headerShown)) return;
      ConsolePutc('\n');
      if (CheckBreakKey()) return;
    }
    return;
  }
  for (;;) {
    if (!ReadPortLine(shape, start, headerShown)) break;
    // A carriage return makes the next reading overwrite this one.
    ConsolePutc(rewrite ? '\r' : '\n');
    if (PollKey()) {
      // Moves off the rewritten line, so the last reading stays visible.
      if (rewrite) ConsolePutc('\n');
      break;
    }
  }
}

// Works for widths that are powers of two: width 4 gives mask 3, so 1006 is misaligned, and width
// 1 gives mask 0, which accepts any address.
bool Misaligned(std::uint32_t address, int width) { return (address & static_cast<std::uint32_t>(width - 1)) != 0; }

// Up to 16 hexadecimal digits after an optional comma.
bool ReadHex64(std::uint8_t bytes[8]) {
  SkipBlanks();
  if (*ParseCursor == ',') ++ParseCursor;
  SkipBlanks();
  std::uint64_t value = 0;
  int digits = 0;
  for (;; ++ParseCursor, ++digits) {
    const char c = *ParseCursor;
    int v = -1;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if ((c & ~0x20) >= 'A' && (c & ~0x20) <= 'F')
      v = (c & ~0x20) - 'A' + 10;
    if (v < 0) break;
    // A 17th digit would push the first one out of the 64 bits, so it is refused, leading zeros
    // included.
    if (digits == 16) return false;
    value = value << 4 | static_cast<std::uint64_t>(v);
  }
  if (digits == 0) return false;
  std::memcpy(bytes, &value, 8);
  return true;
}

// Widths up to 4 take data, cut to the port width (1FF goes to a byte port as FF); width 8 takes
// the bytes of wide.
void WritePort(const PortShape& shape, std::uint32_t address, std::uint32_t data, const std::uint8_t* wide) {
  switch (shape.width) {
    case 1:
      WriteIoPort8(address, data & 0xFF);
      break;
    case 2:
      WriteIoPort16(address, data & 0xFFFF);
      break;
    case 4:
      WriteIoPort32(address, data);
      break;
    default:
      WriteIoPort64(address, wide);
      break;
  }
}

}  // namespace

void SetPortSleep(SleepFunction sleep) { portSleep = sleep ? sleep : DefaultSleep; }

std::string FormatBits8(std::uint8_t byte) {
  std::string text;
  // A5 becomes "1010 0101".
  for (int bit = 7; bit >= 0; --bit) {
    text.push_back((byte >> bit) & 1 ? '1' : '0');
    if (bit == 4) text.push_back(' ');
  }
  return text;
}

int DelayUntilKey(std::uint32_t milliseconds) {
  // Even no delay looks for a key once, or a repeated write could never end.
  for (std::uint32_t i = 0; i < std::max<std::uint32_t>(milliseconds, 1); ++i) {
    portSleep(1);
    if (PollKey()) return 1;
  }
  return 0;
}

void PortInCommand() {
  const PortShape* shape = PortCommandShape();
  if (shape == nullptr) return;
  const std::uint32_t start = GetNextArg();
  std::uint32_t end = start;
  bool repeat = false;
  bool scroll = false;
  // The option is tried before an end address, as both begin with a comma. Scrolling is accepted
  // only behind the repeat option.
  if (MatchOption('C')) {
    repeat = true;
    scroll = MatchOption('S');
  } else {
    SkipBlanks();
    if (*ParseCursor == ',') end = GetNextArg();
  }
  SkipBlanks();
  // The end itself need not be aligned: D from 1000 to 1005 reads 1000 and 1004.
  if (ErrorFlag || Misaligned(start, shape->width) || *ParseCursor != '\0' || end < start) {
    CmdError(MsgAddressError);
    return;
  }
  // A line rewritten in place goes to screen window 1.
  const bool rewrite = repeat && !scroll;
  if (rewrite) {
    SelectScreenWindow(CurrentScreenWindow, 1);
    CurrentScreenWindow = 1;
  }
  PortInLoop(*shape, start, end, repeat, scroll);
  // Comes before the error report, so that the link's message appears in the console.
  if (rewrite) RestoreConsoleWindow();
  ReportDeadLink();
}

void PortOutCommand() {
  const PortShape* shape = PortCommandShape();
  if (shape == nullptr) return;
  const std::uint32_t address = GetNextArg();
  if (ErrorFlag || Misaligned(address, shape->width)) {
    CmdError(MsgAddressError);
    return;
  }
  std::uint32_t data = 0;
  std::uint8_t wide[8] = {};
  bool ok = true;
  if (shape->width == 8)
    ok = ReadHex64(wide);
  else
    data = GetNextArg();
  bool repeat = false;
  std::uint32_t interval = 1;
  if (ok && !ErrorFlag && MatchOption('C')) {
    repeat = true;
    // The interval may follow after a comma or a blank.
    SkipBlanks();
    if (*ParseCursor == ',') ++ParseCursor;
    SkipBlanks();
    // Read as decimal milliseconds; without a number the interval stays 1.
    if (*ParseCursor != '\0') interval = GetDecArg();
  }
  SkipBlanks();
  if (!ok || ErrorFlag || *ParseCursor != '\0') {
    CmdError(MsgValueError);
    return;
  }
  ConsolePutc('\n');
  // Writes at least once. A repeated write goes on until a key comes or a transfer fails.
  do {
    WritePort(*shape, address, data, wide);
    if (ErrorFlag) {
      ReportDeadLink();
      return;
    }
  } while (repeat && DelayUntilKey(interval) == 0);
}

}  // namespace melotax
