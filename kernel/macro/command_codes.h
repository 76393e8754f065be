// The code bytes of the built-in definitions: the first body byte of a
// built-in macro entry. Statement codes (While to StatementFile) run by code;
// command codes (Nameless, and Assemble up to Unknown) go through the command
// handler table. The values are the stored body bytes and never change.
#pragma once

#include <cstdint>

namespace melotax {

enum class CommandCode : std::uint8_t {
  None = 0x00,  // a text macro's definition: its body is text, not a code
  Nameless = 0x81,

  While = 0x82,
  DoWhile = 0x83,
  Repeat = 0x84,
  If = 0x85,
  Else = 0x86,
  ElseIf = 0x87,
  For = 0x88,
  Kill = 0x89,
  Mlist = 0x8A,
  Break = 0x8B,
  Symbol = 0x8C,
  Wait = 0x8F,
  Sall = 0x92,
  Lall = 0x93,
  Printf = 0x95,
  Comment = 0x96,
  List = 0x97,
  Nlist = 0x98,
  Bel = 0x99,
  Home = 0x9A,
  Locate = 0x9B,
  Cls = 0x9C,
  AppendOutputCopy = 0x9D,
  NewOutputCopy = 0x9E,
  StatementFile = 0x9F,

  Assemble = 0xA0,
  BreakPoint = 0xA1,
  Prompt = 0xA2,
  Dump = 0xA3,
  X = 0xA4,
  Search = 0xA5,
  Fill = 0xA6,
  Go = 0xA7,
  HexCalc = 0xA8,
  Backtrace = 0xA9,
  U = 0xAA,
  Move = 0xAB,
  PortIn = 0xAC,
  PortOut = 0xAD,
  Exit = 0xAE,
  Load = 0xAF,
  EditMemory = 0xB0,
  Trace = 0xB1,
  Compare = 0xB2,
  Register = 0xB3,
  Option = 0xB4,
  Help = 0xB5,
  Shell = 0xB6,
  Reserved = 0xB7,
  Query = 0xB9,
  InspectAt = 0xBA,
  Version = 0xBB,
  Prof = 0xBD,
  Reset = 0xBF,
  Bh = 0xC0,
  Rtm = 0xC1,
  TraceDisplay = 0xC2,
  Init = 0xC3,
  Fs = 0xC4,
  Wdx = 0xC5,
  Rtc = 0xC6,
  Fpu = 0xC7,
  UPush = 0xC8,
  UPop = 0xC9,
  UEnd = 0xCA,
  Define = 0xCB,
  Radix = 0xCC,
  BreakControl = 0xCD,
  WriteFile = 0xCE,
  ReadFile = 0xCF,
  Mem = 0xD0,
  Time = 0xD2,
  V = 0xD3,
  Step = 0xD5,
  Watch = 0xD6,
  DeleteWatch = 0xD7,
  Cp0 = 0xD8,
  Tlb = 0xDA,
  TraceStop = 0xDB,
  TraceGo = 0xDC,
  Escape = 0xDF,
  Map = 0xE1,
  Trc = 0xE5,
  Ev = 0xE6,
  SysCall = 0xE7,
  Code232 = 0xE8,
  Env = 0xE9,
  Nc = 0xEA,
  Unknown = 0xFF,  // a name no entry matches: its slot answers as unsupported
};

inline constexpr CommandCode kFirstStatementCode = CommandCode::While;
inline constexpr CommandCode kLastStatementCode = CommandCode::StatementFile;
inline constexpr CommandCode kFirstCommandCode = CommandCode::Assemble;
// Codes from here on are command codes, everything below a user macro's text.
inline constexpr CommandCode kFirstDefinitionCode = static_cast<CommandCode>(0x80);

constexpr std::uint8_t CodeByte(CommandCode code) { return static_cast<std::uint8_t>(code); }

constexpr bool IsCommandCode(CommandCode code) {
  return code == CommandCode::Nameless || CodeByte(code) >= CodeByte(kFirstCommandCode);
}

constexpr bool IsStatementCode(CommandCode code) {
  return CodeByte(code) >= CodeByte(kFirstStatementCode) && CodeByte(code) <= CodeByte(kLastStatementCode);
}

// WHILE{ to FOR{: the statements that open a block.
constexpr bool IsBlockStatementCode(CommandCode code) {
  return CodeByte(code) >= CodeByte(CommandCode::While) && CodeByte(code) <= CodeByte(CommandCode::For);
}

// The help topic of a built-in: its code counted from the first definition code.
constexpr std::uint16_t HelpContextOf(CommandCode code) {
  return static_cast<std::uint16_t>(CodeByte(code) - CodeByte(kFirstDefinitionCode));
}

}  // namespace melotax
