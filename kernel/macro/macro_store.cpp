/*
 * Keeps macro names and bodies in one fixed text area, found through an index sorted by name.
 * DefineMacro takes an index slot, appends the name and lets CollectBlockBody append the body
 * straight after it, which is the layout MacroEntryAt relies on. Both can leave through
 * MacroError, so the earlier state is held in pending until the body is complete, and
 * UndoPendingDefinition puts it back. KillMacro closes the gap its entry leaves, so pointers into
 * the text may be stale after it.
 */
#include "kernel/macro/macro_store.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/macro/arguments.h"
#include "kernel/macro/block_statements.h"
#include "kernel/macro/builtin_definitions.h"
#include "kernel/macro/macro_error.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/task/startup_options.h"

namespace melotax {

std::uint16_t MacroCount = 0;

namespace {

enum : MessageId {
  MsgBuiltinName = 6,
  MsgMacroStoreFull = 9,
  MsgDefinitionNotClosed = 10,
};

// The text area keeps this much free after every body line it takes.
constexpr std::size_t kTextReserve = 80;
constexpr char kLineEnd = '\r';

// Holds an offset, not a pointer, so KillMacro can correct it by subtraction when text moves down.
struct IndexSlot {
  std::uint32_t offset = 0;  // of the entry's name in the text area
  bool builtin = false;
};

struct Store {
  std::vector<IndexSlot> index;  // MacroCount used
  int capacity = 0;
  std::unique_ptr<char[]> text;
  std::size_t textSize = 0;
  std::size_t textFree = 0;
};
Store store;

struct PendingDefinitionState {
  bool active = false;
  int slot = 0;
  bool inserted = false;
  IndexSlot previous;
  std::uint16_t count = 0;
  std::size_t textFree = 0;
};
PendingDefinitionState pending;

const char* NameAt(const IndexSlot& slot) { return store.text.get() + slot.offset; }

bool IsNameEnd(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte <= 0x20 || byte >= 0x80;
}

std::size_t TextLeft() { return store.textSize - store.textFree; }

// Does not check the room; the caller must have made sure of it.
void Append(const char* bytes, std::size_t n) {
  std::memcpy(store.text.get() + store.textFree, bytes, n);
  store.textFree += n;
}

}  // namespace

void InitMacroStore() {
  const std::size_t size = static_cast<std::size_t>(MacroStoreUnits) * 16;
  // For example, 1024 units give 16384 bytes: 16384 / 64 + 100 = 356 index slots, and 16384 - 356
  // * 4 = 14960 bytes of text.
  store.capacity = static_cast<int>(size / 64 + 100);
  store.textSize = size - static_cast<std::size_t>(store.capacity) * 4;
  store.index.assign(static_cast<std::size_t>(store.capacity), IndexSlot{});
  store.text = std::make_unique<char[]>(store.textSize);
  ResetMacroStore();
}

void ResetMacroStore() {
  std::fill(store.index.begin(), store.index.end(), IndexSlot{});
  if (store.text) std::memset(store.text.get(), 0, store.textSize);
  store.textFree = 0;
  MacroCount = 0;
  pending = {};
  StatementEcho = 1;
  EchoOn = 0;
  StartBuiltinLoading();
}

int MacroIndexCapacity() { return store.capacity; }
std::size_t MacroTextCapacity() { return store.textSize; }

MacroEntryView MacroEntryAt(int index) {
  const IndexSlot& slot = store.index[static_cast<std::size_t>(index)];
  const char* name = NameAt(slot);
  return {name, name + std::strlen(name) + 1, slot.builtin};
}

int FindLongestMacro(const char* text, std::size_t& nameLength) {
  for (int i = 0; i < MacroCount; ++i) {
    const int n = MatchName(NameAt(store.index[static_cast<std::size_t>(i)]), text);
    if (n > 0) {
      nameLength = static_cast<std::size_t>(n);
      return i;
    }
  }
  return -1;
}

int FindMacroExact(const char* name) {
  for (int i = 0; i < MacroCount; ++i)
    if (std::strcmp(NameAt(store.index[static_cast<std::size_t>(i)]), name) == 0) return i;
  return -1;
}

void DefineMacro(const char* statement) {
  const char* p = statement + 1;  // past '{'
  while (*p != '\0' && IsNameEnd(*p)) ++p;
  char name[kStatementTextSize];
  std::size_t length = 0;
  while (*p != '\0' && !IsNameEnd(*p))
    name[length++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
  name[length] = '\0';
  if (length == 0) {
    ErrorFlag = ErrFailed;
    return;
  }

  // The slot: the entry of this name, or the first that sorts below it.
  int slot = 0;
  bool redefinition = false;
  for (; slot < MacroCount; ++slot) {
    const int order = std::strcmp(NameAt(store.index[static_cast<std::size_t>(slot)]), name);
    if (order == 0) redefinition = true;
    // With C and A stored, B passes C and stops at A, which is slot 1; an equal name stops at its
    // own slot.
    if (order <= 0) break;
  }
  if (redefinition && store.index[static_cast<std::size_t>(slot)].builtin) MacroError(MsgBuiltinName);

  // Check the limits before anything is stored, so a refused definition
  // leaves the store as it was.
  if ((!redefinition && MacroCount + 1 >= store.capacity - 1) || TextLeft() < length + 1 + kTextReserve)
    MacroError(MsgMacroStoreFull);

  // Set before the first change, so an unwind finds what it needs. A redefinition leaves the old
  // text in place, so putting the previous slot back is enough to restore it.
  pending = {true, slot, !redefinition, store.index[static_cast<std::size_t>(slot)], MacroCount, store.textFree};
  const IndexSlot entry{static_cast<std::uint32_t>(store.textFree), BuiltinLoadingActive()};
  Append(name, length + 1);
  if (!redefinition) {
    // Moves from the end down so that no slot is overwritten before it is copied.
    for (int i = MacroCount; i > slot; --i)
      store.index[static_cast<std::size_t>(i)] = store.index[static_cast<std::size_t>(i - 1)];
    ++MacroCount;
  }
  store.index[static_cast<std::size_t>(slot)] = entry;

  const char* body = CollectBlockBody();
  // Only a one-byte code body makes a built-in; the text macro Q is a user
  // text macro like any other.
  const auto first = static_cast<unsigned char>(body[0]);
  // A built-in must be loaded as one and hold a single byte from 0x80 up: A2 0D 00 qualifies,
  // while a longer or text body makes a user macro.
  store.index[static_cast<std::size_t>(slot)].builtin =
      entry.builtin && first >= CodeByte(kFirstDefinitionCode) && body[1] == kLineEnd && body[2] == '\0';
  pending.active = false;
}

const char* CollectBlockBody() {
  const std::size_t start = store.textFree;
  int depth = 1;
  for (;;) {
    if (!FetchBlockLine()) MacroError(MsgDefinitionNotClosed);
    TokenizeStatement();
    const char* first = StatementBuffer.argv[0];
    if (first != nullptr) {
      // The closing line of an inner block is stored and only the outermost is not: an opener, a
      // line, } and } take the depth through 2, 2, 1 and 0, and three lines are kept.
      if (IsBlockOpener(first)) ++depth;
      if (first[0] == '}') --depth;
    }
    if (depth == 0) break;
    const std::size_t length = std::strlen(StatementText);
    // The 2 stands for the CR and the final NUL, which is appended later without a test of its
    // own.
    if (TextLeft() < length + 2 + kTextReserve) MacroError(MsgMacroStoreFull);
    Append(StatementText, length);
    Append(&kLineEnd, 1);
    // The line is only stored here, so an error flagged by tokenizing it must not carry over.
    ErrorFlag = 0;
  }
  const char end = '\0';
  Append(&end, 1);
  return store.text.get() + start;
}

bool KillMacro(const char* name) {
  const int index = FindMacroExact(name);
  if (index < 0 || store.index[static_cast<std::size_t>(index)].builtin) return false;
  const std::uint32_t start = store.index[static_cast<std::size_t>(index)].offset;
  for (int i = index; i + 1 < MacroCount; ++i)
    store.index[static_cast<std::size_t>(i)] = store.index[static_cast<std::size_t>(i + 1)];
  store.index[static_cast<std::size_t>(--MacroCount)] = IndexSlot{};

  // The entry's text runs to the NUL that ends its body.
  const char* text = store.text.get();
  const std::size_t nameEnd = start + std::strlen(text + start) + 1;
  const std::size_t end = nameEnd + std::strlen(text + nameEnd) + 1;
  const std::size_t size = end - start;
  // The two ranges can overlap, which memcpy does not allow.
  std::memmove(store.text.get() + start, store.text.get() + end, store.textFree - end);
  std::memset(store.text.get() + store.textFree - size, 0, size);
  store.textFree -= size;
  for (int i = 0; i < MacroCount; ++i) {
    IndexSlot& slot = store.index[static_cast<std::size_t>(i)];
    // The index is in name order, not text order, so each slot is checked: with entries at 0, 10
    // and 30, killing the one at 10 (20 bytes) moves 30 to 10 and leaves 0.
    if (slot.offset > start) slot.offset -= static_cast<std::uint32_t>(size);
  }
  return true;
}

std::size_t MacroTextMark() { return store.textFree; }

void ReleaseMacroText(std::size_t mark) {
  // A mark taken before a reset can lie past the free position and must not extend the area.
  if (mark > store.textFree) return;
  std::memset(store.text.get() + mark, 0, store.textFree - mark);
  store.textFree = mark;
}

bool PendingDefinition() { return pending.active; }

void UndoPendingDefinition() {
  if (!pending.active) return;
  if (pending.inserted) {
    for (int i = pending.slot; i + 1 < MacroCount; ++i)
      store.index[static_cast<std::size_t>(i)] = store.index[static_cast<std::size_t>(i + 1)];
    store.index[static_cast<std::size_t>(MacroCount - 1)] = IndexSlot{};
  } else {
    store.index[static_cast<std::size_t>(pending.slot)] = pending.previous;
  }
  // Removing an inserted slot still needed the count with the new entry in it, so the old count
  // comes back only now.
  MacroCount = pending.count;
  ReleaseMacroText(pending.textFree);
  pending = {};
}

}  // namespace melotax
