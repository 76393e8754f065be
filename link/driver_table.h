// The eight functions of the emulator driver library, as the link calls them.
// The native build fills the table with the library's functions; the Windows
// program fills it from VOZUZO.DLL at run time; tests plug in a loopback port.
#pragma once

#include <cstdint>

namespace melotax {

struct DriverTable {
  int32_t (*openDriver)(int32_t portKind, int32_t portValue);                 // LumOpenCommonDriver
  int32_t (*closeDriver)();                                                   // LumCloseCommonDriver
  int32_t (*putChar)(uint8_t byte);                                           // LumPutCharCommonDriver
  int32_t (*getChar)(uint8_t* byte, uint32_t timeoutMs);                      // LumGetCharCommonDriver
  int32_t (*putBlock)(const uint8_t* buffer, uint32_t length);                // LumPutBlockCommonDriver
  int32_t (*getBlock)(uint8_t* buffer, uint32_t length, uint32_t timeoutMs);  // LumGetBlockCommonDriver
  int32_t (*sendBreak)();                                                     // LumSendBreakCommonDriver
  int32_t (*getCheck)();                                                      // LumGetCheckCommonDriver: bytes waiting
};

bool DriverTableComplete(const DriverTable& table);

// The table itself when every function is there; otherwise one whose every call
// fails with the "driver not found" code, so a missing driver is an error, not a crash.
DriverTable UsableDriverTable(const DriverTable& table);

}  // namespace melotax
