// The abort point of the command loop and its nested copies, as a C++
// exception caught on the stack that armed the trap. A trap never reaches
// across the coroutine switch: each stack keeps its own armed traps.
#pragma once

#include <cstdint>
#include <functional>

namespace melotax {

// The exception of ThrowToErrorTrap. Only trap runners catch it.
struct ErrorTrapUnwind {};

// Arms the trap on the calling stack and runs body. Returns true when body
// finished, false when ThrowToErrorTrap unwound it. This is the RETMAIN
// point when the command loop calls it.
bool RunUnderErrorTrap(const std::function<void()>& body);

// SaveErrorTrap, SetErrorTrap, body, RestoreErrorTrap in one: the nested
// trap of core code that runs for the GUI. Same result as RunUnderErrorTrap.
bool RunUnderNestedErrorTrap(const std::function<void()>& body);

// Unwinds to the most recently armed trap of the calling stack.
[[noreturn]] void ThrowToErrorTrap();

// The GUI side's outermost guard around an event that calls core code: an
// unwind with no nested trap armed ends here, after the "ABORT(RETMAIN1)"
// box, instead of jumping stacks. Returns false when it caught one.
bool RunGuiEvent(const std::function<void()>& body);

// The saved copy of the trap (kept for callers that test it).
void SaveErrorTrap();
void RestoreErrorTrap();
std::uint32_t IsErrorTrapSaved();
// Outside the task: the "ABORT(RETMAIN1)" box when no trap is armed there.
void ReportLostErrorTrap();

// Number of traps armed on the calling stack.
int ArmedErrorTraps();

// Cleared when an unwind in the task leaves the code window.
extern std::uint16_t CodeWindowFocus;

}  // namespace melotax
