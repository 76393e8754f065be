// The operations of the emulator link for the rest of the debugger: open and
// close, initialise and reset, memory, I/O, registers, TLB, breakpoints, run, step,
// break, stop polling, monitor commands and the texts of the result codes.
// Each writes its BEGIN and END lines to the byte log and returns a LumError code
// (0 = success). The object stands for the one emulator: it is the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "link/driver_table.h"
#include "link/link_clock.h"
#include "link/link_log.h"
#include "link/link_types.h"
#include "link/lum_errors.h"
#include "link/monitor_link.h"

namespace melotax {

struct LinkEnvironment {
  DriverTable driver{};
  LinkClock* clock = nullptr;  // null: the system clock
  std::string logDirectory;    // "" = the current directory
  VersionTexts versionTexts;
};

// Operations the link does not carry; each writes one INFO line and returns 0.
// clang-format off
inline constexpr std::string_view kUnsupportedLumOperations[] = {
    "LumVersion",    "LumSetEnv",      "LumSetEventUsage",  "LumGetEventUsage", "LumTrace",        "LumSetTraceModeEx",
    "LumGetTraceModeEx", "LumOpenTraceEx", "LumReadTraceEx", "LumSetTrigPoint", "LumSetTrigPointEx", "LumReadRTRM",
    "LumMap",        "LumMapList",     "LumGetDataEx",      "LumSetDataEx"};
// clang-format on

inline constexpr uint8_t kMonitorCommandVersion = 13;
inline constexpr uint8_t kMonitorCommandText = 0xFC;
inline constexpr size_t kLumErrorTextSize = 128;

class EmulatorLink {
 public:
  EmulatorLink(LinkEnvironment environment, LinkOptions options);
  EmulatorLink(const EmulatorLink&) = delete;
  EmulatorLink& operator=(const EmulatorLink&) = delete;

  LinkOptions& options() { return options_; }
  MonitorLink& monitor() { return monitor_; }
  LinkLog& log() { return log_; }
  // The clock the link times its waits with.
  LinkClock& clock() { return *environment_.clock; }
  bool japanese() const { return japanese_; }
  bool targetLittleEndian() const { return monitor_.targetLittleEndian(); }

  // Connection lifecycle.
  EmulatorHandle LumOpen(LumOpenParams& params);
  uint32_t LumClose();
  uint32_t LumInit();
  uint32_t LumReset();
  // `buffer` holds the command code and its text; it receives the reply.
  // Returns the reply's length (or the link error when refused).
  uint32_t LumCommand(std::string& buffer, uint32_t argument);
  uint32_t LumGetErrorString(uint32_t code, std::string& text);

  // Memory and I/O. `length` is set to 0 when a transfer fails.
  uint32_t LumReadMemory(const MemRequest& request, uint32_t& length, uint8_t* buffer);
  uint32_t LumWriteMemory(const MemRequest& request, uint32_t& length, const uint8_t* buffer);
  uint32_t LumFillMemory(const MemRequest& request, uint32_t length, uint32_t patternLength, const uint8_t* pattern);
  uint32_t LumInIo(MemRequest& request, uint32_t& length, uint8_t* buffer);
  uint32_t LumOutIo(MemRequest& request, uint32_t& length, const uint8_t* buffer);

  // Registers: the link's copy, sent to the target at the next run.
  uint32_t LumReadAllReg(RegisterBlock& block);
  uint32_t LumWriteAllReg(const RegisterBlock& block);
  uint32_t LumGetReg(uint32_t registerNumber, uint32_t& value);
  uint32_t LumSetReg(uint32_t registerNumber, uint32_t value);
  uint32_t LumReadAllReg64(RegisterBlock& block);
  uint32_t LumWriteAllReg64(const RegisterBlock& block);
  uint32_t LumGetReg64(uint32_t registerNumber, uint64_t& value);
  uint32_t LumSetReg64(uint32_t registerNumber, uint32_t low, uint32_t high);
  uint32_t LumReadAllFPUReg(FpuBlock& block);
  uint32_t LumWriteAllFPUReg(const FpuBlock& block);
  uint32_t LumGetData(uint16_t first, std::span<TlbRecord> records);
  uint32_t LumSetData(uint16_t first, std::span<TlbRecord> records);

  // Breakpoints and run control.
  uint32_t LumSetBreakpoint(const BreakRequest& request);
  uint32_t LumRemoveBreakPoint(const BreakRequest& request);
  uint32_t LumRun();
  uint32_t LumStep();
  uint32_t LumBreak();
  uint32_t LumInfo(uint16_t& result);
  uint32_t LumGetBreakStatus(uint32_t& word);

  uint32_t LumUnsupported(std::string_view name);

 private:
  bool refuses(const char* name);
  // A memory transfer past the top of the address space: nothing is sent, the
  // link stays usable.
  uint32_t refuseRange(const char* name, uint32_t& length);
  uint32_t finish(const char* name, const char* label);
  uint32_t readAllRegisters(RegisterBlock& block);
  void writeAllRegisters(const RegisterBlock& block);
  uint32_t* registerSlot(uint32_t registerNumber);
  void setByteOrderFromConfig();
  void logArgument(int blankWidth, const char* label, uint32_t value);
  template <typename Access>
  uint32_t moveIoUnits(const char* name, MemRequest& request, uint32_t& length, Access access);

  std::unique_ptr<LinkClock> ownClock_;
  LinkEnvironment environment_;
  LinkOptions options_;
  LinkLog log_;
  MonitorLink monitor_;
  bool japanese_ = false;
  bool openFlag_ = false;
  bool initDone_ = false;
};

}  // namespace melotax
