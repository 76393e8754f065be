// The call-stack walker as the debugger uses it: one walker over the
// register image and target memory, and what the commands, the stop report,
// the evaluator and the back-trace window take from it. The line providers
// run on either side: they print nothing and never wait for the target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "debug/stack/call_stack.h"

namespace melotax {

inline constexpr int kBacktraceLineLimit = 159;
inline constexpr std::size_t kBacktraceLineWidth = 200;

// The walker (created on first use over the symbol database).
CallStack& Backtrace();

// Whether the walk can run: a toolchain was named (-X) and the target is stopped.
bool BacktraceAvailable();

// Prepares the back-trace lines, innermost first: up to 159, each with its
// source position, under the error trap; none while the target runs or
// without a toolchain. Returns the count.
int BuildBacktraceLines();
// Prepared line n (empty beyond the count).
std::string GetBacktraceLine(int n);

// K: the prepared lines on the console, the outermost call first.
void BacktraceCommand();

// The stop report's line: the function and its parameters when the PC is at
// a function's first instruction. False when none was printed.
bool PrintStopBacktraceLine();

// The address the caller of the function at the PC returns to (G @ and the
// go-to-return key); none without a toolchain or when no caller is found.
std::optional<std::uint32_t> CallerReturnAddress();
// ?n: argument word n of the function at the PC, none when n is not below
// its argument count.
std::optional<std::uint32_t> FrameArgumentWord(unsigned n);

// Bytes read from the target for the evaluator, with the argument registers
// of a frame at its entry laid over its argument area.
void CoverArgumentArea(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count);

// The frame of the function holding the address, for variable look-ups.
std::optional<ActiveFrame> FindActiveFrame(std::uint32_t codeAddress);

}  // namespace melotax
