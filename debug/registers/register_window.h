// The register window's lines: the general registers, then by option the
// CP0, TLB and FPU sections, each after an empty title line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace melotax {

// What the optional columns need from outside: the word at an address and
// the symbol at an address (empty when none, or while the target runs).
struct RegisterColumnSources {
  std::function<std::uint32_t(std::uint32_t address)> wordAt;
  std::function<std::string(std::uint32_t address)> symbolAt = [](std::uint32_t) { return std::string(); };
};

int CountRegisterLines();
// Line n of the window; empty for a section's title line.
std::string GetRegisterLine(int line, const RegisterColumnSources& sources);

// First line of the CP0, TLB and FPU sections; -1 when hidden.
struct RegisterSections {
  int cp0 = -1;
  int tlb = -1;
  int fpu = -1;
};
RegisterSections RegisterSectionStarts();

// The window's quick edits of a general register: set to 0, add 1, subtract 1;
// then written and read back. False when the link refused or the row is read-only.
enum class RegisterStep { Zero, Increment, Decrement };
bool StepRegister(int row, RegisterStep step);

}  // namespace melotax
