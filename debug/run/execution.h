// The execution commands G, T and P, the pass counts of breakpoints, and the
// report after a stop.
#pragma once

#include <cstdint>

#include "kernel/codeview/code_view.h"

namespace melotax {

// StepMode (the code view's): source-level stepping (set when line
// information was loaded), or instruction level. P adds StepOver. The code
// view also keeps PcLine, the source line of the last stop, and RunStopParam,
// 0x1000 after the stop report of a run.
enum : int {
  StepInstructionLevel = 0,
  StepOver = 1,
  StepSourceLevel = 2,
};

// The address of the program's main function after a load: the first
// source-level step runs there first. 0 none; all ones once used.
inline constexpr std::uint32_t kMainScopeUsed = 0xFFFFFFFFu;
extern std::uint32_t MainScope;

inline constexpr std::uint16_t kRunStopReported = 0x1000;

// GoBody modes.
enum : int {
  GoFromCommand = 0,
  GoFromKey = 0x80,
  GoToReturnKey = 0x81,
};

// ReportStop flags.
enum : int {
  ReportNoRunParam = 1,
  ReportQuiet = 0x80,
};

void GoCommand();
void TraceCommand();
void StepCommand();
void GoBody(int mode);
void StepBody(std::uint32_t count, int mode, bool quiet);
// 1 when the step stopped (a breakpoint, a stop request, a refused break).
int StepInstruction(bool over);
int StepSourceLine(bool over);
int CheckStepStop();
void RunToAddress(std::uint32_t address);
void RunUntilBreak();
int RunOnce();
// 1 when the run goes on (a breakpoint there has passes left).
int CheckBreakPassCount();
void ReportStop(int flags);
void ShowStopMessage(bool quiet);
void ReportRunMemoryError(std::uint16_t code);

}  // namespace melotax
