// One core operation run for a dialog or window on the GUI's own stack, with
// a yes/no answer at once: the operation parses its text with the command
// task's parser and state, nothing escapes it, and a failure leaves its
// message on the status bar.
#pragma once

#include <cstdint>
#include <functional>

namespace melotax {

// What RunCoreCall does with its text. Kinds 1, 6, 12 and 14 do nothing.
enum class CoreCallKind : std::uint16_t {
  SetBreakPoint = 0,          // BP with the text as its arguments
  LoadProgram = 2,            // L with the text, progress in the dialog
  CancelWatch = 3,            // Y with the text
  ReadAddressAndCount = 4,    // w0 an address in radix 16; after ',' w1 a count in radix 10
  EditMemoryWindow = 5,       // the value list written at w0 (radix w1, unit w2); w3 the advance
  ShowPc = 7,                 // the code window at the PC
  JumpCodeView = 8,           // a line number in source view, an address in disassembly
  RestoreBreakPoints = 9,     // BL, its errors dropped
  SaveBreakPoints = 10,       // BS
  RefreshPanes = 11,          // the code and command panes drawn again
  ToggleTraceRecording = 13,  // TS while the trace records, else TG
  ReadArgument = 15,          // one argument read and dropped
  RtmCommand = 16,            // RTM
};

// The unit of a memory-window edit (CoreCallKind::EditMemoryWindow, w2): an
// index into "BWDSLTA" (byte, half-word, word, single, double, 80-bit, ASCII).
inline constexpr char kMemoryWindowUnitLetters[] = "BWDSLTA";

// 1 while RunCoreCall runs: code that prints symbol text treats it like
// being inside the task.
extern std::uint32_t GuiParseActive;

// The operation of a kind; it reads its text through ParseCursor.
using CoreCallOperation = std::function<void()>;
// Installs the operation of a kind (the subsystem that owns it does this at
// start-up; the kernel carries its own kinds).
void SetCoreCallOperation(CoreCallKind kind, CoreCallOperation operation);

// Runs one core operation outside the task: 0 success, 1 failure. ErrorFlag,
// ParseCursor, Radix and a pending GUI request are kept; a failure becomes
// the status-bar ErrorWord (the deferred message, else message 1) and
// clears DeferredError; an operation that posted a GUI request, which this
// side cannot serve, leaves string 728 on the status bar.
int RunCoreCall(const char* text, CoreCallKind kind);

}  // namespace melotax
