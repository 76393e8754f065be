/*
 * Keeps past command lines as NUL-terminated entries in a circular buffer, adds new ones at the
 * head, drops old ones at the tail and finds them again by prefix. Entries carry no length, so
 * their boundaries are found by searching for a NUL, forwards or backwards, between tail and head.
 * Recall resumes from recallCursor, which symbol completion shares but uses as a symbol index.
 */
#include "kernel/input/history_ring.h"

#include <cstring>
#include <string>

#include "kernel/input/key_hooks.h"
#include "kernel/screen/text_screen.h"

namespace melotax {

HistoryRingRecord HistoryRing;

namespace {

constexpr std::uint16_t kSize = static_cast<std::uint16_t>(kHistoryRingSize);

std::uint16_t Next(std::uint16_t position) { return position + 1 == kSize ? 0 : position + 1; }
std::uint16_t Prev(std::uint16_t position) { return position == 0 ? kSize - 1 : position - 1; }

// The first byte of the entry that ends just before position (an entry
// start or the head).
std::uint16_t EntryStartBefore(std::uint16_t position) {
  // With tail 0, head 6 and "ab" and "cd" stored with their NULs, the walk goes 5, 4, 3 and stops
  // there because byte 2 is a NUL.
  std::uint16_t start = Prev(position);  // the entry's NUL
  while (start != HistoryRing.tail && HistoryRing.bytes[Prev(start)] != '\0') start = Prev(start);
  return start;
}

// The position after the NUL of the entry that starts at position; never
// beyond the head.
std::uint16_t EntryEndAfter(std::uint16_t position) {
  for (std::size_t n = 0; n < kHistoryRingSize && position != HistoryRing.head; ++n) {
    const bool nul = HistoryRing.bytes[position] == '\0';
    position = Next(position);
    if (nul) break;
  }
  return position;
}

void DropOldestEntry() { HistoryRing.tail = EntryEndAfter(HistoryRing.tail); }

// Copies the entry at position into out.
void CopyEntry(std::uint16_t position, char* out, std::size_t outSize) {
  // An entry may run over the end of the array, so it is gathered into one piece before it is cut
  // to size.
  std::string entry;
  for (std::size_t n = 0; n < kHistoryRingSize && HistoryRing.bytes[position] != '\0'; ++n) {
    entry.push_back(HistoryRing.bytes[position]);
    position = Next(position);
  }
  CopyTextCut(out, outSize, entry.c_str());
}

bool NewestEntryEquals(const char* line) {
  std::uint16_t position = EntryStartBefore(HistoryRing.head);
  for (const char* p = line;; ++p) {
    if (HistoryRing.bytes[position] != *p) return false;
    // The NUL has to match as well, so "go" does not equal a stored "gox".
    if (*p == '\0') return true;
    position = Next(position);
  }
}

int RecallOlderEntry(const char* prefix, char* out, std::size_t outSize) {
  std::uint16_t position = static_cast<std::uint16_t>(HistoryRing.recallCursor);
  // From the oldest entry the search starts over at the newest; a failed search leaves the cursor
  // at the tail for the same effect.
  if (position == HistoryRing.tail) position = HistoryRing.head;
  do {
    position = EntryStartBefore(position);
    if (HistoryPrefixCompare(position, prefix) == 0) {
      HistoryRing.recallCursor = position;
      CopyEntry(position, out, outSize);
      return 1;
    }
  } while (position != HistoryRing.tail);
  HistoryRing.recallCursor = HistoryRing.tail;
  return 0;
}

int RecallNewerEntry(const char* prefix, char* out, std::size_t outSize) {
  std::uint16_t position = static_cast<std::uint16_t>(HistoryRing.recallCursor);
  for (;;) {
    // From the head the search starts over at the oldest entry.
    position = position != HistoryRing.head ? EntryEndAfter(position) : HistoryRing.tail;
    if (position == HistoryRing.head) {
      HistoryRing.recallCursor = HistoryRing.head;
      return 0;
    }
    if (HistoryPrefixCompare(position, prefix) == 0) {
      HistoryRing.recallCursor = position;
      CopyEntry(position, out, outSize);
      return 1;
    }
  }
}

}  // namespace

std::size_t CopyTextCut(char* out, std::size_t outSize, const char* text) {
  if (outSize == 0) return 0;
  std::size_t n = 0;
  while (text[n] != '\0') {
    const bool pair = IsLeadByteClass(static_cast<std::uint8_t>(text[n])) && text[n + 1] != '\0';
    const std::size_t width = pair ? 2 : 1;
    // One byte stays free for the NUL: with outSize 4, two single bytes and then a pair give 2,
    // since 2 + 2 is more than 3.
    if (n + width > outSize - 1) break;
    n += width;
  }
  std::memmove(out, text, n);
  out[n] = '\0';
  return n;
}

void ClearHistory() {
  HistoryRing.head = 0;
  HistoryRing.tail = 0;
  HistoryRing.recallCursor = 0;
  HistoryRing.nonEmpty = 0;
}

void AddHistory(const char* line) {
  if (line[0] == '\0') return;
  if (HistoryRing.nonEmpty && NewestEntryEquals(line)) return;
  std::uint16_t position = HistoryRing.head;
  const std::size_t length = std::strlen(line);
  // A line longer than the ring could never be recalled whole.
  if (length + 1 >= kHistoryRingSize) return;
  for (std::size_t i = 0; i <= length; ++i) {
    // The flag matters for the first entry, where head equals tail with nothing to drop. Dropping
    // stops at the old head, so head may move only after the loop.
    if (position == HistoryRing.tail && HistoryRing.nonEmpty) DropOldestEntry();
    HistoryRing.bytes[position] = line[i];
    position = Next(position);
  }
  HistoryRing.head = position;
  // A ring filled to the last byte drops its oldest entry too, so head and
  // tail meet only when the ring is empty.
  if (HistoryRing.nonEmpty && HistoryRing.head == HistoryRing.tail) DropOldestEntry();
  HistoryRing.nonEmpty = 1;
}

// A shorter entry fails at its NUL, so the comparison does not run on into the next one; an empty
// prefix matches at any position.
int HistoryPrefixCompare(std::size_t position, const char* prefix) {
  auto p = static_cast<std::uint16_t>(position % kHistoryRingSize);
  for (; *prefix != '\0'; ++prefix) {
    if (HistoryRing.bytes[p] != *prefix) return 1;
    p = Next(p);
  }
  return 0;
}

int RecallHistory(const char* prefix, char* out, std::size_t outSize, int direction) {
  // Completion comes first because it needs no history and its index may exceed the ring size.
  if (direction & RecallSymbol) return CompleteSymbolName(prefix, out, outSize);
  if (!HistoryRing.nonEmpty) return 0;
  if (HistoryRing.recallCursor < 0 || HistoryRing.recallCursor >= static_cast<std::int32_t>(kHistoryRingSize))
    HistoryRing.recallCursor = HistoryRing.head;
  return (direction & RecallOlder) ? RecallOlderEntry(prefix, out, outSize) : RecallNewerEntry(prefix, out, outSize);
}

int CompleteSymbolName(const char* pattern, char* out, std::size_t outSize) {
  const std::uint32_t count = KeyHooks.GlobalSymbolCount();
  if (HistoryRing.recallCursor < 0) HistoryRing.recallCursor = 0;
  while (static_cast<std::uint32_t>(HistoryRing.recallCursor) < count) {
    // The cursor moves on before the test, so the next call resumes after this symbol, matched or
    // not.
    const std::string name = KeyHooks.GlobalSymbolNameAtRank(static_cast<std::uint32_t>(HistoryRing.recallCursor++));
    const char* text = name.c_str();
    // The skipped underscore is missing from the result too: "_main" is matched and delivered as
    // "main".
    if (pattern[0] != '_' && text[0] == '_') ++text;
    if (KeyHooks.WildcardMatch(pattern, text)) {
      CopyTextCut(out, outSize, text);
      return 1;
    }
  }
  return 0;
}

bool RestoreHistoryRing(const HistoryRingRecord& ring) {
  if (ring.head >= kSize || ring.tail >= kSize || ring.nonEmpty > 1) return false;
  // EntryStartBefore takes the byte before the head for a NUL without looking at it.
  if (ring.nonEmpty && ring.bytes[Prev(ring.head)] != '\0') return false;
  HistoryRing = ring;
  HistoryRing.recallCursor = HistoryRing.head;
  if (HistoryRing.nonEmpty && HistoryRing.head == HistoryRing.tail) DropOldestEntry();
  return true;
}

}  // namespace melotax
