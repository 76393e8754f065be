/*
 * Turns configuration text into ConfigValues line by line. ParseConfigText cuts the text at ^Z,
 * splits it and passes each line to ReadLine, which finds the key and hands the rest to
 * ApplyEntry. Numbers go through the caller's reader, so their syntax is the caller's choice;
 * ReadConfigHexNumber is one such reader. A false result from any step travels back up and makes
 * the line malformed, which is counted and reported without ending the parse.
 */
#include "link/config_grammar.h"

#include <cctype>

namespace melotax {

namespace {

enum class ConfigKey { Map, InitPc, InitSp, BasePio, FlashMem };

struct KeyName {
  std::string_view name;
  ConfigKey key;
};

// Matched in this order as prefixes, whatever the case.
// clang-format off
constexpr KeyName kKeys[] = {
    {"MAP", ConfigKey::Map},         {"INIT_PC", ConfigKey::InitPc},     {"INIT_SP", ConfigKey::InitSp},
    {"BASE_PIO", ConfigKey::BasePio}, {"FLASH_MEM", ConfigKey::FlashMem},
};
// clang-format on

constexpr char kEndOfFile = 0x1A;

// The prefix must be in capitals, because the text alone is raised to upper case before the
// comparison.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Blanks, TABs and the full-width blank (the pair 0x81 0x40).
std::string_view SkipBlanks(std::string_view text) {
  for (;;) {
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
      text.remove_prefix(1);
    else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x81 &&
             static_cast<unsigned char>(text[1]) == 0x40)
      text.remove_prefix(2);
    else
      return text;
  }
}

// The value ends at a control character, a blank or ';'.
std::string ValueText(std::string_view text) {
  text = SkipBlanks(text);
  // A blank ends the value even behind a comma: "0, FF" is cut to "0,", so MAP finds an empty end
  // and refuses the line.
  size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ' && text[end] != ';') ++end;
  return std::string(text.substr(0, end));
}

bool ReadValue(const std::string& text, uint32_t& value, const ConfigNumberReader& readNumber) {
  // The empty test comes first because a reader is promised text that is never empty.
  return !text.empty() && readNumber(text, value);
}

bool ApplyEntry(ConfigKey key, const std::string& value, ConfigValues& values, const ConfigNumberReader& readNumber) {
  uint32_t number = 0;
  switch (key) {
    case ConfigKey::Map: {
      const size_t comma = value.find(',');
      uint32_t end = 0;
      // Add comes last, after both numbers are read, so a bad number leaves the map as it was.
      return comma != std::string::npos && ReadValue(value.substr(0, comma), number, readNumber) &&
             ReadValue(value.substr(comma + 1), end, readNumber) && values.map.Add(number, end);
    }
    case ConfigKey::InitPc:
    case ConfigKey::InitSp:
    case ConfigKey::BasePio: {
      // A bad number keeps the value of an earlier line; a good one replaces it, so the last valid
      // entry for a key wins.
      if (!ReadValue(value, number, readNumber)) return false;
      (key == ConfigKey::InitPc ? values.initPc : key == ConfigKey::InitSp ? values.initSp : values.basePio) = number;
      return true;
    }
    case ConfigKey::FlashMem:
      return false;
  }
  return false;
}

bool ReadLine(std::string_view line, ConfigValues& values, const ConfigNumberReader& readNumber) {
  // The limit counts the whole line, leading blanks and comments included: a comment of 128 bytes
  // is malformed.
  if (line.size() > kConfigLineLimit) return false;
  const std::string_view content = SkipBlanks(line);
  if (content.empty() || content[0] == ';') return true;
  // No separator is needed behind a key: "INIT_PC100" reads like "INIT_PC 100".
  for (const KeyName& key : kKeys)
    if (StartsWithNoCase(content, key.name))
      return ApplyEntry(key.key, ValueText(content.substr(key.name.size())), values, readNumber);
  return false;
}

}  // namespace

bool ReadConfigHexNumber(const std::string& text, uint32_t& value) {
  std::string_view digits = text;
  // A bare "0x" is too short to lose its prefix and then fails on the 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  // Eight digits fill 32 bits, so the shifts below cannot push a digit out.
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t result = 0;
  for (char ch : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    const int digit = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::toupper(ch) - 'A' + 10;
    result = result << 4 | static_cast<uint32_t>(digit);
  }
  value = result;
  return true;
}

int ParseConfigText(std::string_view text, ConfigValues& values, const ConfigNumberReader& readNumber,
                    const MalformedConfigLine& onMalformed) {
  values = ConfigValues{};
  const size_t endOfFile = text.find(kEndOfFile);
  if (endOfFile != std::string_view::npos) text = text.substr(0, endOfFile);
  int malformed = 0;
  for (unsigned lineNumber = 1; !text.empty(); ++lineNumber) {
    const size_t lineEnd = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd);
    // The text now begins with its line end. CR LF is taken as one; as two, it would add an empty
    // line each time and spoil the line numbers.
    if (text.starts_with("\r\n"))
      text.remove_prefix(2);
    else if (!text.empty())
      text.remove_prefix(1);
    if (!ReadLine(line, values, readNumber)) {
      ++malformed;
      onMalformed(lineNumber, line.substr(0, kConfigLineLimit));
    }
  }
  return malformed;
}

}  // namespace melotax
