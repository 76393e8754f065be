// The command history: past command lines one after another, each with its
// NUL, in a 1400-byte ring. The settings file stores the ring words and
// bytes exactly as they stand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace melotax {

inline constexpr std::size_t kHistoryRingSize = 1400;

struct HistoryRingRecord {
  std::array<char, kHistoryRingSize> bytes{};
  std::uint16_t head = 0;      // where the next entry is written
  std::uint16_t tail = 0;      // first byte of the oldest entry
  std::uint16_t nonEmpty = 0;  // 0 until the first entry is stored
  // First byte of the entry last recalled; a symbol index while a symbol
  // name is being completed (wide enough for any symbol count).
  std::int32_t recallCursor = 0;
};
extern HistoryRingRecord HistoryRing;

// Direction bits of RecallHistory.
enum : int {
  RecallNewer = 0,
  RecallOlder = 1,
  RecallSymbol = 0x80,  // complete a symbol name instead
};

// Empties the history (the bytes stay).
void ClearHistory();
// Stores a line unless it is empty or equals the newest entry.
void AddHistory(const char* line);
// 0 when the entry at the ring position starts with prefix (wrapping), else 1.
int HistoryPrefixCompare(std::size_t position, const char* prefix);
// The next entry (older or newer) starting with prefix into out (cut to
// outSize with its NUL, never inside a double-byte pair): 1, or 0 for none.
// With RecallSymbol set it is CompleteSymbolName instead.
int RecallHistory(const char* prefix, char* out, std::size_t outSize, int direction);
// The next global symbol name from the recall cursor (as an index) that the
// pattern matches, one leading '_' of a name ignored unless the pattern
// starts with one: 1, or 0 past the last symbol.
int CompleteSymbolName(const char* pattern, char* out, std::size_t outSize);

// Takes over ring words and bytes read from a file when they describe a
// usable ring (both positions inside it, the flag 0 or 1, the newest entry
// ending with a NUL just before the head); false, and nothing changes,
// otherwise. The recall cursor starts at the head.
bool RestoreHistoryRing(const HistoryRingRecord& ring);

// Copies text into out (outSize bytes with the NUL) without splitting a
// double-byte pair; returns the bytes copied.
std::size_t CopyTextCut(char* out, std::size_t outSize, const char* text);

}  // namespace melotax
