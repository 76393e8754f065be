// The debugger's door to the emulator link: the one open link, its start-up,
// re-initialisation, reset and close, and the turning of every link result
// into the debugger's error state (LinkErrorText, the status error word and
// the command error flag). Unit, block and fill access to target memory and
// the I/O ports go through here; the memory layer (target_memory.h) sits on top.
#pragma once

#include <cstdint>
#include <string>

#include "link/emulator_link.h"

namespace melotax {

// The driver table, clock and log directory the link is opened with; set by
// the program (or a test) before OpenEmulator.
void SetLinkEnvironment(const LinkEnvironment& environment);

// The open link; null before OpenEmulator and after CloseEmulator.
EmulatorLink* Emulator();

// What LumOpen returned (1), 0 when the link failed to open.
extern EmulatorHandle OpenedEmulatorHandle;
inline constexpr std::size_t kMonitorVersionTextSize = 128;
extern char MonitorVersionText[kMonitorVersionTextSize];
// The first line of the monitor's version reply: up to its first byte below
// 0x20 or above 0x7F, cut to fit MonitorVersionText.
std::string MonitorVersionLine(const std::string& reply);
// Set while the link is dead (results 101 and 117); the disassembly line then
// does not read memory.
extern std::uint16_t DeadLinkFlag;

// The link's millisecond clock, on which the time the target takes to answer
// is measured; the host's tick count while no link is open.
std::uint32_t LinkTicks();

// Opens the link with the link options of OptionLine: 0, or 1 after the
// failure box (the program then ends).
int OpenEmulator();
// Reconnects: breakpoints cleared, registers fetched afresh. 0 or the link result.
std::uint32_t InitEmulator(int first);
void ResetTarget();
void CloseEmulator();

// Puts a text into LinkErrorText (cut to fit).
void SetLinkErrorText(const std::string& text);

// The error state of a command for a link result; returns the code.
std::uint32_t CheckLumResult(std::uint32_t code);
// The same, leaving the command error flag alone (unit accesses).
void CheckLumResultQuiet(std::uint32_t code);

// Unit access; a failed read gives 0.
std::uint32_t EmuRead8(std::uint32_t address);
std::uint32_t EmuRead16(std::uint32_t address);
std::uint32_t EmuRead32(std::uint32_t address);
void EmuWrite8(std::uint32_t address, std::uint32_t value);
void EmuWrite16(std::uint32_t address, std::uint32_t value);
void EmuWrite32(std::uint32_t address, std::uint32_t value);
// unit: 1, 2 or 4.
std::uint32_t ReadTargetValue(std::uint32_t address, int unit);
void WriteTargetValue(std::uint32_t address, std::uint32_t value, int unit);

// Block access. A failed read leaves the buffer all ones.
std::uint32_t EmuReadBlock(std::uint8_t* buffer, std::uint32_t address, std::uint16_t length);
std::uint32_t EmuWriteBlock(const std::uint8_t* buffer, std::uint32_t address, std::uint16_t length);
// 1 when skipped (a transfer being cancelled), else 0.
int ReadTargetBlock(std::uint8_t* buffer, std::uint32_t address, std::uint16_t length);
int WriteTargetBlock(const std::uint8_t* buffer, std::uint32_t address, std::uint16_t length);

// Set while a load or file transfer is being cancelled: block transfers stop.
extern std::uint16_t TransferCancel;

// Fills length bytes from address with a pattern of count units (unit code 0
// byte, 1 half-word, 2 word; at most 16 units). 1 after a link error, else 0.
int FillTargetMemory(std::uint32_t address, std::uint32_t length, int count, const std::uint8_t* pattern, int unitCode);

// One I/O port access of 1, 2, 4 or 8 bytes (values in host order).
std::uint32_t EmuInIo(std::uint32_t port, std::uint8_t* buffer, int width);
std::uint32_t EmuOutIo(std::uint32_t port, const std::uint8_t* buffer, int width);

}  // namespace melotax
