// Records exchanged with the link's callers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace melotax {

using EmulatorHandle = uint32_t;

// Port kinds of the link options.
inline constexpr uint32_t kPortKindCom1 = 1;
inline constexpr uint32_t kPortKindCom8 = 8;
inline constexpr uint32_t kPortKindIsa = 9;
inline constexpr uint32_t kPortKindPci = 10;
inline constexpr uint32_t kPortKindLpt = 11;

// What the start-up options say about the port and the logs.
struct LinkOptions {
  uint32_t portKind = kPortKindCom1;
  uint32_t portValue = 96;  // baud rate / 100 for serial ports
  bool byteLog = false;
  bool errorLog = false;
};

// Product name and file version written into the byte log's header.
struct VersionTexts {
  std::string product = "MELOTAX";
  std::string version = "1.00";
};

struct LumOpenParams {
  uint32_t japanese = 0;   // non-zero: Japanese result texts
  uint16_t errorCode = 0;  // out: 0 on success
};

// Kind 1, 2 or 4: a unit of that size; 8: a block (a request whose kind equals
// its length is one value).
struct MemRequest {
  uint16_t kind = 1;
  uint32_t address = 0;
};

// Kind 128 is the go-till break; any other kind is a user breakpoint.
struct BreakRequest {
  uint16_t kind = 0;
  uint32_t address = 0;
};
inline constexpr uint16_t kGoTillBreakKind = 128;

struct TlbRecord {
  uint16_t index = 0;
  uint32_t pageMask = 0;
  uint64_t entryHi = 0;  // low 32 bits used
  uint64_t entryLo0 = 0;
  uint64_t entryLo1 = 0;
};

// F0 to F31 (low word in the low 32 bits) and FCR31.
struct FpuBlock {
  std::array<uint64_t, 32> fpr{};
  uint32_t fcr31 = 0;
};

// The link's register slots: R0 to R31, PC, HI, LO, then CP0 registers 0 to 31.
inline constexpr int kGprSlots = 35;
inline constexpr int kCp0Slots = 32;
inline constexpr int kRegisterSlots = kGprSlots + kCp0Slots;
inline constexpr int kSlotPc = 32;
inline constexpr int kSlotHi = 33;
inline constexpr int kSlotLo = 34;
inline constexpr int kSlotSp = 29;

// Register numbers of the single-register operations are twice the slot
// (an odd number means the slot of the even number below it).
inline constexpr uint32_t LumRegisterNumberOfSlot(int slot) { return static_cast<uint32_t>(slot) * 2; }

// One 8-byte slot per register in register-number order; the low 32 bits are used.
using RegisterBlock = std::array<uint64_t, kRegisterSlots>;

// Bits of the link state word.
inline constexpr uint32_t kLinkIdle = 0;
inline constexpr uint32_t kLinkRunning = 1;
inline constexpr uint32_t kLinkStepping = 2;
inline constexpr uint32_t kLinkBreakSent = 3;
inline constexpr uint32_t kLinkConnected = 0x1000;
inline constexpr uint32_t kStopForcedBreak = 0x2000;
inline constexpr uint32_t kStopSoftwareBreak = 0x4000;
inline constexpr uint32_t kStopStepEnd = 0x8000;
inline constexpr uint32_t kStopUnknownException = 0x10000;
inline constexpr uint32_t kStopExceptionTrap = 0x20000;
inline constexpr uint32_t kStopBreakAfterBreak = 0x80000;

}  // namespace melotax
