// Result codes of the link operations (0 = success).
#pragma once

#include <cstdint>
#include <iterator>

namespace melotax {

enum LumError : uint32_t {
  LumOk = 0,
  // 1 to 13: driver and port errors, as the driver library returns them.
  LumErrCommunication = 1,
  LumErrReceiveTimeout = 2,
  LumErrTransmitTimeout = 3,
  // 14 to 20: the link's own.
  LumErrNoMonitor = 14,
  LumErrWrongBoard = 15,
  LumErrRomChecksum = 16,
  LumErrBreakpointSet = 17,
  LumErrStep = 18,
  LumErrCpuHung = 19,
  LumErrSequence = 20,
  // 21 to 26: texts of stop causes.
  LumStopHardwareBreak = 21,
  LumStopForceBreak = 22,
  LumStopSoftwareBreak = 23,
  LumStopExceptionTrap = 24,
  LumStopUnknownException = 25,
  LumStopSysCallTrap = 26,
  // 27: a transfer that would run past the last address, refused before
  // anything is sent (the monitor cannot express its end).
  LumErrAddressRange = 27,
};

// The text of codes 1 to 27 in one language (CP932 bytes for Japanese); null otherwise.
const char* LumErrorText(uint32_t code, bool japanese);

}  // namespace melotax
