/*
 * Stores byte strings back to back in arena pages and hands out handles made of page number and
 * offset. New entries go to the last page; one that does not fit opens another and abandons the
 * rest. Short names skip the pool: PoolAddName tries PackedNameHandle first, and UnpackName tells
 * the two forms apart by the handle's top bits.
 */
#include "symbols/database/string_pool.h"

#include <algorithm>
#include <cstring>

namespace melotax {

namespace {
constexpr uint32_t kPieceBytes = 2048;
}

bool StringPool::OpenPage() {
  // Page numbers stay below 4096, at most 0x0FFF, so a pool handle's top four bits are clear;
  // IsPoolNameHandle relies on that.
  if (pages_.size() >= capacity_ || pages_.size() >= 4096) return false;
  std::byte* page = arena_->AllocPage();
  if (!page) return false;
  pages_.push_back(page);
  offset_ = 0;
  return true;
}

void StringPool::Clear() {
  pages_.clear();
  // An offset at the page end makes the next entry with any bytes open a page; zero would point
  // into a page that no longer exists.
  offset_ = kPageBytes;
}

bool StringPool::LoadPages(size_t firstPage, const uint8_t* data, size_t count, uint32_t fill) {
  // Handles hold page numbers, so the pages must land exactly at firstPage: a pool already past it
  // is refused and a shorter one is padded.
  if (pages_.size() > firstPage || fill > kPageBytes) return false;
  while (pages_.size() < firstPage)
    if (!OpenPage()) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!OpenPage()) return false;
    std::memcpy(Page(pages_.size() - 1), data + i * kPageBytes, kPageBytes);
  }
  if (count) offset_ = fill;
  return true;
}

PoolHandle StringPool::AddString(uint32_t length, const void* data) {
  uint32_t prefix = data ? PrefixBytes(length) : 0;
  if (data && length > kMaxEntryLength) return 0;
  // With 32 KB pages this bound is tighter than kMaxEntryLength: 32766 bytes plus a two-byte
  // prefix just fill a page.
  if (length + prefix > kPageBytes) return 0;  // an entry never spans pages
  if (offset_ + prefix + length > kPageBytes && !OpenPage()) return 0;
  uint8_t* p = Page(pages_.size() - 1) + offset_;
  PoolHandle handle = PoolHandle((pages_.size() - 1) << 16) | offset_;
  if (data) {
    if (prefix == 1) {
      p[0] = uint8_t(length);
    } else {
      // A length of 300 (0x12C) is written as 0x81, 0x2C.
      p[0] = uint8_t(0x80 | (length >> 8));
      p[1] = uint8_t(length);
    }
    std::memmove(p + prefix, data, length);
  } else {
    std::memset(p, 0, length);
  }
  offset_ += prefix + length;
  return handle;
}

PoolHandle StringPool::Extend(PoolHandle handle, uint32_t length, const void* data) {
  if (handle == 0) return AddString(length, data);
  if (!IsValid(handle)) return 0;
  uint8_t* entry = EntryPtr(handle);
  if (!(entry[0] & 0x80)) return 0;  // one-byte prefixes cannot grow
  uint32_t old = ((uint32_t(entry[0]) << 8) | entry[1]) & 0x7FFF;
  uint32_t grown = old + length;
  if (grown > kMaxEntryLength || grown + 2 > kPageBytes) return 0;
  uint32_t page = handle >> 16, offset = handle & 0xFFFF;
  bool atEnd = page == pages_.size() - 1 && offset + 2 + old == offset_;
  // Only the pool's last entry can grow in place. Any other moves to the start of a fresh page,
  // and the old copy stays readable at its former length under the old handle.
  if (!atEnd || offset + 2 + grown > kPageBytes) {
    const uint8_t* source = entry;
    if (!OpenPage()) return 0;
    uint8_t* dest = Page(pages_.size() - 1);
    std::memcpy(dest, source, 2 + old);
    entry = dest;
    handle = PoolHandle((pages_.size() - 1) << 16);
    offset_ = 2 + old;
  }
  std::memmove(entry + 2 + old, data, length);
  entry[0] = uint8_t(0x80 | (grown >> 8));
  entry[1] = uint8_t(grown);
  offset_ += length;
  return handle;
}

