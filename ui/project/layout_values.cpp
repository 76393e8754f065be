/*
 * Reads numbers and bracketed lists from the front of a text, moving the caller's cursor past what
 * it took. ParseLayoutValues handles commas and brackets, SignedNumber the sign, and
 * ParseLayoutNumber the digits.
 */
#include "ui/project/layout_values.h"

namespace melotax::ui {

namespace {

// A character that is no digit answers 99, above any radix up to 36, and so ends the number.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool Take(std::string_view& cursor, char c) {
  if (cursor.empty() || cursor.front() != c) return false;
  cursor.remove_prefix(1);
  return true;
}

std::optional<std::int32_t> SignedNumber(std::string_view& cursor) {
  bool negative = Take(cursor, '-');
  std::optional<std::uint32_t> magnitude = ParseLayoutNumber(cursor, 10);
  if (!magnitude) return std::nullopt;
  // Negated as unsigned, so -2147483648 comes out without signed overflow.
  return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

}  // namespace

std::optional<std::uint32_t> ParseLayoutNumber(std::string_view& cursor, int radix) {
  std::uint32_t value = 0;
  std::size_t taken = 0;
  while (taken < cursor.size() && DigitValue(cursor[taken]) < radix)
    value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(DigitValue(cursor[taken++]));
  cursor.remove_prefix(taken);
  if (taken == 0) return std::nullopt;
  return value;
}

int ParseLayoutValues(LayoutValueList& values, std::string_view& cursor) {
  Take(cursor, ',');
  if (!Take(cursor, '[')) {
    std::optional<std::int32_t> value = SignedNumber(cursor);
    if (!value) return kLayoutNoDigit;
    values[0] = *value;
    return 1;
  }
  int count = 0;
  // At the text's end SignedNumber finds no digit, which ends an unclosed list. The bracket is
  // tried before the count, so nine values still fit and [] answers 0.
  while (!Take(cursor, ']')) {
    if (count == kLayoutListMax) return kLayoutListFull;
    std::optional<std::int32_t> value = SignedNumber(cursor);
    if (!value) return kLayoutNoDigit;
    values[static_cast<std::size_t>(count++)] = *value;
    Take(cursor, ',');
  }
  return count;
}

}  // namespace melotax::ui
