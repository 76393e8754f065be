/*
 * Runs the move, fill, search and compare commands over an inclusive range of target memory.
 * MemoryBlockOp parses and checks the whole command line before it touches memory, then hands over
 * to one routine for each operation. The unit size reaches the fill and search routines through
 * the global SizeSuffix, which ReadBlockUnit sets first. Refused accesses come back through
 * MemoryErrorCode and a lost link through DeadLinkFlag, and both are examined once the operation
 * is over.
 */
#include "debug/memory/memory_block_commands.h"

#include <algorithm>
#include <array>

#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/memory/memory_dump.h"
#include "debug/memory/memory_messages.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

// Must stay within 16 bits, because the chunk length is cast to uint16_t for ReadTargetMemory.
constexpr std::uint32_t kCompareChunk = 1024;

bool TargetRunning() { return (TargetRunState & 1) != 0; }

// The unit letter: M and C always work in bytes.
char ReadBlockUnit(BlockOperation operation) {
  if (operation == BlockOperation::Move || operation == BlockOperation::Compare) {
    // Steps over the command letter; on an empty line the cursor stays on the terminator.
    char* start = SkipBlanksPtr(CommandLine);
    ParseCursor = *start != '\0' ? start + 1 : start;
    SizeSuffix = 'B';
    return 'B';
  }
  return ReadSizeLetter(false);
}

std::uint32_t UnitMask(int unit) { return unit == 1 ? 0xFF : unit == 2 ? 0xFFFF : 0xFFFFFFFFu; }

std::uint32_t ReadUnit(std::uint32_t address, int unit) {
  return unit == 1 ? ReadTarget8(address) : unit == 2 ? ReadTarget16(address) : ReadTarget32(address);
}

void RunSearch(std::uint32_t start, std::uint32_t end, int count, ValueList values, int unit) {
  // ReadUnit yields only the unit's own bits, so a wider value could not match: FFFFFFFF in a byte
  // search has to become FF.
  for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] &= UnitMask(unit);
  // Words and longs are tried at every second address counted from start, bytes at each address.
  const std::uint32_t step = unit == 1 ? 1 : 2;
  bool found = false;
  std::uint32_t position = start;
  for (;;) {
    if (CheckBreakKey()) return;
    int status = 0;
    const std::uint32_t after = SearchTargetMemory(position, end, count, status, values);
    if (status & kBlockDifference) {
      // The search returns the place after the match, so the length of the list is taken off to
      // get its start. Going on from hit + step lets matches overlap: bytes AA AA in AA AA AA are
      // reported at offsets 0 and 1.
      const std::uint32_t hit = after - static_cast<std::uint32_t>(count * unit);
      Print("\n%08lx ", hit);
      found = true;
      position = hit + step;
      // A byte hit at FFFFFFFF makes position wrap to 0, and without this stop the search would
      // start again at the bottom of memory.
      if (position < hit) break;  // the top of the address space
    }
    if ((status & kBlockEnd) || (status & kBlockDifference) == 0) break;
  }
  if (!found) PrintMessage(MsgSearchNotFound);
}

void RunCompare(std::uint32_t start, std::uint32_t end, std::uint32_t other) {
  PrintMessage(MsgCompareStart);
  std::uint32_t a = start;
  std::uint32_t b = other;
  // Kept across the calls: CompareTargetMemory clears the other bits but preserves
  // kBlockDifferenceSeen, which picks the closing message.
  int status = 0;
  for (;;) {
    if (CheckBreakKey()) return;
    std::uint8_t bytes[2] = {};
    const std::uint32_t same = CompareTargetMemory(a, end, b, status, bytes);
    a += same;
    b += same;
    if (status & kBlockDifference) {
      Print("\n%08lx ", a);
      Print(" %02x  %02x  ", bytes[0], bytes[1]);
      Print("%08lx ", b);
      // Steps past the differing byte, or the next call would report it again. When that byte was
      // the last one, kBlockEnd is set too and the loop stops below.
      ++a;
      ++b;
    }
    if (status & kBlockEnd) break;
  }
  PrintMessage((status & kBlockDifferenceSeen) ? MsgCompareEnd : MsgCompareOk);
}

}  // namespace

void MoveCommand() { MemoryBlockOp(BlockOperation::Move); }
void FillCommand() { MemoryBlockOp(BlockOperation::Fill); }
void SearchCommand() { MemoryBlockOp(BlockOperation::Search); }
void CompareCommand() { MemoryBlockOp(BlockOperation::Compare); }

