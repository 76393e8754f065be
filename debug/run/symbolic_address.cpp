/*
 * Turns addresses into symbol, line or hexadecimal text, and masked values into digits with X for
 * ignored bits. Address text tries an exact symbol first, then a source line, then, outside the
 * column form, a symbol plus offset, and last the bare number. Stored names pass through
 * DisplaySymbolName before they are shown.
 */
#include "debug/run/symbolic_address.h"

#include <cstdio>
#include <optional>

#include "debug/run/run_symbols.h"

namespace melotax {

namespace {

constexpr std::size_t kColumnWidth = 15;
constexpr char kHighlightOn = static_cast<char>(0xFF);
constexpr char kHighlightOff = static_cast<char>(0xFE);

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
  return text;
}

std::string FileLine(const SourcePosition& position) { return position.file + ":" + std::to_string(position.line); }

std::string ColumnText(std::uint32_t address) {
  std::string text = DisplaySymbolName(ExactSymbolAt(address));
  if (text.empty()) {
    if (const auto line = LineStartingAt(address)) text = FileLine(*line);
  }
  // Pads short text and cuts long text, so the column is 15 characters wide even when nothing was
  // found.
  text.resize(kColumnWidth, ' ');
  return text;
}

// Returns the text and whether it is the bare hexadecimal form.
std::pair<std::string, bool> NamedText(std::uint32_t address) {
  RunSymbols* symbols = CurrentRunSymbols();
  const std::optional<NearbySymbol> below = symbols ? symbols->SymbolAtOrBelow(address) : std::nullopt;
  if (below && below->address == address) return {DisplaySymbolName(below->name), false};
  if (const auto line = LineStartingAt(address)) {
    if (below) {
      if (const auto symbolLine = LineStartingAt(below->address)) {
        return {"." + DisplaySymbolName(below->name) + "+" + std::to_string(line->line - symbolLine->line), false};
      }
    }
    return {"." + FileLine(*line), false};
  }
  // No line starts here, so the offset is in bytes: 0x1010 above a symbol at 0x1000 gives
  // "name+0x10".
  if (below) return {DisplaySymbolName(below->name) + "+0x" + Hex(address - below->address), false};
  return {"0x" + Hex(address), true};
}

}  // namespace

std::string DisplaySymbolName(const std::string& stored) {
  std::string name;
  std::size_t i = 0;
  if (i < stored.size() && stored[i] == kHighlightOn) ++i;
  const RunSymbols* symbols = CurrentRunSymbols();
  const bool keepUnderscore = symbols == nullptr || symbols->KeepsLeadingUnderscore();
  // Tested after the leading highlight byte is skipped, which would otherwise hide the underscore;
  // only one is dropped.
  if (!keepUnderscore && i < stored.size() && stored[i] == '_') ++i;
  for (; i < stored.size(); ++i) {
    if (stored[i] != kHighlightOff && stored[i] != kHighlightOn) name.push_back(stored[i]);
  }
  return name;
}

std::string FormatSymbolicAddress(std::uint32_t address, SymbolicMode mode) {
  if (mode == SymbolicMode::Column) return ColumnText(address);
  auto [text, bare] = NamedText(address);
  // A bare number already is the address, so it is not repeated in parentheses.
  if (mode == SymbolicMode::WithAddress && !bare) text += " (" + Hex(address) + ")";
  return text;
}

std::string FormatMaskedWord(std::uint32_t value, std::uint32_t mask) {
  char text[40];
  if (mask == 0xFFFFFFFFu) {
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
  }
  // Hexadecimal digits work only if no nibble is partly masked; one mixed nibble switches the
  // whole word to binary.
  bool wholeNibbles = true;
  for (int shift = 0; shift < 32; shift += 4) {
    const std::uint32_t nibble = (mask >> shift) & 0xF;
    if (nibble != 0 && nibble != 0xF) wholeNibbles = false;
  }
  std::string out;
  if (wholeNibbles) {
    // Value 0x12345678 with mask 0xFFFF0000 gives "01234XXXX".
    out = "0";
    for (int shift = 28; shift >= 0; shift -= 4) {
      if (((mask >> shift) & 0xF) == 0) {
        out.push_back('X');
      } else {
        std::snprintf(text, sizeof text, "%1X", static_cast<unsigned>((value >> shift) & 0xF));
        out += text;
      }
    }
    return out;
  }
  // One character per bit, highest first: value 5 with mask 0xFFFFFFFE ends in "10X".
  out = "@";
  for (int bit = 31; bit >= 0; --bit) {
    if (((mask >> bit) & 1) == 0)
      out.push_back('X');
    else
      out.push_back(((value >> bit) & 1) ? '1' : '0');
  }
  return out;
}

}  // namespace melotax
