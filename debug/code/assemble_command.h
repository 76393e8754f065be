// The A command: assembles lines one by one into target memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debug/code/code_source.h"
#include "isa/line_assembler.h"

namespace melotax {

// Where the A command's lines come from and go to.
class AssemblerTarget {
 public:
  virtual ~AssemblerTarget() = default;
  // The next input line (typed, or from a macro or statement file); empty when input ends.
  virtual std::optional<std::string> FetchLine() = 0;
  // Whether the address lies inside the memory map (always true while no command runs).
  virtual bool IsMapped(std::uint32_t address) const = 0;
  // Writes the word and reads it back; false when the read-back differs.
  virtual bool WriteVerify32(std::uint32_t address, std::uint32_t word) = 0;
  // The word memory holds now (all ones when it cannot be read).
  virtual std::uint32_t Read32(std::uint32_t address) = 0;
  // Writes a DD value list as 32-bit words from the address with read-back.
  struct ValueListResult {
    bool badList = false;                 // nothing written: the line is asked for again
    std::optional<DebugMessage> failure;  // a write that did not take: the command ends
    std::uint32_t next = 0;               // the address after the last value written
  };
  virtual ValueListResult WriteValueList(std::uint32_t address, std::string_view list) = 0;
  // Defines a user symbol; false when the symbol area is full.
  virtual bool DefineSymbol(std::string_view name, std::uint32_t value) = 0;
  // Redraws the code window (the caller decides whether macros and statement files want it).
  virtual void RefreshCodeView() = 0;
};

// A [address]: `args` is the text after "A"; `asmAddress` is where the command starts
// without an argument and is left at the last prompted address. Returns the message that
// ends the command with an error (the symbol area being full unwinds a macro in the caller).
std::optional<DebugMessage> AssembleCommand(std::string_view args, std::uint32_t& asmAddress, AssemblerTarget& target,
                                            ConsoleSink& console, const OperandEvaluator& evaluate);

// The line without its comment: "--", "#", ";", "*" or "//" at the start or after a blank
// start a comment that runs to the end of the line.
std::string_view StripAsmComment(std::string_view line);

}  // namespace melotax
