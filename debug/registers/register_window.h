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

// The columns as the window shows them: words read through the memory
// layer (all ones while the target runs: a window never waits for it) and
// symbols from the database while the target is stopped.
RegisterColumnSources TargetColumnSources();

int CountRegisterLines();
// Line n of the window; empty for a section's title line. While the target
// runs the TLB is not read and its lines show dashes.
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

// The window's commands on its line n: the edit dialog of the line's
// register, TLB entry or FPU register, or a quick edit of a general
// register. 1 when the value changed, 0 for a title line, a refusal or a
// cancelled dialog.
enum class RegisterWindowAction { Edit = 0, Zero = 3, Increment = 4, Decrement = 5 };
int RegisterWindowCommand(RegisterWindowAction action, int line);

// Which lines changed: each time the window takes the registers again the
// values are compared with those it took before; the lines of registers
// that differ are marked until the values change again.
void NoteRegisterValues();
bool RegisterLineChanged(int line);

}  // namespace melotax