void MemoryBlockOp(BlockOperation operation) {
  if (TargetRunning()) {
    CmdError(MsgTargetRunning);
    return;
  }
  const char letter = ReadBlockUnit(operation);
  const std::uint32_t start = GetArg();
  const std::uint32_t end = GetNextArg();
  // Only the two ends are tested here. A hole between them is found by the operation itself and
  // reported through MemoryErrorCode at the end.
  if (!ErrorFlag && StopRequestCode == StopCommandRunning && (InMemoryMap(start) == 0 || InMemoryMap(end) == 0)) {
    ConsolePutc('\n');
    CmdError(MsgMapError);
    return;
  }
  // ReadSizeLetter can return other letters, such as T, which have no integer unit; unit falls
  // back to 1 for them, but the command is refused before it is used.
  bool bad = letter != 'B' && letter != 'W' && letter != 'D';
  const int unit = letter == 'W' ? 2 : letter == 'D' ? 4 : 1;
  std::uint32_t destination = 0;
  ValueList values{};
  int count = 0;
  // Move and compare take a single address as third argument, while fill and search need a comma
  // and at least one value.
  if (operation == BlockOperation::Move || operation == BlockOperation::Compare) {
    destination = GetNextLongArg();
  } else {
    SkipBlanks();
    if (*ParseCursor != ',')
      bad = true;
    else
      ++ParseCursor;
    if (!bad) count = ParseValueList(values);
    if (count == 0) bad = true;
  }
  SkipBlanks();
  // end is inclusive, so end equal to start is a valid range of one byte. Text left after the
  // arguments is an error as well.
  if (bad || ErrorFlag || end < start || *ParseCursor != '\0') {
    CmdError(MsgAddressError);
    return;
  }
  // Cleared so that the test after the switch sees only what this operation left behind.
  MemoryErrorCode = 0;
  switch (operation) {
    case BlockOperation::Move:
      MoveMemoryRange(start, end, destination);
      break;
    case BlockOperation::Fill:
      FillMemoryRange(start, end, count, values);
      break;
    case BlockOperation::Search:
      RunSearch(start, end, count, values, unit);
      break;
    case BlockOperation::Compare:
      RunCompare(start, end, destination);
      break;
  }
  // Tested before the map error, so a lost link is the one thing reported when both are set.
  if (DeadLinkFlag) {
    ReportDeadLink();
    return;
  }
  // Parts of the operation outside the memory map were refused.
  if (MemoryErrorCode != 0) {
    ConsolePutc('\n');
    CmdError(MsgMapError);
  }
}

void MoveMemoryRange(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
  // The range 0 to FFFFFFFF has 2^32 bytes, which wraps to 0 in 32 bits.
  const std::uint32_t length = end - start + 1;
  if (length == 0) return;  // the whole 4 GB: no buffer moves that
  // An overlapping move upwards must begin at the top, or it would overwrite source bytes not yet
  // copied. Moving 1000-100F to 1004 passes the last bytes, 1013 and 100F, with length 16.
  if (destination > start)
    MoveTargetMemory(destination + (end - start), end, length, true);
  else
    MoveTargetMemory(destination, start, length, false);
  RefreshDataWindowsAfterWrite();
}

