// The user's breakpoints: at most 15 entries, each registered with the link
// while enabled, with a pass count and an optional command text that runs
// when the breakpoint stops the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace melotax {

enum : std::uint8_t {
  BreakDisabled = 0,
  BreakEnabled = 1,
  BreakMarkedForClearing = 2,
};

inline constexpr std::uint16_t kNoSourceModule = 0xFFFF;
inline constexpr std::size_t kMaxBreakPoints = 15;
inline constexpr std::size_t kSavedBreakListLimit = 4096;

struct BreakPointEntry {
  std::uint32_t address = 0;
  std::uint16_t module = kNoSourceModule;  // source file of the line starting there
  std::uint16_t line = 0;
  std::uint16_t passCount = 1;  // 1 to 65535
  std::uint8_t flags = BreakEnabled;
  std::string command;          // empty: none
  std::uint32_t savedCode = 0;  // the call trace's saved word
};

// The entries in the order they were set. Run control appends one temporary
// entry behind them for a run to an address and removes it again.
extern std::vector<BreakPointEntry> BreakPointTable;
// 1-based number of the entry the last run stopped at; 0 none. While it is
// set, that entry's command text is the next statement.
extern std::uint16_t StopBreakNumber;
// The text BS saved and BL reads back.
extern std::string SavedBreakList;

// 0 when the address had an entry and it was deleted, 1 when none was there.
int DeleteBreakPointAt(std::uint32_t address);
// Sets (or replaces) one breakpoint; command null for none. Reports its
// errors through the command error flag.
void AddBreakPoint(std::uint32_t address, std::uint16_t passCount, const char* command);
void RemoveBreakPointEntry(std::size_t index);
// The entry with exactly this address and non-zero flags; null when none.
BreakPointEntry* EnabledBreakPointAt(std::uint32_t address);

void InstallBreakpointAt(std::uint32_t address);
void RemoveBreakpointAt(std::uint32_t address);
void InstallUserBreakpoints();
void RemoveUserBreakpoints();

// A 1-based entry number (0 none) whose command runs next.
void SetHitBreakpoint(std::uint16_t number);
// The statement fetch's side: the pending command text, and the number cleared.
bool TakeBreakpointCommand(char* text, std::size_t size);

// Reads "*" (all: returns 0) or decimal entry numbers separated by ',' from
// the parse cursor into 0-based indexes; -1 after message 13.
int ParseNumberList(std::vector<std::size_t>& indexes, std::size_t maximum);

void SaveBreakPoints(bool quiet);
// The breakpoints of the project file: with a text (its %BRK section read
// back) that text becomes the saved list; without one the table is saved
// quietly and its list returned for writing (empty for an empty table).
std::string ProjectBreakList(const char* text = nullptr);
void LoadBreakPoints();
void ListBreakPoints();

// Lines of the break window: 0 is the header.
std::string GetBreakWindowLine(std::size_t n);
std::size_t BreakWindowLineCount();

// Commands: BP, and BE / BD / BC / BS / BL by the name's last letter.
void BreakPointCommand();
void BreakControlCommand();

}  // namespace melotax
