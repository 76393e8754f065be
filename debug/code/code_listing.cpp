/*
 * Turns target words into text lines and carries out the U and UX commands. UCommand either parses
 * a range and lists it on the console, or hands its argument to SetCodeViewAt, which moves the
 * code window. Instruction text comes from one helper, so listings and DisasmToText show an
 * unreadable word alike. Errors return as messages for the caller; an empty result means success.
 */
#include "debug/code/code_listing.h"

#include "isa/asm_text.h"
#include "isa/disassembler.h"
#include "isa/hex_text.h"

namespace melotax {
namespace {

constexpr std::uint32_t kUnreadableWord = 0xFFFFFFFF;

void AppendInstructionText(std::string& out, std::uint32_t address, std::optional<std::uint32_t> word,
                           CodeSource& source) {
  if (word) {
    DisassembleInstruction(out, *word, address, source.Symbols());
  } else {
    out += "???";
  }
}

}  // namespace

void DisasmToText(std::string& out, std::uint32_t address, CodeSource& source) {
  AppendInstructionText(out, address, source.FetchInstructionWord(address), source);
}

std::string FormatDisasmLine(std::uint32_t address, CodeSource& source) {
  const std::optional<std::uint32_t> word = source.FetchInstructionWord(address);
  std::string line;
  line.reserve(64);
  FormatHexFixed(line, address, 8);
  line += ' ';
  FormatHexFixed(line, word.value_or(kUnreadableWord), 8);
  // 8 + 1 + 8 + 4 = 21 characters so far, which must agree with kDisasmTextColumn.
  line += "    ";
  AppendInstructionText(line, address, word, source);
  return line;
}

bool PrintLabelLine(std::uint32_t address, bool allowOffset, CodeSource& source, ConsoleSink& console) {
  console.Write("\n");
  const std::string label = source.LabelText(address, allowOffset);
  if (label.empty()) return false;
  console.Write(label);
  console.Write(":");
  return true;
}

std::optional<ListRange> ParseListRange(std::string_view args, const CodeCommandContext& context) {
  args = TrimBlanks(args);
  const std::size_t comma = args.find(',');
  // Without a comma the count is npos, so substr takes the whole text.
  const std::string_view startText = TrimBlanks(args.substr(0, comma));
  ListRange range;
  if (startText.empty()) {
    range.start = context.view.TopAddress();
  } else if (startText == ".") {
    range.start = context.pc;
  } else {
    const auto start = context.evaluate(startText);
    if (!start) return std::nullopt;
    range.start = *start;
  }
  if (comma != std::string_view::npos) {
    const auto end = context.evaluate(TrimBlanks(args.substr(comma + 1)));
    // An end equal to the start is valid and lists one instruction.
    if (!end || *end < range.start) return std::nullopt;
    range.end = *end;
  }
  return range;
}

std::optional<DebugMessage> ListCode(const ListRange& range, int rowBudget, CodeSource& source, ConsoleSink& console) {
  std::uint64_t address = range.start;  // wide, so that a listing up to the top of memory ends
  int rows = 0;
  auto finished = [&] {
    // A given end overrides the row budget. With end 100C the listing stops once address reaches
    // 1010; the break key can stop it earlier.
    if (range.end ? address > *range.end : rows >= rowBudget) return true;
    return console.BreakKey();
  };
  while (address <= 0xFFFFFFFFu) {
    const auto at = static_cast<std::uint32_t>(address);
    if (!source.IsMapped(at)) {
      console.Write("\n");
      return DebugMessage::MapError;
    }
    // The line feed inside PrintLabelLine also ends the previous disassembly line, which is
    // written without one. A label needs a second line feed and counts as a row.
    if (PrintLabelLine(at, false, source, console)) {
      console.Write("\n");
      ++rows;
    }
    if (finished()) break;
    if (const auto line = source.SourceLineAt(at)) {
      console.Write(*line);
      console.Write("\n");
      ++rows;
    }
    if (finished()) break;
    console.Write(FormatDisasmLine(at, source));
    ++rows;
    // After FFFFFFFC this becomes 100000000 and the loop ends; a 32-bit address would wrap to 0
    // and go on.
    address += 4;
    if (finished()) break;
  }
  return std::nullopt;
}

std::optional<DebugMessage> SetCodeViewAt(std::string_view args, CodeCommandContext& context) {
  args = TrimBlanks(args);
  std::uint32_t address = context.pc;
  if (args.empty()) {
    // In source view the address stays at the PC.
    if (context.view.InDisassemblyView()) address = context.view.TopAddress();
  } else if (args != ".") {
    const auto value = context.evaluate(args);
    if (!value) return DebugMessage::AddressError;
    address = *value;
  }
  if (!context.source.IsMapped(address)) {
    context.console.Write("\n");
    return DebugMessage::MapError;
  }
  context.view.ShowDisassemblyAt(address);
  return std::nullopt;
}

std::optional<DebugMessage> UCommand(std::string_view args, CodeCommandContext& context) {
  // The test looks at args before trimming, so after a leading blank an X belongs to the address.
  if (!args.empty() && (args.front() == 'X' || args.front() == 'x')) {
    const auto range = ParseListRange(args.substr(1), context);
    if (!range) return DebugMessage::AddressError;
    // A 25-row console gives a budget of 24 rows.
    return ListCode(*range, context.consoleRows - 1, context.source, context.console);
  }
  return SetCodeViewAt(args, context);
}

}  // namespace melotax