PoolHandle StringPool::StoreBlock(uint32_t length, const void* data) {
  if (length == 0) return 0;
  const uint8_t* source = static_cast<const uint8_t*>(data);
  uint8_t piece[kPieceBytes];
  // A block of 128 bytes or more starts with a piece of at least 128 bytes,
  // whose two-byte prefix lets the later pieces extend it.
  if (length < 128) return AddString(length, data);
  // A block of 5000 bytes goes in as pieces of 2048, 2048 and 904. If a later piece fails, 0 is
  // returned and the bytes already stored remain as dead space.
  uint32_t first = std::min(length, kPieceBytes);
  std::memcpy(piece, source, first);
  PoolHandle handle = AddString(first, piece);
  for (uint32_t done = first; handle && done < length;) {
    uint32_t n = std::min(length - done, kPieceBytes);
    std::memcpy(piece, source + done, n);  // the source may lie in the pool
    handle = Extend(handle, n, piece);
    done += n;
  }
  return handle;
}

bool StringPool::IsValid(PoolHandle handle) const {
  uint32_t page = handle >> 16, offset = handle & 0xFFFF;
  if (page >= pages_.size() || offset >= kPageBytes) return false;
  // The last page counts only up to its fill mark. An offset in the middle of an entry passes too.
  return page < pages_.size() - 1 || offset < offset_;
}

uint8_t* StringPool::EntryPtr(PoolHandle handle) { return Page(handle >> 16) + (handle & 0xFFFF); }
const uint8_t* StringPool::EntryPtr(PoolHandle handle) const { return Page(handle >> 16) + (handle & 0xFFFF); }

const uint8_t* StringPool::EntryData(const uint8_t* p, uint32_t& length) {
  if (p[0] & 0x80) {
    length = ((uint32_t(p[0]) << 8) | p[1]) & 0x7FFF;
    return p + 2;
  }
  length = p[0];
  return p + 1;
}

// A raw reservation has no prefix: read here, its first byte would be taken for a length, so it is
// reached through EntryPtr.
std::string_view StringPool::Entry(PoolHandle handle) const {
  if (handle == 0 || !IsValid(handle)) return {};
  uint32_t length = 0;
  const uint8_t* data = EntryData(EntryPtr(handle), length);
  return {reinterpret_cast<const char*>(data), length};
}

// A packed handle's top byte must have one of the bits 0xF0 set, and an
// underscore-form byte must keep its low seven bits, so a name is packed only
// when its first stored byte is 0x10-0x7F (or below 0x80 after '_').
NameHandle PackedNameHandle(std::string_view name) {
  bool underscore = !name.empty() && name[0] == '_';
  std::string_view body = underscore ? name.substr(1) : name;
  if (underscore ? body.size() > 4 : (body.empty() || body.size() > 4)) return 0;
  if (body.find('\0') != std::string_view::npos) return 0;
  uint8_t first = body.empty() ? 0 : uint8_t(body[0]);
  if (underscore ? first >= 0x80 : (first < 0x10 || first >= 0x80)) return 0;
  NameHandle handle = 0;
  // Bytes go in from the top: main becomes 0x6D61696E, and _ab becomes 0xE1620000, where 0x80 in
  // the top byte stands for the underscore.
  for (size_t i = 0; i < body.size(); ++i) handle |= NameHandle(uint8_t(body[i])) << (24 - 8 * i);
  if (underscore) handle |= 0x80000000u;
  return handle;
}

NameHandle PoolAddName(StringPool& pool, std::string_view name) {
  if (NameHandle packed = PackedNameHandle(name)) return packed;
  std::string stored(name);
  stored.push_back('\0');
  return pool.AddString(stored);
}

// Handle 0 counts as a pool handle and unpacks to an empty name.
bool IsPoolNameHandle(NameHandle handle) { return (handle >> 24 & 0xF0) == 0; }

std::string UnpackName(const StringPool& pool, NameHandle handle) {
  if (IsPoolNameHandle(handle)) {
    std::string_view entry = pool.Entry(handle);
    return std::string(entry.substr(0, entry.find('\0')));
  }
  std::string name;
  uint8_t top = uint8_t(handle >> 24);
  if (top & 0x80) {
    name.push_back('_');
    top &= 0x7F;
  }
  uint8_t bytes[4] = {top, uint8_t(handle >> 16), uint8_t(handle >> 8), uint8_t(handle)};
  for (uint8_t b : bytes) {
    if (b == 0) break;
    name.push_back(char(b));
  }
  return name;
}

}  // namespace melotax
