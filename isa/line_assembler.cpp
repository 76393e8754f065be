#include "isa/line_assembler.h"

#include "isa/asm_text.h"
#include "isa/instruction_table.h"
#include "isa/operand_fields.h"
#include "isa/register_alias.h"

namespace melotax {
namespace {

constexpr std::size_t kMaxLayoutChars = 9;

// Register number of one or two decimal digits (0-31) at the start of `text` that ends the
// token; returns the length used, 0 when there is none.
std::size_t ParseRegisterNumber(std::string_view text, unsigned& number) {
  std::size_t n = 0;
  unsigned value = 0;
  while (n < text.size() && n < 2 && text[n] >= '0' && text[n] <= '9') value = value * 10 + (text[n++] - '0');
  if (n == 0 || value > 31 || (n < text.size() && IsSymbolChar(text[n]))) return 0;
  number = value;
  return n;
}

// A register token at the start of `text`: an ABI name (optionally after '$'), or r, f, dr,
// $f or $ with a number. Returns the token length, 0 when there is none.
std::size_t MatchRegister(std::string_view text, unsigned& number) {
  const std::size_t dollar = (!text.empty() && text[0] == '$') ? 1 : 0;
  const unsigned alias = LookupRegisterAlias(text.substr(dollar));
  if (alias != kNoRegisterAlias) {
    number = alias;
    return dollar + 2;
  }
  static constexpr std::string_view kPrefixes[] = {"r", "f", "dr", "$f", "$"};
  for (const std::string_view prefix : kPrefixes) {
    if (!StartsWithNoCase(text, prefix)) continue;
    if (const std::size_t digits = ParseRegisterNumber(text.substr(prefix.size()), number)) {
      return prefix.size() + digits;
    }
  }
  return 0;
}

// Length of an expression token: up to ',', ']', the end, or a '(' after a symbol
// character (so "8(r29)" and "8 (r29)" are the number 8 and then "(r29)").
std::size_t ExpressionLength(std::string_view text) {
  std::size_t n = 0;
  for (; n < text.size(); ++n) {
    const char c = text[n];
    if (c == ',' || c == ']') break;
    if (c == '(') {
      std::size_t before = n;
      while (before > 0 && IsBlank(text[before - 1])) --before;
      if (before > 0 && IsSymbolChar(text[before - 1])) break;
    }
  }
  return n;
}

}  // namespace

std::optional<ParsedOperands> TokenizeOperands(std::string_view text, const OperandEvaluator& evaluate) {
  ParsedOperands parsed;
  auto add = [&](char item, std::optional<std::uint32_t> value) {
    if (parsed.layoutText.size() >= kMaxLayoutChars) return false;
    parsed.layoutText += item;
    if (value) {
      if (parsed.count >= 4) return false;
      parsed.value[parsed.count++] = *value;
    }
    return true;
  };
  while (true) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    if (text.empty()) break;
    unsigned number = 0;
    const char c = text.front();
    if (const std::size_t length = MatchRegister(text, number)) {
      if (!add('R', number)) return std::nullopt;
      text.remove_prefix(length);
    } else if (c == ',' || c == '(' || c == ')' || c == '[' || c == ']') {
      // "r2,(r3)" means offset 0 from r3.
      const char previous = parsed.layoutText.empty() ? '\0' : parsed.layoutText.back();
      if (c == '(' && !parsed.layoutText.empty() && previous != 'R' && previous != 'I') {
        if (!add('I', 0u)) return std::nullopt;
      }
      if (!add(c, std::nullopt)) return std::nullopt;
      text.remove_prefix(1);
    } else {
      const std::size_t length = ExpressionLength(text);
      const auto value = evaluate(TrimBlanks(text.substr(0, length)));
      if (!value || !add('I', *value)) return std::nullopt;
      text.remove_prefix(length);
    }
  }
  return parsed;
}

std::optional<std::uint32_t> AssembleLine(std::string_view text, std::uint32_t address,
                                          const OperandEvaluator& evaluate) {
  text = TrimBlanks(text);
  std::size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > 0x20) ++end;
  const std::string_view mnemonic = text.substr(0, end);
  if (mnemonic.empty()) return std::nullopt;

  ParsedOperands operands;
  const std::string_view operandText = TrimBlanks(text.substr(end));
  if (!operandText.empty()) {
    auto parsed = TokenizeOperands(operandText, evaluate);
    if (!parsed) return std::nullopt;
    operands = std::move(*parsed);
  }

  for (const InstructionRow& row : InstructionTable()) {
    if (!EqualsNoCase(mnemonic, row.mnemonic) || OperandLayoutText(row.layout) != operands.layoutText) continue;
    OperandValues values;
    values.count = operands.count;
    for (int i = 0; i < operands.count; ++i) values.value[i] = operands.value[i];
    return EncodeOperands(row, values, address);
  }
  return std::nullopt;
}

}  // namespace melotax
