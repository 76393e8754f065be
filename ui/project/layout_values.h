#pragma once
// The value parser of the project file's layout lines: single numbers and
// bracketed lists of at most nine, separated by commas.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace melotax::ui {

inline constexpr int kLayoutListMax = 9;
using LayoutValueList = std::array<std::int32_t, kLayoutListMax>;

enum : int {
  kLayoutNoDigit = -1,   // a number without a digit (or an unterminated list)
  kLayoutListFull = -2,  // a list of ten values or more
};

// Digits of the radix (letters of either case above 10) as a 32-bit value
// that wraps; none when no digit was taken. The cursor moves past them.
std::optional<std::uint32_t> ParseLayoutNumber(std::string_view& cursor, int radix);

// After one optional comma: one signed decimal number, or "[" signed numbers
// with optional commas "]". Answers the count stored in values, or
// kLayoutNoDigit / kLayoutListFull. The cursor moves past what was read.
int ParseLayoutValues(LayoutValueList& values, std::string_view& cursor);

}  // namespace melotax::ui
