// Running macros: the frames with the arguments %0-%9 and the read position
// in the body, and the body loop that feeds lines to the statement loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace melotax {

inline constexpr int kMacroArguments = 10;
inline constexpr int kMacroDepthLimit = 16;  // this depth is refused

struct MacroFrame {
  std::array<std::string, kMacroArguments> args;
  std::array<bool, kMacroArguments> present{};
  const char* read = nullptr;  // next body line
  MacroFrame* previous = nullptr;

  // Arguments from StatementBuffer: argument 0 after its blanks, at most ten.
  void TakeStatementArguments();
};

extern MacroFrame* CurrentMacroFrame;
extern std::uint8_t MacroDepth;
extern std::uint8_t IfDepth;
extern std::uint8_t IfLevel;

// Calls a user macro with the current statement's arguments.
void CallMacro(const char* body);
// Runs body with frame current (the frame's read position set to body).
void RunBodyInFrame(MacroFrame& frame, const char* body);
// The loop over the current frame's lines.
void RunMacroBody();
// Copies the current frame's next line, with %0-%9 replaced, into
// StatementText; 0 at the end of the body.
int GetMacroLine();

// After an unwind: no frame, depth and IF state cleared.
void ResetMacroCalls();

}  // namespace melotax
