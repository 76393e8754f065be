// The program's strings by id, in CP932, Japanese or English by the language flag.
// Generated from resources/strings.txt (the same table becomes the .rc STRINGTABLE).
#pragma once

#include <cstdint>
#include <string_view>

namespace melotax {

// 1 (default): Japanese texts; 0: English texts where a string has one.
extern std::uint8_t JapaneseText;

// The text of string id in the current language; empty for an unknown id.
std::string_view StringText(std::uint16_t id);
// The text in the given language (Japanese when the string has no English text).
std::string_view StringText(std::uint16_t id, bool japanese);

}  // namespace melotax
