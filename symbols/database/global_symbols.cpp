/*
 * Stores each symbol once and reaches it two ways: by name through hash chains, and by address
 * through an index of record numbers. Records never move, so record numbers stay valid while the
 * index is reordered. Add leaves the index for SortIndex to put in order, whereas Insert places
 * its symbol at once if no sort is pending. Address look-ups rely on the sorted index and on the
 * low and high bounds kept beside it.
 */
#include "symbols/database/global_symbols.h"

#include "symbols/database/text_util.h"

namespace melotax {

// Shrinks the gap by 1.3. From 65536 on it divides first, so the product can't overflow 32 bits.
// Results of 9 and 10 become 11, so 13 gives 11, then 8; a gap of 1 stays 1.
uint32_t NextCombGap(uint32_t gap) {
  gap = gap < 65536 ? gap * 10000 / 13000 : (gap / 13) * 10;
  if (gap == 0) return 1;
  if (gap == 9 || gap == 10) return 11;
  return gap;
}

GlobalSymbolTable::GlobalSymbolTable(SymbolArena& arena, StringPool& pool, const SymbolSettings& settings,
                                     unsigned limit)
    : pool_(&pool),
      settings_(&settings),
      records_(arena, 2 * limit),
      buckets_(arena, 1),
      index_(arena, 2 * limit * 4 / 26 + 1) {}

void GlobalSymbolTable::Clear() {
  records_.Clear();
  buckets_.Clear();
  index_.Clear();
  state_ = SymbolIndexState::BoundsOnly;
  low_ = 0xFFFFFFFF;
  high_ = 0;
}

// Skips '_' and '@' and folds letter case, so "_main" and "MAIN" share a bucket. Find depends on
// this: it walks one chain and leaves the finer rules on underscores and case to Matches. Any
// character that Matches may ignore must be ignored here too.
uint32_t GlobalSymbolTable::NameHash(std::string_view name) {
  uint16_t h = 0;
  for (char ch : name) {
    uint8_t c = uint8_t(ch);
    if (c == 0) break;
    if (c == '_' || c == '@') continue;
    h = uint16_t(5 * h + 17 * (c & 0xDF));
  }
  return h & (kBuckets - 1);
}

int GlobalSymbolTable::Add(std::string_view name, uint32_t address, uint32_t type) {
  uint32_t number = records_.Count();  // 0-based number of the new record
  if (buckets_.PageCount() == 0 && !buckets_.Grow()) return 1;
  if (number / kIndexPerPage >= index_.PageCount()) {
    if (!index_.Grow()) return 1;
    uint32_t base = uint32_t(index_.PageCount() - 1) * kIndexPerPage;
    // A new page starts with each position naming the record of the same number. Sorting and
    // moving touch only positions in use, so the next record always finds its own number waiting
    // at the end.
    for (uint32_t p = 0; p < kIndexPerPage; ++p) index_.At(base + p) = base + p;
  }
  std::string stored(name);
  stored.push_back('\0');
  NameHandle handle = pool_->AddString(stored);
  if (!handle) return 1;
  if (!records_.Append(GlobalSymbol{address, 0, type, 204, handle, 0})) return 1;
  index_.SetCount(records_.Count());
  uint32_t& head = buckets_.At(NameHash(name));
  if (head == 0) {
    head = number + 1;
  } else {
    // New records go to the end of the chain, so of several symbols with one name Find returns the
    // oldest.
    uint32_t r = head;
    while (records_.At(r - 1).next) r = records_.At(r - 1).next;
    records_.At(r - 1).next = number + 1;
  }
  state_ = SymbolIndexState::NeedsSort;
  return 0;
}

// Takes one entry out and shifts those between by one place, keeping their order. Moving 3 to 1
// turns A B C D into A D B C.
void GlobalSymbolTable::MoveIndexEntry(uint32_t from, uint32_t to) {
  uint32_t entry = IndexAt(from);
  if (from < to) {
    for (uint32_t p = from; p < to; ++p) IndexAt(p) = IndexAt(p + 1);
  } else {
    for (uint32_t p = from; p > to; --p) IndexAt(p) = IndexAt(p - 1);
  }
  IndexAt(to) = entry;
}

int GlobalSymbolTable::Insert(std::string_view name, uint32_t address, uint32_t type) {
  // Add sets NeedsSort, so the earlier state has to be saved first to tell whether the index was
  // already in order.
  SymbolIndexState before = state_;
  if (Add(name, address, type)) return 1;
  uint32_t last = Count() - 1;
  if (before == SymbolIndexState::NeedsSort) return 0;  // the end-of-command sort places it
  uint32_t live = last;                                 // non-deleted entries, which lie in front of the deleted ones
  while (live > 0 && AddressAtRank(live - 1) == kDeleted) --live;
  uint32_t position;
  if (live == 0 || address < low_) {
    position = 0;
  } else if (address >= high_) {
    position = live;
  } else {
    // SearchRank is 1-based, so its result is also the 0-based place just behind the symbol found.
    // With 0x100, 0x200 and 0x300 present, 0x250 gives 2 and goes between the last two.
    position = SearchRank(address, live);  // after the last symbol at or below
  }
  MoveIndexEntry(last, position);
  if (live == 0 || address < low_) low_ = address;
  if (live == 0 || address > high_) high_ = address;
  state_ = SymbolIndexState::InOrder;
  return 0;
}

int GlobalSymbolTable::Delete(std::string_view name) {
  uint32_t number = Find(name, NameMatchMode::AsStored);
  if (!number) return 1;
  GlobalSymbol& symbol = Record(number);
  // The record stays in its hash chain, since later records hang from it; Find skips it when both
  // address and type are all ones.
  symbol.address = kDeleted;
  symbol.type = kDeleted;
  symbol.name = 0;
  uint32_t position = IndexPosition(number - 1);
  // The entry moves to the end, where its all-ones address belongs in the sort order. Insert
  // counts on live entries lying in front.
  MoveIndexEntry(position, Count() - 1);
  if (state_ != SymbolIndexState::NeedsSort) RefreshBounds();
  return 0;
}

std::string GlobalSymbolTable::Name(uint32_t number) const {
  std::string_view entry = pool_->Entry(Record(number).name);
  return std::string(entry.substr(0, entry.find('\0')));
}

bool GlobalSymbolTable::Matches(std::string_view s, std::string_view q, NameMatchMode mode, int flag) const {
  size_t si = 0, qi = 0;
  auto at = [](std::string_view t, size_t i) { return i < t.size() ? t[i] : '\0'; };
  if (mode == NameMatchMode::CName) {
    if (!settings_->underscoreRule) {
      if (at(s, 0) != '_') return false;
      si = 1;
    }
  } else if (flag == 0) {
    if (at(s, si) == '_') ++si;
  } else if (flag == 2) {
    // The query starts with '_' here. Paired underscores are stepped over together, and then one
    // extra in the stored name may be skipped: "_foo" finds "__foo" as well as "_foo".
    while (at(s, si) == '_') {
      if (at(q, qi) == '_') {
        ++si;
        ++qi;
        continue;
      }
      if (at(s, si + 1) == at(q, qi)) ++si;
      break;
    }
  }
  // Equal remaining lengths let the loop below index both strings by the query's length alone.
  if (s.size() - si != q.size() - qi) return false;
  for (; qi < q.size(); ++si, ++qi) {
    char a = s[si], b = q[qi];
    if (!settings_->caseSensitive) {
      a = ToUpperAscii(a);
      b = ToUpperAscii(b);
    }
    if (a != b) return false;
  }
  return true;
}

uint32_t GlobalSymbolTable::Find(std::string_view name, NameMatchMode mode) const {
  if (buckets_.PageCount() == 0) return 0;
  name = name.substr(0, name.find('\0'));
  // Flag 1 compares the names as they stand, 0 lets the stored name have one extra leading '_',
  // and 2 is for queries that bring their own underscore. CName without the underscore rule
  // ignores the flag and demands a stored '_'.
  int flag = 0;
  if (settings_->underscoreRule || mode == NameMatchMode::AsStored) {
    flag = 1;
  } else if (mode == NameMatchMode::Default && !name.empty() && name[0] == '_') {
    flag = 2;
  }
  for (uint32_t r = buckets_.At(NameHash(name)); r; r = records_.At(r - 1).next) {
    const GlobalSymbol& symbol = records_.At(r - 1);
    if (symbol.address == kDeleted && symbol.type == kDeleted) continue;
    std::string_view stored = pool_->Entry(symbol.name);
    stored = stored.substr(0, stored.find('\0'));
    if (Matches(stored, name, mode, flag)) return r;
  }
  return 0;
}

bool GlobalSymbolTable::LookupAddress(std::string_view name, uint32_t& address) const {
  uint32_t r = Find(name, NameMatchMode::Default);
  if (!r) return false;
  address = Record(r).address;
  return true;
}

bool GlobalSymbolTable::FindAddress(std::string_view name, uint32_t& address) const {
  if (settings_->underscoreRule && !name.empty() && name[0] == '_') name.remove_prefix(1);
  return LookupAddress(name, address);
}

// Reads the lowest address from the first rank, so the index must be in order. With no live
// symbol, low ends above high and no address is inside.
void GlobalSymbolTable::RefreshBounds() {
  uint32_t n = Count();
  low_ = 0xFFFFFFFF;
  high_ = 0;
  if (n == 0) return;
  low_ = AddressAtRank(0);
  for (uint32_t p = n; p-- > 0;) {
    if (AddressAtRank(p) != kDeleted) {
      high_ = AddressAtRank(p);
      return;
    }
  }
}

void GlobalSymbolTable::SortIndex() {
  uint32_t n = Count();
  if (state_ == SymbolIndexState::NeedsSort) {
    uint32_t gap = n;
    bool swapped = true;
    // The loop ends only after a pass at gap 1 without a swap, which proves the order. BoundsOnly
    // skips the sort and just refreshes the bounds.
    while (n > 1 && (swapped || gap > 1)) {
      gap = NextCombGap(gap);
      swapped = false;
      for (uint32_t i = 0; i + gap < n; ++i) {
        if (AddressAtRank(i + gap) < AddressAtRank(i)) {
          std::swap(IndexAt(i), IndexAt(i + gap));
          swapped = true;
        }
      }
    }
  }
  if (state_ != SymbolIndexState::InOrder) RefreshBounds();
  state_ = SymbolIndexState::InOrder;
}

uint32_t GlobalSymbolTable::FindIndexByAddress(uint32_t address) const {
  uint32_t n = Count();
  if (n == 0 || address < low_ || address > high_) return 0;
  return SearchRank(address, n);
}

// Halves the range while keeping the entry at lo at or below the address; callers make sure that
// holds for the first entry. Among equal addresses it returns the last.
uint32_t GlobalSymbolTable::SearchRank(uint32_t address, uint32_t n) const {
  uint32_t lo = 0, hi = n, span = n;
  while (span > 1) {
    uint32_t half = span / 2;
    if (AddressAtRank(lo + half) <= address) {
      lo += half;
    } else {
      hi -= half;
    }
    span = hi - lo;
  }
  return lo + 1;
}

int GlobalSymbolTable::CompareToBounds(uint32_t address) const {
  if (address < low_) return 1;
  if (address > high_) return 2;
  return 0;
}

uint32_t GlobalSymbolTable::IndexPosition(uint32_t record) const {
  // An unknown record also gives 0, the same as the first position.
  for (uint32_t p = 0; p < Count(); ++p)
    if (IndexAt(p) == record) return p;
  return 0;
}

}  // namespace melotax
