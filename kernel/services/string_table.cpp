/*
 * Finds strings by binary search, which relies on the entries being in ascending id order; the
 * one-argument form adds the current language.
 */
#include "kernel/services/string_table.h"

#include <algorithm>

#include "kernel/services/string_table_data.h"

namespace melotax {

std::uint8_t JapaneseText = 1;

std::string_view StringText(std::uint16_t id, bool japanese) {
  const auto entries = StringEntries();
  const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const StringEntry& e, std::uint16_t key) { return e.id < key; });
  // The search stops at the first id not below the one asked for, so a gap in the ids would
  // otherwise return the following string.
  if (it == entries.end() || it->id != id) return {};
  return (japanese || it->english.empty()) ? it->japanese : it->english;
}

std::string_view StringText(std::uint16_t id) { return StringText(id, JapaneseText != 0); }

}  // namespace melotax
