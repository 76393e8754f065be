// The byte protocol to the ROM monitor: primitives with their logging and the
// sticky link error, memory and I/O transfers with the 16-byte read cache, the
// connection and monitor checks, register, TLB and FPU transfers, the break table,
// the step decoder's use, the run start and the stop poll.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "link/driver_table.h"
#include "link/link_clock.h"
#include "link/link_log.h"
#include "link/link_types.h"
#include "link/monitor_commands.h"

namespace melotax {

struct LinkReadCache {
  bool valid = false;
  bool enabled = true;
  uint32_t first = 0;
  uint32_t last = 0;
  std::array<uint8_t, 16> data{};
};

enum class BreakKind : uint32_t { Free = 0, User = 1, Step = 2, GoTill = 4 };

struct LinkBreakEntry {
  BreakKind kind = BreakKind::Free;
  uint32_t address = 0;
  uint32_t savedWord = 0;
};

// Modes of VkdFindBreak.
enum class FindMode { AnyAtAddress = 1, FirstOfKind = 2, KindAtAddress = 3 };

inline constexpr uint32_t kUserBreakWord = 0x0000004D;
inline constexpr uint32_t kStepBreakWord = 0x0000008D;
inline constexpr uint32_t kGoTillBreakWord = 0x000000CD;
inline constexpr uint32_t kExpectedMonitorId = 0x43100000;
inline constexpr int kLinkBreakEntries = 32;

class MonitorLink {
 public:
  MonitorLink(const DriverTable& driver, LinkClock& clock, LinkLog& log, const LinkOptions& options);

  // Sticky error and state.
  uint32_t linkError() const { return linkError_; }
  uint32_t VkdGetError() const { return linkError_; }
  uint32_t linkState() const { return linkState_; }
  void setLinkState(uint32_t state) { linkState_ = state; }
  bool breakSent() const { return breakSent_; }
  // The command core's stop request word, which the stop poll reads (0xFF
  // while the program is being ended); none is watched until this is called.
  void watchStopRequest(const uint16_t& word) { stopRequestCode_ = &word; }

  // Driver opening and closing; a failed open writes error-log entries ending
  // with `endName` unless it is null.
  uint32_t openDriver(const char* endName);
  void closeDriver();
  void VkdDelay(uint32_t ms) { clock_.wait(ms); }
  // The driver gathers bytes put and sends them when it next waits for input:
  // a check makes it send them now, before the link waits on its clock for
  // the monitor to act on them.
  void pushOutput() { driver_.getCheck(); }

  // Primitives (each returns the link error).
  uint32_t VkdSndByte(uint8_t byte);
  uint32_t VkdSndCommand(MonitorCommand command);
  uint32_t VkdSndWord(uint16_t value);
  uint32_t VkdSndLong(uint32_t value);
  uint32_t VkdRcvByte(uint8_t& byte);
  uint32_t VkdRcvWord(uint16_t& value);
  uint32_t VkdRcvLong(uint32_t& value);
  uint32_t VkdRcvAck(uint8_t& byte, uint32_t timeoutMs);
  // The acknowledge that ends a command, within the command's time-out.
  uint32_t receiveAck(MonitorCommand command);

  // Memory and I/O transfers.
  uint32_t VkdRcvBlock(uint32_t start, uint8_t* buffer, uint32_t length, uint32_t unit);
  uint32_t VkdSndBlock(uint32_t start, const uint8_t* buffer, uint32_t length, uint32_t unit);
  uint32_t VkdReadUnit(uint32_t address, uint32_t unit);
  uint32_t VkdReadValue(uint32_t address, uint32_t& value, uint32_t unit);
  uint32_t VkdWriteUnit(uint32_t address, uint32_t value, uint32_t unit);
  uint32_t VkdWriteValue(uint32_t address, uint32_t value, uint32_t unit);
  uint32_t VkdFill(uint32_t start, uint32_t pattern, uint32_t length, uint32_t unit);
  uint32_t VkdInIo(uint32_t address, uint32_t& value, uint32_t unit);
  uint32_t VkdOutIo(uint32_t address, uint32_t value, uint32_t unit);
  // The pattern form of the fill: one block write of a repeated pattern.
  uint32_t VkdFillPattern(uint32_t start, uint32_t length, const uint8_t* pattern, uint32_t patternLength,
                          uint32_t unit);

  LinkReadCache& readCache() { return cache_; }
  void invalidateCacheOverlapping(uint32_t start, uint32_t length);
  // Memory written by the host: code words seen there before are no longer the originals.
  void forgetOriginalWords(uint32_t start, uint32_t length);
  bool targetLittleEndian() const { return littleEndian_; }
  void setTargetLittleEndian(bool little) { littleEndian_ = little; }

  // Connection and monitor checks.
  uint32_t VkdConnect(bool full);
  void VkdResetState();
  uint32_t VkdCheckMonitorId();
  uint32_t VkdCheckRomSum();
  uint32_t VkdReadVersion();
  const std::string& linkVersionText() const { return versionText_; }
  uint32_t monitorInfoBlock() const { return monitorInfoBlock_; }

  // Registers, TLB, FPU.
  void VkdResetRegisters();
  uint32_t VkdReadGpr();
  uint32_t VkdWriteGpr();
  uint32_t VkdReadCp0();
  uint32_t VkdWriteCp0();
  uint32_t VkdReadTlb(TlbRecord& record);
  uint32_t VkdWriteTlb(const TlbRecord& record);
  uint32_t VkdReadFpu(FpuBlock& block);
  uint32_t VkdWriteFpu(const FpuBlock& block);
  uint32_t VkdRegisterChanged(uint32_t registerNumber) const { return linkError_; }
  std::array<uint32_t, kGprSlots>& gpr() { return gpr_; }
  std::array<uint32_t, kCp0Slots>& cp0() { return cp0_; }
  FpuBlock& fpuBlock() { return fpu_; }

