/*
 * Builds one flat record list and answers scope and variable queries from it. AddRecord links each
 * unit and block to the next of its kind, and AddRange gives them code ranges. Look-ups pick the
 * unit that holds an address, then the innermost of its blocks, and go outwards through
 * OuterScope. The block search leaves its outermost hit and address in members that OuterScope
 * reads, so another block search in between would change the walk.
 */
#include "symbols/database/scopes.h"

#include <cstring>

#include "symbols/database/parameter_slots.h"

namespace melotax {

namespace {
struct RangeEntry {
  uint32_t start, end, next;
};

RangeEntry ReadRange(const StringPool& pool, PoolHandle handle) {
  RangeEntry e{};
  std::string_view bytes = pool.Entry(handle);
  if (bytes.size() >= sizeof e) std::memcpy(&e, bytes.data(), sizeof e);
  return e;
}

// Overwrites the entry in place; the + 1 steps over its prefix, a single byte because the entry is
// shorter than 128 bytes.
void WriteRange(StringPool& pool, PoolHandle handle, const RangeEntry& e) {
  std::memcpy(pool.EntryPtr(handle) + 1, &e, sizeof e);
}

bool IsVariable(uint16_t kind) { return kind >= kStaticVariable && kind <= kFixedVariable; }
// Variables at fixed addresses: they need no frame to be found or read.
bool IsFixedVariable(uint16_t kind) { return kind == kStaticVariable || kind == kFixedVariable; }
}  // namespace

ScopeTable::ScopeTable(SymbolArena& arena, StringPool& pool, const TypeTable& types, const SymbolSettings& settings,
                       unsigned limit)
    : pool_(&pool), types_(&types), settings_(&settings), records_(arena, 2 * limit) {}

void ScopeTable::Clear() {
  records_.Clear();
  pieces_.clear();
  lastUnit_ = lastBlock_ = outermost_ = 0;
  lastRange_ = {};
}

// Pieces are keyed by record index, so those of dropped records must go too, or a record added
// later at the same index would inherit them.
void ScopeTable::Truncate(uint32_t count) {
  records_.Truncate(count);
  std::erase_if(pieces_, [count](const auto& entry) { return entry.first >= count; });
}

void ScopeTable::AttachLocationPieces(uint32_t index, std::vector<LocationPiece> pieces) {
  if (index < Count() && !pieces.empty()) pieces_[index] = std::move(pieces);
}

std::optional<LocationPiece> ScopeTable::LocationAt(uint32_t index, uint32_t pc) const {
  auto found = pieces_.find(index);
  if (found == pieces_.end()) return std::nullopt;
  for (const LocationPiece& piece : found->second)
    if (pc >= piece.low && pc < piece.high) return piece;
  return std::nullopt;
}

int ScopeTable::AddRecord(const ScopeRecord& record) {
  if (!records_.Append(record)) return 1;
  uint32_t number = records_.Count();
  if (record.kind == kUnitScope) {
    // Unit links are 1-based and block links 0-based: for a unit at index 9 the previous unit
    // stores 10, for a block at index 9 the previous block stores 9. Zero ends either chain.
    if (lastUnit_ && lastUnit_ < number) At(lastUnit_ - 1).link = number;
    lastUnit_ = number;
    lastBlock_ = 0;
  } else if (record.kind == kBlockScope) {
    if (lastBlock_) At(lastBlock_ - 1).link = number - 1;
    lastBlock_ = number;
  }
  return 0;
}

int ScopeTable::AddRange(uint32_t recordIndex, uint32_t low, uint32_t high) {
  if (low >= high || recordIndex >= Count()) return 0;
  ScopeRecord& r = At(recordIndex);
  if (r.value != kRangeList) {
    if (r.rangeLength == 0) {
      r.value = low;
      r.rangeLength = high - low;
      return 0;
    }
    // A range that touches the stored one widens it: 0x100-0x120 followed by 0x120-0x130 becomes
    // start 0x100, length 0x30.
    if (r.value + r.rangeLength == low) {
      r.rangeLength = high - r.value;
      return 0;
    }
    if (r.value == high) {
      r.rangeLength += high - low;
      r.value = low;
      return 0;
    }
    // A gap forces a list: the range held so far becomes its first entry, and only once that is
    // stored do the record's two fields change meaning.
    RangeEntry first{r.value, r.value + r.rangeLength, 0};
    PoolHandle handle = pool_->AddString(sizeof first, &first);
    if (!handle) return 3;
    r.value = kRangeList;
    r.rangeLength = handle;
  }
  // Only one entry is widened; neighbours that now touch stay separate, which look-ups tolerate
  // because they test each entry alone. Without a match, last ends on the tail.
  PoolHandle last = 0;
  for (PoolHandle h = r.rangeLength; h; h = ReadRange(*pool_, h).next) {
    RangeEntry e = ReadRange(*pool_, h);
    if (e.end == low || e.start == high) {
      if (e.end == low)
        e.end = high;
      else
        e.start = low;
      WriteRange(*pool_, h, e);
      return 0;
    }
    last = h;
    if (e.next == h) break;
  }
  RangeEntry added{low, high, 0};
  PoolHandle handle = pool_->AddString(sizeof added, &added);
  if (!handle) return 3;
  if (last) {
    RangeEntry e = ReadRange(*pool_, last);
    e.next = handle;
    WriteRange(*pool_, last, e);
  } else {
    r.rangeLength = handle;
  }
  return 0;
}

std::optional<ScopeRange> ScopeTable::RangeHolding(uint32_t address, uint32_t start, uint32_t length) const {
  if (start != kRangeList) {
    // Subtracting first avoids computing start + length, which could wrap near the top of the
    // address space.
    if (address >= start && address - start < length) return ScopeRange{start, length};
    return std::nullopt;
  }
  int guard = 0;
  for (PoolHandle h = length; h && guard < 100000; ++guard) {
    RangeEntry e = ReadRange(*pool_, h);
    if (address >= e.start && address < e.end) return ScopeRange{e.start, e.end - e.start};
    if (e.next == h) break;
    h = e.next;
  }
  return std::nullopt;
}

bool ScopeTable::AddressInRanges(uint32_t address, uint32_t start, uint32_t length) const {
  return RangeHolding(address, start, length).has_value();
}

// Turns either form of link into a 0-based index, with 0 for the end. A link that points backwards
// or past the table also counts as the end, which keeps chain walks finite.
uint32_t ScopeTable::NextInChain(uint32_t index, uint16_t kind) const {
  uint32_t link = records_.At(index).link;
  if (link == 0) return 0;
  uint32_t next = kind == kUnitScope ? link - 1 : link;
  return next > index && next < Count() ? next : 0;  // a chain only runs forward
}

// The search runs on after a hit, so the last holding record wins: for blocks this is the
// innermost one as long as a nested block follows its parent. The first block hit is kept as the
// outermost.
uint32_t ScopeTable::FindScopeRecord(uint32_t start, uint16_t kind, uint32_t address) {
  if (Count() == 0 || settings_->symbolAreaFull) return 0;
  if (kind == kBlockScope) outermost_ = 0;
  uint32_t result = 0;
  for (uint32_t i = start; i < Count();) {
    const ScopeRecord& r = records_.At(i);
    if (r.kind != kind) {
      if (kind == kBlockScope && r.kind != kUnitScope) {
        ++i;
        continue;
      }
      break;
    }
    if (AddressInRanges(address, r.value, r.rangeLength)) {
      result = i + 1;
      lastRange_ = {r.value, r.rangeLength};
      if (kind == kBlockScope && !outermost_) {
        outermost_ = i + 1;
        outermostAddress_ = address;
      }
    }
    uint32_t next = NextInChain(i, kind);
    if (!next) break;
    i = next;
  }
  return result;
}

uint32_t ScopeTable::InnermostScopeOf(uint32_t address) {
  if (!AddressInRanges(address, settings_->codeRangeStart, settings_->codeRangeLength)) return 0;
  uint32_t unit = FindScopeRecord(0, kUnitScope, address);
  if (!unit) return 0;
  uint32_t i = unit;  // the record after the unit record
  while (i < Count() && records_.At(i).kind == kStaticVariable) ++i;
  return FindScopeRecord(i, kBlockScope, address);
}

// Blocks have no back links, so the predecessor is found by scanning from the outermost block, and
// one that does not hold the searched address is passed over. With blocks 4, 9 and 12, where 9
// misses the address, 12 leads past 9 to 4, and 4 gives 0.
uint32_t ScopeTable::OuterScope(uint32_t block) {
  if (!outermost_ || block == outermost_) return 0;
  uint32_t target = block;
  for (int guard = 0; guard < 100000; ++guard) {
    uint32_t p = outermost_;
    while (p && records_.At(p - 1).link != target - 1) {
      uint32_t next = NextInChain(p - 1, kBlockScope);
      p = next ? next + 1 : 0;
    }
    if (!p) return 0;
    const ScopeRecord& r = records_.At(p - 1);
    if (AddressInRanges(outermostAddress_, r.value, r.rangeLength)) {
      lastRange_ = {r.value, r.rangeLength};
      return p;
    }
    if (p == outermost_) return 0;
    target = p;
  }
  return 0;
}

std::string ScopeTable::ResolveDefaultName(std::string name, TypeIndex type) const {
  if (name != "%%S") return name;
  std::string_view d = types_->Descriptor(type);
  // Byte 6 holds the default name's length and the name starts at byte 7, so a length of 3 needs a
  // descriptor of at least 10 bytes. Otherwise the placeholder itself is returned.
  if (d.size() >= 7 && uint8_t(d[0]) == desc::kTypeRef && uint8_t(d[5]) == desc::kDefaultName) {
    size_t n = uint8_t(d[6]);
    if (7 + n <= d.size()) return std::string(d.substr(7, n));
  }
  return name;
}

std::string ScopeTable::RecordName(uint32_t index) const {
  const ScopeRecord& r = records_.At(index);
  return ResolveDefaultName(UnpackName(*pool_, r.name), r.type);
}

LocalHit ScopeTable::FindLocalByName(std::string_view name, uint32_t codeAddress, FrameSource& frames) {
  LocalHit hit;
  if (Count() == 0 || settings_->symbolAreaFull) return hit;
  std::optional<ActiveFrame> frame = frames.FindActiveFrame(codeAddress);
  if (!frame) {
    hit.index = FindBlockStaticByName(name, codeAddress);
    return hit;
  }
  hit.frame = *frame;
  uint32_t block = InnermostScopeOf(frame->pc);
  bool slots = frame->parameterSlots;
  ParameterSlots parameters(*types_, *settings_, frame->frameBase);
  for (int guard = 0; block && guard < 1000; ++guard, block = OuterScope(block)) {
    // A 1-based block number is also the 0-based index of the record after it, and a block's link
    // is the index of the next block, so [block, end) covers this block's own records.
    uint32_t end = records_.At(block - 1).link ? records_.At(block - 1).link : Count();
    uint32_t examined = 0, match = 0;
    for (uint32_t i = block; i < end && i < Count(); ++i) {
      const ScopeRecord& r = records_.At(i);
      if (r.kind == kUnitScope || r.kind == kBlockEnd || r.kind == kBlockScope) break;
      if (!IsVariable(r.kind)) continue;
      if (slots && examined >= frame->argumentCount) break;
      ++examined;
      // Runs for every variable before the name test, because a place depends on the variables
      // ahead of it.
      if (slots) hit.parameter = parameters.Next(r);
      if (RecordName(i) != name) continue;
      if (slots) {
        hit.index = i;
        return hit;
      }
      // No early exit here: of equal names in one block the last declared wins, while an inner
      // block still comes before an outer one.
      match = i;
    }
    if (match) {
      hit.index = match;
      hit.parameter.reset();
      return hit;
    }
  }
  hit.parameter.reset();
  return hit;
}

// Without a frame (the function is not on the call chain, or no walker knows
// it) the blocks around the code address still show their statics: a static
// declared inside a function belongs to that function's block.
uint32_t ScopeTable::FindBlockStaticByName(std::string_view name, uint32_t codeAddress) {
  uint32_t block = InnermostScopeOf(codeAddress);
  for (int guard = 0; block && guard < 1000; ++guard, block = OuterScope(block)) {
    uint32_t end = records_.At(block - 1).link ? records_.At(block - 1).link : Count();
    uint32_t match = 0;
    for (uint32_t i = block; i < end && i < Count(); ++i) {
      const ScopeRecord& r = records_.At(i);
      if (r.kind == kUnitScope || r.kind == kBlockEnd || r.kind == kBlockScope) break;
      if (IsFixedVariable(r.kind) && RecordName(i) == name) match = i;
    }
    if (match) return match;
  }
  return 0;
}

// Scans the unit's own statics. Blocks are hopped along their chain, so a static declared inside a
// function is not matched.
uint32_t ScopeTable::FindStaticByName(std::string_view name, uint32_t codeAddress) {
  uint32_t unit = FindScopeRecord(0, kUnitScope, codeAddress);
  if (!unit) return 0;
  for (uint32_t i = unit; i < Count();) {
    const ScopeRecord& r = records_.At(i);
    if (r.kind == kUnitScope) break;
    if (r.kind == kBlockScope) {
      uint32_t next = NextInChain(i, kBlockScope);
      if (!next) break;
      i = next;
      continue;
    }
    if (r.kind == kStaticVariable && RecordName(i) == name) return i;
    ++i;
  }
  return 0;
}

uint32_t ScopeTable::FindStaticByAddress(uint32_t codeAddress, uint32_t dataAddress) {
  uint32_t unit = FindScopeRecord(0, kUnitScope, codeAddress);
  if (!unit) return 0;
  uint32_t best = 0, bestAddress = 0;
  for (uint32_t i = unit; i < Count();) {
    const ScopeRecord& r = records_.At(i);
    if (r.kind == kBlockScope) {
      uint32_t next = NextInChain(i, kBlockScope);
      if (!next) break;
      i = next;
      continue;
    }
    if (r.kind != kStaticVariable && r.kind != kBlockEnd) break;
    // Keeps the nearest static at or below the address: with statics at 0x100 and 0x140, 0x150
    // selects 0x140. An exact hit ends the scan.
    if (r.kind == kStaticVariable && r.value <= dataAddress && (!best || r.value >= bestAddress)) {
      best = i;
      bestAddress = r.value;
      if (r.value == dataAddress) break;
    }
    ++i;
  }
  return best;
}

// Returns a 1-based index, unlike the look-ups by name. An exact value wins at once, innermost
// block first; otherwise the closest variable below it in the enclosing blocks is returned, if
// less than 65535 away. Registers match only exactly.
uint32_t ScopeTable::FindOperandVariable(uint32_t codeAddress, uint32_t value, int mode, uint32_t* distance) {
  uint16_t wanted = mode == 128 ? kFrameVariable : mode == 129 ? kStaticVariable : kRegisterVariable;
  uint32_t best = 0, bestDistance = 65535;
  for (uint32_t block = InnermostScopeOf(codeAddress); block; block = OuterScope(block)) {
    uint32_t end = records_.At(block - 1).link ? records_.At(block - 1).link : Count();
    for (uint32_t i = block; i < end && i < Count(); ++i) {
      const ScopeRecord& r = records_.At(i);
      if (r.kind == kUnitScope || r.kind == kBlockEnd || r.kind == kBlockScope) break;
      if (r.kind != wanted) continue;
      if (r.value == value) {
        if (distance) *distance = 0;
        return i + 1;
      }
      // Frame offsets can be negative and compare as signed: -16 lies below -8, at distance 8.
      // Static addresses compare unsigned.
      bool below = mode == 128 ? int32_t(r.value) < int32_t(value) : r.value < value;
      if (wanted == kRegisterVariable || !below) continue;
      uint32_t d = value - r.value;
      if (d < bestDistance) {
        bestDistance = d;
        best = i + 1;
      }
    }
  }
  if (distance) *distance = bestDistance;
  return best;
}

}  // namespace melotax
