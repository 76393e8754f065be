// The string table's entries as the generator emits them (CP932 bytes).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace melotax {

struct StringEntry {
  std::uint16_t id;
  std::string_view japanese;
  std::string_view english;  // empty: use the Japanese text
};

// All entries in ascending id order.
std::span<const StringEntry> StringEntries();

}  // namespace melotax
