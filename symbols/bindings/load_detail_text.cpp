/*
 * Builds the user's text for a failed load: a pattern from the string table, chosen by the detail
 * code, has its markers replaced by the result's arguments, each either another table string or
 * literal text.
 */
#include "symbols/bindings/load_detail_text.h"

#include <cstdint>

#include "kernel/services/string_table.h"

namespace melotax {

namespace {

std::string DetailString(LoadDetail detail, bool japanese) {
  return std::string(StringText(static_cast<std::uint16_t>(kLoadDetailStrings + std::uint16_t(detail)), japanese));
}

std::string ArgumentText(const LoadDetailArg& arg, bool japanese) {
  return arg.part != LoadDetail::None ? DetailString(arg.part, japanese) : arg.text;
}

}  // namespace

std::string LoadDetailText(const LoadResult& result, bool japanese) {
  if (result.detail == LoadDetail::None) return {};
  const std::string pattern = DetailString(result.detail, japanese);
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // '%' is never the second byte of a double-byte character.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(pattern[++i] - '1');
      // %1 takes args[0]. A number beyond the arguments puts in nothing, and a '%' without a digit
      // from 1 to 9 after it is copied.
      if (n < result.args.size()) text += ArgumentText(result.args[n], japanese);
      continue;
    }
    text += pattern[i];
  }
  return text;
}

}  // namespace melotax
