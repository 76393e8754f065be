// Length-prefixed byte strings in 32 KB arena pages, and the packing of
// symbol names into 32-bit name handles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/database/symbol_arena.h"

namespace melotax {

using PoolHandle = uint32_t;  // (page << 16) | offset; 0 = none
using NameHandle = uint32_t;  // a packed short name or a pool handle

class StringPool {
 public:
  static constexpr uint32_t kMaxEntryLength = 32767;
  static constexpr uint32_t kPageBytes = SymbolArena::kPageBytes;

  StringPool(SymbolArena& arena, size_t pageCapacity) : arena_(&arena), capacity_(pageCapacity) {}

  // Stores bytes with their prefix; null data reserves raw zeroed bytes
  // without a prefix. 0 when the pool is full or the entry cannot fit a page.
  PoolHandle AddString(uint32_t length, const void* data);
  PoolHandle AddString(std::string_view text) { return AddString(uint32_t(text.size()), text.data()); }
  // Appends to an entry with a two-byte prefix, moving it to a fresh page
  // when it cannot grow in place. Callers keep the returned handle.
  PoolHandle Extend(PoolHandle handle, uint32_t length, const void* data);
  // Stores a block of any length as one entry, in pieces of at most 2048 bytes.
  PoolHandle StoreBlock(uint32_t length, const void* data);

  // Pointer to the entry's prefix (or to the raw bytes of a reservation).
  uint8_t* EntryPtr(PoolHandle handle);
  const uint8_t* EntryPtr(PoolHandle handle) const;
  // The entry's bytes; empty for handle 0 or a handle outside the pool.
  std::string_view Entry(PoolHandle handle) const;
  bool IsValid(PoolHandle handle) const;

  size_t PageCount() const { return pages_.size(); }
  uint32_t FreeOffset() const { return offset_; }
  void Clear();
  // Takes prepared pages (a base-table file's) as pages firstPage onwards;
  // the last one is filled to fill bytes. False when they do not fit.
  bool LoadPages(size_t firstPage, const uint8_t* data, size_t count, uint32_t fill);

  // Reads an entry's prefix at p; returns the first data byte.
  static const uint8_t* EntryData(const uint8_t* p, uint32_t& length);
  static uint32_t PrefixBytes(uint32_t length) { return length < 128 ? 1 : 2; }

 private:
  bool OpenPage();
  uint8_t* Page(size_t n) const { return reinterpret_cast<uint8_t*>(pages_[n]); }

  SymbolArena* arena_;
  size_t capacity_;
  std::vector<std::byte*> pages_;
  uint32_t offset_ = kPageBytes;
};

// Name handles: names of 1 to 4 bytes, or '_' and up to 4 more, live inside
// the handle; any other name is pooled with its terminator.
NameHandle PackedNameHandle(std::string_view name);  // 0 when the name must be pooled
NameHandle PoolAddName(StringPool& pool, std::string_view name);
bool IsPoolNameHandle(NameHandle handle);
std::string UnpackName(const StringPool& pool, NameHandle handle);

}  // namespace melotax
