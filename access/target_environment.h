// The target environment: the configuration file VKDVR4300X.CFG (memory map
// and start values), the set-up at start-up and INIT, and the small link
// commands MAP, TRC and RTC, the "&" monitor pass-through and the monitor
// version line of the banner.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace melotax {

inline constexpr const char* kConfigFileName = "VKDVR4300X.CFG";

struct ConfigStartValues {
  std::optional<std::uint32_t> initPc;
  std::optional<std::uint32_t> initSp;
  std::optional<std::uint32_t> basePio;  // kept, not used
};
extern ConfigStartValues ConfigStart;

enum ConfigMessage { ConfigMalformed = 0, ConfigMissing = 1 };

// Reads the configuration file into TargetMemoryMap and ConfigStart. At
// start-up (init 0) a missing or malformed file shows its message and marks
// the program for ending; at INIT each malformed line is shown and the rest
// is still read. 0 when the file was read without a fault.
int ReadConfigFile(int init);
// Shows configuration message n (with the offending line for a malformed one).
void ShowConfigMessage(int n, const char* line = nullptr);

// Closes the host files the target program opened through its system calls;
// the system-call service fills it.
extern std::function<void()> CloseSysCallFiles;

// Start-up (0) or INIT (1): reconnect, read the configuration, place the PC
// and the stack pointer, take the target's byte order. INIT also empties the
// symbol database for a new load and forgets the program file.
void InitTargetEnvironment(int init);

void MapCommand();
void TrcCommand();
void RtcCommand();
// A statement beginning with '&': its text to the monitor; '&' alone starts a
// dialogue with the monitor that a line of just "&" ends.
void SendMonitorCommand();
void ShowMonitorVersion();

}  // namespace melotax