  // Break table, stepping, running and stop polling.
  void VkdClearBreaks();
  int VkdFindBreak(uint32_t address, BreakKind kind, FindMode mode) const;
  int VkdAddBreak(uint32_t address, BreakKind kind);
  uint32_t VkdRemoveBreak(uint32_t address, BreakKind kind);
  // Break words are whole 32-bit words.
  uint32_t VkdPatchWord(uint32_t address, uint32_t word);
  void VkdRestoreWord(uint32_t address, uint32_t savedWord);
  void VkdInsertBreaks();
  void VkdRemoveBreaks();
  // Break words written into target memory and not taken back yet (a run cut
  // short by a link fault), with the code word each covers.
  const std::map<uint32_t, uint32_t>& plantedWords() const { return plantedWords_; }
  // Puts the code word back under each break word still standing where a run
  // cut short left it: the monitor halted the program silently as the
  // conversation restarted (a reconnection) or ended (the close).
  void liftPlantedWords();
  void VkdSetStepBreaks();
  uint32_t VkdRun(uint32_t mode);
  uint32_t VkdPollStatus(uint32_t& status);
  uint32_t VkdSendBreak();
  const std::array<LinkBreakEntry, kLinkBreakEntries>& breakTable() const { return breaks_; }
  uint32_t goTillAddress() const { return goTillAddress_; }
  uint32_t goTillKind() const { return goTillKind_; }
  void setGoTill(uint32_t address, uint32_t kind) {
    goTillAddress_ = address;
    goTillKind_ = kind;
  }
  uint32_t stepInstruction() const { return stepInstruction_; }
  int stepBreakCount() const { return stepBreakCount_; }

 private:
  uint32_t sendByte(uint8_t byte, LogKind kind);
  uint32_t receiveByte(uint8_t& byte, LogKind kind);
  uint32_t receiveBlock(uint8_t* buffer, uint32_t length, uint32_t timeoutMs);
  uint32_t sendBlock(const uint8_t* buffer, uint32_t length);
  void logFailure(const char* label, uint32_t beginValue, uint32_t before, uint32_t timeoutMs, uint32_t after,
                  const char* endName, const char* endLabel, uint32_t endValue);
  uint32_t blockReadTimeout(uint32_t length) const;
  bool probeOnce(uint32_t& echoes, bool& sendFailed);
  // Reads and drops every byte waiting; returns how many were probe echoes.
  uint32_t dropWaitingBytes();
  // After a probe was answered: false when echoes owed by earlier probes
  // still come, later than a probe waits.
  bool echoesInStep(uint32_t owed);
  uint32_t failNoMonitor();
  void drainStaleInput();
  uint32_t plantBreakWord(uint32_t address, uint32_t breakWord);
  void loadCacheLine(uint32_t address);
  uint32_t sendWriteUnit(uint32_t address, uint32_t value, uint32_t unit);
  uint32_t savedWordFor(uint32_t address, uint32_t wordRead);
  uint32_t codeWordAt(uint32_t address);
  void writeCodeWord(uint32_t address, uint32_t word);
  // The target ran (or its mapping may have changed): what the link knew of
  // its memory and registers no longer holds.
  void forgetTargetState();
  bool cp0OnMonitorMatches() const;
  void forgetMonitorSideEffects();
  uint32_t receiveFpuGroups(uint32_t area, FpuBlock& block, int groups);

  DriverTable driver_;
  LinkClock& clock_;
  LinkLog& log_;
  const LinkOptions& options_;

  uint32_t linkError_ = 0;
  uint32_t linkState_ = kLinkIdle;
  bool breakSent_ = false;
  const uint16_t* stopRequestCode_ = nullptr;
  uint32_t expectedMonitorId_ = kExpectedMonitorId;
  uint32_t monitorInfoBlock_ = 0;
  std::string versionText_;
  LinkReadCache cache_;
  bool littleEndian_ = true;

  std::array<uint32_t, kGprSlots> gpr_{};
  std::array<uint32_t, kCp0Slots> cp0_{};
  FpuBlock fpu_;

  std::array<LinkBreakEntry, kLinkBreakEntries> breaks_{};
  uint32_t goTillAddress_ = 0;
  uint32_t goTillKind_ = 0;
  int stepBreakCount_ = 0;
  uint32_t stepInstruction_ = 0;
  // Code words last seen under each planted break: a break word found in memory
  // (left there by an interrupted run) is never taken for the original.
  std::map<uint32_t, uint32_t> originalWords_;
  // Words the link itself left in target memory since the target last ran
  // (break words, and the code words it put back): planting and the step's
  // instruction read take them from here instead of reading them again. Any
  // other write to memory forgets them all (it may alias them).
  std::map<uint32_t, uint32_t> wordsLeft_;
  // The registers the monitor holds, as last exchanged; a run start writes a
  // block only when the cache differs. Empty when not known.
  std::optional<std::array<uint32_t, kGprSlots>> gprOnMonitor_;
  std::optional<std::array<uint32_t, kCp0Slots>> cp0OnMonitor_;
  std::map<uint32_t, uint32_t> plantedWords_;
};

}  // namespace melotax
