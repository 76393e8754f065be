// The memory dump command D (DB, DW, DD, DS, DL and the character dump DA)
// and its line formatter, which the command pane, the memory window and the
// memory watch entries share.
#pragma once

#include <cstdint>

namespace melotax {

// Radix indexes of dump formats.
inline constexpr int kDumpHex = 0;
inline constexpr int kDumpDecimal = 3;
inline constexpr int kDumpOctal = 6;

// What the last D did, so that a bare D (and paging) goes on from there.
struct DumpStateRecord {
  std::uint32_t next = 0;
  int radix = kDumpHex;
  int format = 0;  // radix + size index (B 0, W 1, D 2)
  int units = 16;
  std::uint8_t echo = 1;
  char size = 'B';
};
extern DumpStateRecord DumpState;

// Set by a dump in the command pane until a key is typed or the next
// statement begins: line down at the end of the pane then goes on with it.
extern bool DumpPaging;
// Prints the next line of the last dump (DumpState) in the command pane.
void ContinueDump();

// The dump recorded for the next memory watch entry.
struct DumpFormatRecord {
  std::uint32_t start = 0;
  int radix = kDumpHex;
  int format = 0;
  int units = 1;
  char size = 'B';
};
extern DumpFormatRecord DumpFormat;

// Line modes of DumpLine.
inline constexpr int kDumpConsole = 0;
inline constexpr int kDumpWatch = 1;
inline constexpr int kDumpWindow = 2;
inline constexpr int kDumpWindowMarked = 0x80;  // + the marked byte offset

// The D command (code 0xA3).
void DumpCommand();
// mode 0 dumps on the console; mode 1 only records DumpFormat.
void ParseAndDump(int mode);
// Dumps lines from start to end; returns the next address.
std::uint32_t DumpRange(std::uint32_t start, std::uint32_t end, int radix, int format, int units, int mode);
// One line of units of the current size letter (SizeSuffix); returns the next address.
std::uint32_t DumpLine(std::uint32_t address, int radix, int format, int units, int mode);

// One row of the memory window.
struct MemoryViewRecord {
  std::uint32_t base = 0;
  std::uint8_t radix = kDumpHex;
  int format = 0;
  int units = 0;  // 0: the default of the size
  int unitSize = 1;
  int letterIndex = 0;  // into "BWDSLTA"
  int columnWidth = 2;
  int recompute = 1;  // 0 settled, 1 recompute, 2 recompute and produce no row
};
// Formats row `line` of the memory window into buffer (at least 200 bytes).
void DumpForWindow(char* buffer, int line, MemoryViewRecord& view, int markedColumn);

// The size letter that follows a command's first letter (B when none; T for
// 80-bit floats); with characters, an 'A' there is taken too. Leaves the
// cursor behind it.
char ReadSizeLetter(bool characters);

// Unit size and default units per line of a size letter and format.
int DumpUnitSize(char size);
int DumpDefaultUnits(char size, int format);

}  // namespace melotax
