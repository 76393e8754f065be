// The memory of the symbol and line database: 1 MB arenas carved into 32 KB
// pages and 4 KB line pages. Nothing is given back piece by piece; a reset
// returns everything at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace melotax {

// The arena limit from the -B start-up option (n x 64 / 64000, at least 4).
unsigned SymbolArenaLimitFromOption(uint32_t optionValue);

class SymbolArena {
 public:
  static constexpr size_t kArenaBytes = 1u << 20;
  static constexpr size_t kPageBytes = 32768;
  static constexpr size_t kLinePageBytes = 4096;
  static constexpr size_t kMaxArenas = 200;
  static constexpr size_t kFreePageSlots = 20;

  // limit: SymbolArenaLimit; limit + 1 arenas may be opened (below 200).
  explicit SymbolArena(unsigned limit = 4);

  unsigned Limit() const { return limit_; }
  size_t ArenaCount() const { return arenas_.size(); }

  std::byte* Alloc(size_t bytes);  // null when no arena is left
  std::byte* AllocPage();          // 32 KB, from the free stack first
  std::byte* AllocZeroedPage();
  std::byte* AllocLinePage();      // 4 KB
  void FreePage(std::byte* page);  // dropped when the stack is full

  void Reset();

 private:
  unsigned limit_;
  std::vector<std::unique_ptr<std::byte[]>> arenas_;
  size_t used_ = 0;
  std::vector<std::byte*> freePages_;
};

// A table kept in arena pages: a page list of fixed capacity over records of
// one trivially copyable type.
template <class Record, size_t PerPage>
class PagedTable {
 public:
  static_assert(PerPage * sizeof(Record) <= SymbolArena::kPageBytes);
  static constexpr size_t kPerPage = PerPage;

  PagedTable(SymbolArena& arena, size_t pageCapacity) : arena_(&arena), capacity_(pageCapacity) {}

  uint32_t Count() const { return count_; }
  size_t PageCount() const { return pages_.size(); }
  size_t PageCapacity() const { return capacity_; }

  Record& At(uint32_t index) { return Page(index / PerPage)[index % PerPage]; }
  const Record& At(uint32_t index) const { return Page(index / PerPage)[index % PerPage]; }

  // Appends a record; false when the page list is full or no page is left.
  bool Append(const Record& record) {
    if (count_ / PerPage >= pages_.size() && !Grow()) return false;
    At(count_++) = record;
    return true;
  }
  // Adds one zeroed page (used by tables that hand out slots themselves).
  bool Grow() {
    if (pages_.size() >= capacity_) return false;
    std::byte* page = arena_->AllocZeroedPage();
    if (!page) return false;
    pages_.push_back(page);
    return true;
  }
  void Truncate(uint32_t count) {
    if (count < count_) count_ = count;
  }
  void SetCount(uint32_t count) { count_ = count; }
  void Clear() {
    pages_.clear();
    count_ = 0;
  }

 private:
  Record* Page(size_t n) const { return reinterpret_cast<Record*>(pages_[n]); }

  SymbolArena* arena_;
  size_t capacity_;
  std::vector<std::byte*> pages_;
  uint32_t count_ = 0;
};

}  // namespace melotax
