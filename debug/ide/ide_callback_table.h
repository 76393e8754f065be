// The table of callbacks the debugger hands to an IDE's link library, with
// the result codes every callback answers. The library includes this header;
// it needs only the standard integer types.
//
// The callbacks use the C calling convention (on x86-64 Windows the only
// one). A library may call them from any thread: calls from another thread
// are carried out on the thread that owns the debugger's windows.
#pragma once

#include <cstdint>

namespace melotax {

enum IdeResult : std::uint32_t {
  IdeDone = 0,
  IdeWriteFailed = 512,  // the target memory write failed or lies outside the memory map
  IdeReadFailed = 513,   // the target memory read failed or lies outside the memory map
  IdeNoSuchRegister = 768,
  IdeRegisterReadFailed = 769,
  IdeRegisterWriteFailed = 770,
  IdeBusy = 1026,  // a target run or an earlier request is under way: nothing was done
  IdeNoSourceLine = 1280,
  IdeNoSymbol = 1281,  // no symbol, or no source line that starts exactly at the address
  IdeNotSupported = 4096,
};

// Register numbers of the register callbacks.
enum IdeRegisterNumber : std::uint16_t {
  IdeRegisterPc = 32,
  IdeRegisterLo = 33,
  IdeRegisterHi = 34,
  IdeRegisterCp0First = 64,  // CP0 registers 0 to 31 are 64 to 95
  IdeRegisterCp0Last = 95,
};

// Sizes of the text buffers a library passes: names come back cut to fit,
// NUL-terminated. Names it passes in are read up to their NUL or this size.
inline constexpr std::uint32_t kIdeNameBytes = 256;
inline constexpr std::uint32_t kIdeFileNameBytes = 260;

inline constexpr int kIdeCallbackSlots = 43;
inline constexpr int kIdeUnsupportedSlots = 21;  // slots 22 to 42

struct IdeCallbackTableRecord {
  std::uint32_t (*callback0)();
  std::uint32_t (*callback1)();
  // out = the interface level (1).
  std::uint32_t (*getInterfaceLevel)(std::uint32_t, std::uint32_t, std::uint32_t* out);
  std::uint32_t (*readMemory)(std::uint32_t address, std::uint16_t length, std::uint16_t* count, std::uint8_t* buffer);
  std::uint32_t (*writeMemory)(std::uint32_t address, std::uint16_t length, const std::uint8_t* buffer,
                               std::uint16_t* count);
  std::uint32_t (*readRegister)(std::uint16_t number, std::uint32_t* value);
  std::uint32_t (*writeRegister)(std::uint16_t number, std::uint32_t value);
  std::uint32_t (*symbolAddress)(const char* name, std::uint32_t* address);
  // name: kIdeNameBytes; the last global symbol at or below the address.
  std::uint32_t (*addressSymbol)(std::uint32_t address, char* name, std::uint32_t* offset);
  std::uint32_t (*isBusy)(std::uint16_t* busy);
  std::uint32_t (*showSourceLine)(std::uint32_t address);
  std::uint32_t (*showCodeAddress)(std::uint32_t address);
  std::uint32_t (*showMemoryAddress)(std::uint32_t address);
  // file: kIdeFileNameBytes, function: kIdeNameBytes; a line that starts at the address.
  std::uint32_t (*sourceOfAddress)(std::uint32_t address, char* file, char* function, std::uint16_t* line);
  std::uint32_t (*go)();
  std::uint32_t (*trace)();
  std::uint32_t (*stop)();
  std::uint32_t (*callback17)();
  std::uint32_t (*callback18)(std::uint16_t* out);
  std::uint32_t (*setBreak)(std::uint32_t address);
  std::uint32_t (*clearBreak)(std::uint32_t address);
  std::uint32_t (*callback21)();
  std::uint32_t (*unsupported[kIdeUnsupportedSlots])();
};
static_assert(sizeof(IdeCallbackTableRecord) == kIdeCallbackSlots * sizeof(void*), "one pointer per slot");

}  // namespace melotax
