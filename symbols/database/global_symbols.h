// Global symbols: records in arena pages, a name hash of 8192 buckets and an
// address index that is sorted at the end of every command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "symbols/database/string_pool.h"
#include "symbols/database/symbol_settings.h"

namespace melotax {

struct GlobalSymbol {
  uint32_t address;      // all ones: deleted
  uint32_t sampleCount;  // profiler hits; bit 31: reported
  uint32_t type;         // type index, 0 unknown
  uint32_t savedWord;    // 204 at creation; the word under a call-trace break
  NameHandle name;       // always a pool entry with its terminator
  uint32_t next;         // 1-based next record in the bucket, 0 ends
};

enum class SymbolIndexState : uint16_t { InOrder = 0, NeedsSort = 1, BoundsOnly = 256 };

enum class NameMatchMode { Default = 0, CName = 1, AsStored = 2 };

class GlobalSymbolTable {
 public:
  static constexpr uint32_t kBuckets = 8192;
  static constexpr uint32_t kIndexPerPage = 8192;
  static constexpr uint32_t kDeleted = 0xFFFFFFFF;

  GlobalSymbolTable(SymbolArena& arena, StringPool& pool, const SymbolSettings& settings, unsigned limit);

  // Builders: 0 success, 1 full.
  int Add(std::string_view name, uint32_t address, uint32_t type);
  int Insert(std::string_view name, uint32_t address, uint32_t type);
  int Delete(std::string_view name);
  void Clear();

  // 1-based record number or 0.
  uint32_t Find(std::string_view name, NameMatchMode mode) const;
  bool LookupAddress(std::string_view name, uint32_t& address) const;
  // As LookupAddress after dropping one leading '_' under the underscore rule.
  bool FindAddress(std::string_view name, uint32_t& address) const;

  // Sorts the index or refreshes the bounds as the state asks.
  void SortIndex();
  SymbolIndexState State() const { return state_; }
  void RequestBoundsRefresh() { state_ = SymbolIndexState::BoundsOnly; }

  uint32_t Count() const { return records_.Count(); }
  uint32_t LowAddress() const { return low_; }
  uint32_t HighAddress() const { return high_; }

  // 1-based position of the last symbol at or below the address, 0 outside the bounds.
  uint32_t FindIndexByAddress(uint32_t address) const;
  int CompareToBounds(uint32_t address) const;                                  // 1 below, 2 above, 0 inside
  uint32_t IndexPosition(uint32_t record) const;                                // 0-based record -> position
  uint32_t RecordAtRank(uint32_t position) const { return IndexAt(position); }  // 0-based
  GlobalSymbol& Record(uint32_t number) { return records_.At(number - 1); }     // 1-based
  const GlobalSymbol& Record(uint32_t number) const { return records_.At(number - 1); }
  std::string Name(uint32_t number) const;

  static uint32_t NameHash(std::string_view name);

 private:
  uint32_t& IndexAt(uint32_t position) { return index_.At(position); }
  uint32_t IndexAt(uint32_t position) const { return index_.At(position); }
  uint32_t AddressAtRank(uint32_t position) const { return records_.At(IndexAt(position)).address; }
  uint32_t SearchRank(uint32_t address, uint32_t n) const;
  bool Matches(std::string_view stored, std::string_view query, NameMatchMode mode, int flag) const;
  void RefreshBounds();
  void MoveIndexEntry(uint32_t from, uint32_t to);

  StringPool* pool_;
  const SymbolSettings* settings_;
  PagedTable<GlobalSymbol, 1260> records_;
  PagedTable<uint32_t, kBuckets> buckets_;
  PagedTable<uint32_t, kIndexPerPage> index_;
  SymbolIndexState state_ = SymbolIndexState::BoundsOnly;
  uint32_t low_ = 0xFFFFFFFF, high_ = 0;
};

// The comb sort's gap rule, shared by the symbol index and the line tables.
uint32_t NextCombGap(uint32_t gap);

}  // namespace melotax
