/*
 * Runs an interactive assembler loop: prompt with an address, fetch a line, act on it, move on. A
 * line is tried in turn as a symbol definition, an address change, a DD value list and an
 * instruction, so an earlier form wins over a later one. Mistakes in a definition, a value list or
 * an instruction print "?" and prompt again at the same address, while address, write and symbol
 * area errors end the command. The caller's asmAddress follows the prompts, so it holds the last
 * prompted address on return.
 */
#include "debug/code/assemble_command.h"

#include "isa/asm_text.h"
#include "isa/hex_text.h"
#include "isa/register_alias.h"

namespace melotax {
namespace {

bool StartsName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Length of the symbol name at the start of the text, 0 when there is none.
std::size_t NameLength(std::string_view text) {
  if (text.empty() || !StartsName(text[0])) return 0;
  std::size_t n = 1;
  while (n < text.size() && IsSymbolChar(text[n])) ++n;
  return n;
}

// The keyword ends the text or is followed by a blank.
bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  // The size test comes first, so the index after the keyword is read only when a character is
  // there. "ORG" and "ORG 100" match, "ORGAN" does not.
  return StartsWithNoCase(text, keyword) && (text.size() == keyword.size() || IsBlank(text[keyword.size()]));
}

// Hexadecimal as every command prints it: eight upper-case digits.
std::string Hex8(std::uint32_t value) {
  std::string text;
  FormatHexFixed(text, value, 8);
  return text;
}

// A start or ORG address must be word aligned and mapped.
std::optional<DebugMessage> CheckAddress(std::uint32_t address, const AssemblerTarget& target, ConsoleSink& console) {
  if (address % 4 != 0) return DebugMessage::AddressError;
  if (!target.IsMapped(address)) {
    console.Write("\n");
    return DebugMessage::MapError;
  }
  return std::nullopt;
}

}  // namespace

std::string_view StripAsmComment(std::string_view line) {
  static constexpr std::string_view kStarts[] = {"--", "#", ";", "*", "//"};
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A marker in the middle of a word is kept: "a#b" stays whole, "a #b" is cut to "a ".
    if (i > 0 && !IsBlank(line[i - 1])) continue;
    for (const std::string_view start : kStarts) {
      if (line.substr(i, start.size()) == start) return line.substr(0, i);
    }
  }
  return line;
}

std::optional<DebugMessage> AssembleCommand(std::string_view args, std::uint32_t& asmAddress, AssemblerTarget& target,
                                            ConsoleSink& console, const OperandEvaluator& evaluate) {
  // Work on a copy, so a bad argument leaves the caller's address as it was.
  std::uint32_t address = asmAddress;
  args = TrimBlanks(args);
  if (!args.empty()) {
    const auto value = evaluate(args);
    if (!value) return DebugMessage::AddressError;
    address = *value;
  }
  if (auto error = CheckAddress(address, target, console)) return error;
  target.RefreshCodeView();

  while (true) {
    asmAddress = address;
    console.Write("\n");
    console.Write(Hex8(address));
    console.Write(" \t\t\t");
    const std::optional<std::string> input = target.FetchLine();
    if (!input) break;
    const std::string_view raw = TrimBlanks(*input);
    // This test must come before comments are stripped: an empty line ends the command, but a line
    // holding just a comment prompts again.
    if (raw.empty() || raw == ".") break;
    const std::string_view line = TrimBlanks(StripAsmComment(raw));
    if (line.empty()) continue;

    // "name:" defines a label here; "name = value" a symbol with that value.
    if (const std::size_t nameLength = NameLength(line)) {
      const std::string_view name = line.substr(0, nameLength);
      const std::string_view rest = TrimBlanks(line.substr(nameLength));
      // Stays empty when the name is not followed by a lone ":" or by "=", as with a mnemonic; the
      // line then goes on to the tests below.
      std::optional<std::uint32_t> value;
      if (rest == ":") {
        value = address;
      } else if (!rest.empty() && rest.front() == '=') {
        value = evaluate(TrimBlanks(rest.substr(1)));
        if (!value) {
          console.Write("?");
          continue;
        }
      }
      if (value) {
        if (!target.DefineSymbol(name, *value)) return DebugMessage::SymbolAreaFull;
        continue;
      }
    }

    // "ORG address" or "/address" moves on to a new address.
    std::optional<std::string_view> origin;
    // A line starting with "//" cannot get here, since it was stripped as a comment.
    if (line.front() == '/') origin = line.substr(1);
    if (StartsWithKeyword(line, "ORG")) origin = line.substr(3);
    if (origin) {
      const auto value = evaluate(TrimBlanks(*origin));
      // Unlike a bad symbol value, a bad origin ends the command.
      if (!value) return DebugMessage::AddressError;
      if (auto error = CheckAddress(*value, target, console)) return error;
      address = *value;
      continue;
    }

    std::uint32_t next = address + 4;
    if (line.size() > 2 && StartsWithKeyword(line, "DD")) {
      const AssemblerTarget::ValueListResult written = target.WriteValueList(address, TrimBlanks(line.substr(2)));
      // Nothing was written in this case, so address stays put and the same prompt returns.
      if (written.badList) {
        console.Write("?");
        continue;
      }
      if (written.failure) {
        if (written.failure == DebugMessage::MapError) console.Write("\n");
        return written.failure;
      }
      next = written.next;
    } else {
      const auto word = AssembleLine(line, address, evaluate);
      if (!word) {
        console.Write("?");
        continue;
      }
      if (!target.WriteVerify32(address, *word)) return DebugMessage::VerifyError;
    }
    // Rewrite the prompt line with what memory holds now.
    console.Write("\r");
    console.Write(Hex8(address));
    console.Write(" ");
    console.Write(Hex8(target.Read32(address)));
    // Advance after a successful write: 4 bytes for an instruction, or to the end of a DD list.
    address = next;
  }
  // Reached when input ends, or on an empty line or "."; the error returns skip this redraw.
  target.RefreshCodeView();
  return std::nullopt;
}

}  // namespace melotax