void FillMemoryRange(std::uint32_t start, std::uint32_t end, int count, const ValueList& values) {
  // The unit comes from SizeSuffix and not from a parameter, so a caller has to set it to match
  // the values.
  const char letter = static_cast<char>(SizeSuffix);
  const int unitCode = letter == 'W' ? 1 : letter == 'D' ? 2 : 0;
  const int unit = 1 << unitCode;
  std::array<std::uint8_t, kMaxListValues * 4> pattern{};
  for (int i = 0; i < count; ++i) {
    const auto value = static_cast<std::uint32_t>(values[static_cast<std::size_t>(i)]);
    // The pattern is laid out low byte first on every target: the word 1234 is stored as 34 12.
    for (int b = 0; b < unit; ++b)
      pattern[static_cast<std::size_t>(i * unit + b)] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  // The fill goes to the link in pieces that each lie inside the memory map.
  std::uint64_t address = start;
  const std::uint64_t last = end;
  while (address <= last) {
    const auto at = static_cast<std::uint32_t>(address);
    const std::uint32_t inside =
        ClipToMemoryMap(at, static_cast<std::uint32_t>(std::min<std::uint64_t>(last - address + 1, 0xFFFFFFFFu)), true);
    // Pieces before the unmapped place are already written and stay so, which is why the data
    // windows are refreshed on this path too.
    if (inside == 0) {
      MemoryErrorCode = kMemoryErrorOutsideMap;
      break;
    }
    // A pattern restarts at each piece, so pieces keep to whole patterns.
    if (FillTargetMemory(at, inside, count, pattern.data(), unitCode) != 0) break;
    address += inside;
  }
  RefreshDataWindowsAfterWrite();
}

// Tries the whole list at each position and moves on by step when a unit differs. count must be at
// least 1, since an empty list would match at once, and the values must already be masked to the
// unit.
std::uint32_t SearchTargetMemory(std::uint32_t position, std::uint32_t end, int count, int& status,
                                 const ValueList& values) {
  const char letter = static_cast<char>(SizeSuffix);
  const std::uint32_t unit = letter == 'W' ? 2 : letter == 'D' ? 4 : 1;
  const std::uint32_t step = unit == 1 ? 1 : 2;
  status = 0;
  for (;;) {
    std::uint32_t at = position;
    int matched = 0;
    bool atEnd = false;
    for (; matched < count; ++matched) {
      // The sums are 64-bit so that a unit ending exactly at FFFFFFFF still fits: FFFFFFFC + 4
      // equals end + 1 and does not exceed it.
      if (static_cast<std::uint64_t>(at) + unit > static_cast<std::uint64_t>(end) + 1) {
        atEnd = true;
        break;
      }
      if (ReadUnit(at, static_cast<int>(unit)) != values[static_cast<std::size_t>(matched)]) break;
      at += unit;
    }
    if (matched == count) {
      status = kBlockDifference;
      // A hit can carry the end bit as well, when no further unit fits behind it.
      if (static_cast<std::uint64_t>(at) + unit > static_cast<std::uint64_t>(end) + 1) status |= kBlockEnd;
      return at;
    }
    if (atEnd || static_cast<std::uint64_t>(position) + step + unit > static_cast<std::uint64_t>(end) + 1) {
      status = kBlockEnd;
      return at;
    }
    position += step;
    // Polled for each position, since a long range without a hit would otherwise hold the command
    // until its end.
    if (CheckBreakKey() || DeadLinkFlag) {
      status = kBlockEnd;
      return position;
    }
  }
}

// Reads both sides in chunks and adds the equal ones to same. With the first difference at offset
// 1030, the first chunk adds 1024 and the second stops at i = 6, so 1030 is returned.
std::uint32_t CompareTargetMemory(std::uint32_t a, std::uint32_t end, std::uint32_t b, int& status,
                                  std::uint8_t bytes[2]) {
  std::array<std::uint8_t, kCompareChunk> first{};
  std::array<std::uint8_t, kCompareChunk> second{};
  std::uint32_t same = 0;
  status &= kBlockDifferenceSeen;
  for (;;) {
    const std::uint64_t left = static_cast<std::uint64_t>(end) - a + 1;
    // With a beyond end the subtraction wraps to a huge count, so a > end has to be tested as
    // well.
    if (a > end || left == 0) {
      status = (status & kBlockDifferenceSeen) | kBlockEnd;
      return same;
    }
    const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kCompareChunk));
    ReadTargetMemory(first.data(), a, static_cast<std::uint16_t>(chunk));
    ReadTargetMemory(second.data(), b, static_cast<std::uint16_t>(chunk));
    for (std::uint32_t i = 0; i < chunk; ++i) {
      if (first[i] != second[i]) {
        bytes[0] = first[i];
        bytes[1] = second[i];
        status |= kBlockDifference | kBlockDifferenceSeen;
        // Tells the caller not to go on after a difference in the very last byte, where a + 1 may
        // wrap to 0.
        if (static_cast<std::uint64_t>(a) + i == end) status |= kBlockEnd;
        return same + i;
      }
    }
    same += chunk;
    // Compared in 64 bits: FFFFFC00 + 400 is greater than FFFFFFFF, where a 32-bit sum would be 0
    // and the loop would go on.
    if (static_cast<std::uint64_t>(a) + chunk > end) {
      status = (status & kBlockDifferenceSeen) | kBlockEnd;
      return same;
    }
    a += chunk;
    b += chunk;
  }
}

}  // namespace melotax
