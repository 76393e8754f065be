/*
 * Turns a 32-bit MIPS instruction word into text. The word is first matched to a table row and its
 * bit fields pulled out as operand values. The row's layout string then drives the output
 * character by character: each 'R' or 'I' takes the next value, and other characters are copied as
 * they stand. Symbol lookups are optional and only add notes between the operands, so the plain
 * text does not depend on them. All output is appended to the caller's string.
 */
#include "isa/disassembler.h"

#include "isa/hex_text.h"

namespace melotax {
namespace {

// Lies above the last double-byte lead value 0xFC, so a scan that uses IsDoubleByteLead never
// takes it for the first half of a character.
constexpr char kAttributeReset = static_cast<char>(0xFE);
constexpr std::size_t kRegisterVariableWidth = 29;

// These are the lead byte ranges of Shift-JIS; 0xA0 to 0xDF count as single bytes.
bool IsDoubleByteLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Keeps at most the first 29 bytes of a long variable text, never half of a double-byte
// character, and closes any highlight it cut off.
void AppendRegisterVariable(std::string& out, const std::string& text) {
  out += ' ';
  if (text.size() <= kRegisterVariableWidth) {
    out += text;
  } else {
    std::size_t cut = 0;
    while (cut < kRegisterVariableWidth) {
      const std::size_t step = IsDoubleByteLead(static_cast<unsigned char>(text[cut])) ? 2 : 1;
      // A double-byte character starting at offset 28 would end at 30, past the limit of 29, so
      // the cut stays at 28.
      if (cut + step > kRegisterVariableWidth) break;
      cut += step;
    }
    out.append(text, 0, cut);
    out += kAttributeReset;
  }
  out += ' ';
}

// With mayBeNegative, 0xFFFFFFF8 is written as "-8". The negation is done unsigned, so 0x80000000
// does not overflow and comes out as "-80000000".
void AppendNumber(std::string& out, std::uint32_t value, bool mayBeNegative) {
  if (mayBeNegative && static_cast<std::int32_t>(value) < 0) {
    out += '-';
    value = 0u - value;
  }
  FormatHexShort(out, value);
}

// Layouts whose numbers get a note when a symbol starts exactly at them.
bool NotesExactSymbols(int layout) { return layout == 1 || layout == 5 || layout == 6 || layout == 9; }

constexpr unsigned kGlobalPointerRegister = 28;

}  // namespace

std::optional<DecodedInstruction> DecodeInstruction(std::uint32_t word, std::uint32_t address) {
  const int index = FindInstructionRow(word);
  if (index < 0) return std::nullopt;
  DecodedInstruction decoded;
  decoded.word = word;
  decoded.address = address;
  decoded.row = &InstructionTable()[static_cast<std::size_t>(index)];
  decoded.operands = ExtractOperands(*decoded.row, word, address);
  return decoded;
}

void FormatRegisterName(std::string& out, RegisterClass registerClass, unsigned number) {
  switch (registerClass) {
    case RegisterClass::General:
      out += 'r';
      break;
    case RegisterClass::FloatingPoint:
      out += 'f';
      break;
    case RegisterClass::Coprocessor:
      out += '$';
      break;
    case RegisterClass::Debug:
      out += "dr";
      break;
  }
  // Numbers below 10 get no leading zero: 7 gives "r7", 29 gives "r29".
  if (number >= 10) out += static_cast<char>('0' + number / 10 % 10);
  out += static_cast<char>('0' + number % 10);
}

bool FormatSymbolOffset(std::string& out, const DisasmSymbols& symbols, std::uint32_t value, std::uint32_t codeAddress,
                        bool exactOnly) {
  // Tie order: the scope record first, then the global symbol, then the module static.
  const std::optional<SymbolCandidate> candidates[] = {
      symbols.StaticScopeAtOrBelow(value, codeAddress),
      symbols.GlobalAtOrBelow(value),
      symbols.ModuleStaticAtOrBelow(value, codeAddress),
  };
  const SymbolCandidate* best = nullptr;
  for (const auto& candidate : candidates) {
    // A candidate above the value would make the unsigned distance wrap to a huge number, so it is
    // dropped before any subtraction.
    if (!candidate || candidate->address > value) continue;
    // The strict comparison lets the earlier candidate win a tie, so the array order is the
    // priority order.
    if (!best || value - candidate->address < value - best->address) best = &*candidate;
  }
  if (!best) return false;
  // For value 0x80010014 and a symbol at 0x80010010 the distance is 4 and the note reads " name+4
  // ".
  const std::uint32_t distance = value - best->address;
  if (exactOnly && distance != 0) return false;
  out += ' ';
  out += best->text;
  if (distance != 0) {
    out += '+';
    FormatHexShort(out, distance);
  }
  out += ' ';
  return true;
}

void DisassembleInstruction(std::string& out, std::uint32_t word, std::uint32_t address, const DisasmSymbols* symbols) {
  const auto decoded = DecodeInstruction(word, address);
  if (!decoded) {
    out += "????";
    return;
  }
  const InstructionRow& row = *decoded->row;
  out += row.mnemonic;
  const std::string_view layout = OperandLayoutText(row.layout);
  if (layout.empty()) return;
  out += '\t';

  int operand = 0;
  int registerOperand = 0;
  bool lastRegisterWasGp = false;
  std::uint32_t lastNumber = 0;
  for (const char item : layout) {
    // Reads as 0 when the layout asks for more operands than the kind supplies, which keeps the
    // index within the array.
    const std::uint32_t value = operand < decoded->operands.count ? decoded->operands.value[operand] : 0;
    switch (item) {
      case 'R': {
        // Registers have their own counter because the class bits are packed per register, not per
        // operand: in "R,I(R)" the second register is operand 2 but class slot 1.
        const RegisterClass cls = row.ClassOf(registerOperand++);
        ++operand;
        FormatRegisterName(out, cls, value);
        // Overwritten by each register, so at ')' it tells whether the base register just written
        // was gp.
        lastRegisterWasGp = cls == RegisterClass::General && value == kGlobalPointerRegister;
        if (symbols && cls == RegisterClass::General) {
          const std::string variable = symbols->RegisterVariableText(address, value);
          if (!variable.empty()) AppendRegisterVariable(out, variable);
        }
        break;
      }
      case 'I':
        ++operand;
        lastNumber = value;
        // Flags are zero only for rows without control flow and without the unsigned flag. A
        // branch target such as 0x80010000 is therefore written as an address, not as a negative
        // number.
        AppendNumber(out, value, row.flags == 0);
        if (symbols && NotesExactSymbols(row.layout)) FormatSymbolOffset(out, *symbols, value, address, true);
        break;
      case ')':
        out += ')';
        // A gp-relative operand names the datum it reaches.
        if (symbols && lastRegisterWasGp && layout.find("I(") != std::string_view::npos) {
          // A sign-extended offset relies on 32-bit wraparound: gp 0x80018000 plus 0xFFFFFFF0
          // gives 0x80017FF0.
          FormatSymbolOffset(out, *symbols, symbols->GlobalPointer() + lastNumber, address, false);
        }
        break;
      default:
        out += item;
        break;
    }
  }
}

std::string DisassembleToString(std::uint32_t word, std::uint32_t address, const DisasmSymbols* symbols) {
  std::string text;
  DisassembleInstruction(text, word, address, symbols);
  return text;
}

}  // namespace melotax
