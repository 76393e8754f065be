// The system-call service: a target program's console and host-file calls.
// The program puts 0xFE00 + the function number in r1 and the argument in r2
// and jumps to its entry, a zero word the debugger keeps a go-till break on;
// at that stop the call is served, the result goes to r2 and run control
// restarts the target behind the entry. SystemCallEntry (0 = off) is the
// link access's word (run_access.h).
#pragma once

#include <cstdint>

namespace melotax {

// Function numbers in the low byte of r1.
enum : std::uint32_t {
  SysCallPutchar = 0,
  SysCallGetchar = 1,
  SysCallPuts = 2,
  SysCallCreat = 3,
  SysCallOpen = 4,
  SysCallClose = 5,
  SysCallRead = 6,
  SysCallWrite = 7,
  SysCallLseek = 8,
};

// 1 when the target is to be restarted, 0 otherwise; run control calls it
// when the target stopped.
int ServiceSystemCall();
// The result for r2 of file call 3 to 8 with its three-word block at block.
std::int32_t ServeFileSysCall(std::uint32_t function, std::uint32_t block);
// The open files of the target; CloseSysCallFiles (target_environment.h)
// closes them once InstallSystemCalls ran.
class SysCallFileTable;
SysCallFileTable& SysCallFiles();

// Turns the service on at address (lifting the break at the old entry);
// SystemCallEntry stays 0 when the link refused the break.
void MoveSystemCallEntry(std::uint32_t address);
// Turns the service off; user breakpoints at the entry go back to the link.
void SystemCallServiceOff();

// SYSC, SYSC address, SYSC OFF.
void SysCallCommand();

// Installs SYSC, the run-control and load hooks and the close at INIT.
void InstallSystemCalls();

}  // namespace melotax
