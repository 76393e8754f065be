// An in-memory target for the listing and assembler command tests.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "debug/code/assemble_command.h"
#include "debug/code/code_listing.h"
#include "tests/isa/test_support.h"

namespace melotax::test {

// Memory mapped from 0x80000000 to 0x8000FFFF; words absent from `memory` cannot be read.
class FakeTarget : public CodeSource, public CodeView, public ConsoleSink, public AssemblerTarget {
 public:
  std::map<std::uint32_t, std::uint32_t> memory;
  std::map<std::uint32_t, std::string> labels;
  std::map<std::uint32_t, std::string> sourceLines;
  // Filled by DefineSymbol; Symbols() returns null, so these names are not offered to the
  // disassembler.
  std::map<std::string, std::uint32_t> definedSymbols;
  std::deque<std::string> input;
  std::string output;
  std::set<std::uint32_t> stuckWords;  // writes there do not take
  int breakAfterChecks = -1;           // the break key is pressed at this check
  // Definitions still accepted; each successful call takes one, even for a name already defined.
  int symbolRoom = 100;
  bool disassemblyView = true;
  std::uint32_t topAddress = 0x80000100;
  std::vector<std::uint32_t> shown;  // addresses the code window was shown at
  int refreshes = 0;

  // CodeSource
  std::optional<std::uint32_t> FetchInstructionWord(std::uint32_t address) override {
    // find is used because operator[] would insert a zero word and make the address readable from
    // then on.
    const auto it = memory.find(address);
    return it == memory.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
  }
  bool IsMapped(std::uint32_t address) const override { return address >= 0x80000000 && address <= 0x8000FFFF; }
  std::string LabelText(std::uint32_t address, bool) const override {
    const auto it = labels.find(address);
    return it == labels.end() ? std::string{} : it->second;
  }
  std::optional<std::string> SourceLineAt(std::uint32_t address) override {
    const auto it = sourceLines.find(address);
    return it == sourceLines.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  const DisasmSymbols* Symbols() const override { return nullptr; }

  // CodeView
  bool InDisassemblyView() const override { return disassemblyView; }
  std::uint32_t TopAddress() const override { return topAddress; }
  // Moves the view state as well as recording the address, so later calls to TopAddress and
  // InDisassemblyView see the effect of the previous command.
  void ShowDisassemblyAt(std::uint32_t address) override {
    disassemblyView = true;
    topAddress = address;
    shown.push_back(address);
  }

  // ConsoleSink
  void Write(std::string_view text) override { output += text; }
  // Counts down once per call: 5 lets five checks pass and the sixth returns true. The counter
  // then rests at -1, which the first test rejects without a decrement, so the key is reported
  // once.
  bool BreakKey() override { return breakAfterChecks >= 0 && breakAfterChecks-- == 0; }

  // AssemblerTarget
  std::optional<std::string> FetchLine() override {
    if (input.empty()) return std::nullopt;
    std::string line = input.front();
    input.pop_front();
    output += line;  // the echo of a typed line
    return line;
  }
  bool WriteVerify32(std::uint32_t address, std::uint32_t word) override {
    // The result comes from reading back, so a stuck word fails unless it already holds the value.
    // That read creates an absent stuck word as zero.
    if (!stuckWords.count(address)) memory[address] = word;
    return memory[address] == word;
  }
  std::uint32_t Read32(std::uint32_t address) override { return FetchInstructionWord(address).value_or(0xFFFFFFFF); }
  ValueListResult WriteValueList(std::uint32_t address, std::string_view list) override {
    // Comma-separated hexadecimal words.
    std::vector<std::uint32_t> values;
    std::size_t start = 0;
    // The <= lets an empty list, or an empty item after a final comma, reach the evaluator. For
    // "1,2" start goes 0, 2, 4 and the loop ends past the size of 3.
    while (start <= list.size()) {
      const std::size_t comma = std::min(list.find(',', start), list.size());
      const auto value = EvaluateHex(list.substr(start, comma - start));
      if (!value) return {true, std::nullopt, address};
      values.push_back(*value);
      start = comma + 1;
    }
    // Writing begins after the whole list has parsed, so a bad item changes nothing in memory. A
    // failed verify keeps the words written before it and returns the address that failed; success
    // returns the address after the last word.
    for (const std::uint32_t value : values) {
      if (!WriteVerify32(address, value)) return {false, DebugMessage::VerifyError, address};
      address += 4;
    }
    return {false, std::nullopt, address};
  }
  bool DefineSymbol(std::string_view name, std::uint32_t value) override {
    if (symbolRoom-- <= 0) return false;
    definedSymbols[std::string(name)] = value;
    return true;
  }
  void RefreshCodeView() override { ++refreshes; }
};

}  // namespace melotax::test
