// The R, CP0, TLB and FPU commands, register assignment statements, and the
// transfers of single registers and TLB entries through the link.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "link/link_types.h"

namespace melotax {

// Sends a row whose image differs from what the link holds; returns the
// link result (0 also when nothing had to go).
std::uint32_t WriteRegisterRow(int row);
// Reads a row back from the link into the image and the held copy.
std::uint32_t ReadRegisterRow(int row);

// Up to 16 hex digits at text into a 64-bit value; nothing when the text is
// not such a number (blanks around it are allowed).
std::optional<std::uint64_t> ParseHex64(const char* text);

std::optional<TlbRecord> ReadTlbEntry(std::uint16_t index);

void RegisterCommand();
void Cp0Command();
void TlbCommand();
void FpuCommand();

// "_NAME=value": false when the text names no register.
bool EditRegisterAssignment();

std::uint32_t GetCurrentPC();

// Called after the registers or the FPU copy changed; empty until a window wants them.
extern std::function<void()> RegistersChangedHook;
extern std::function<void()> FpuChangedHook;

// Puts the commands into the kernel's table and the assignment and stop
// report hooks in place.
void InstallRegisterCommands();

}  // namespace melotax
