/*
 * Owns the single link to the emulator and turns its result codes into the debugger's error state.
 * OpenEmulator creates and connects it, InitEmulator initialises the same object again, and
 * CloseEmulator destroys it; outside that span the transfer functions do nothing on the target and
 * return 0. Transfers hand their results to CheckLumResult or its quiet form, which keep
 * DeadLinkFlag current and store the text in LinkErrorText. Callers that get only a value or a
 * cancel state back must look at that shared state to notice a failure.
 */
#include "access/target_link.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "access/register_image.h"
#include "access/run_access.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/handoff.h"
#include "link/link_options.h"

namespace melotax {

EmulatorHandle OpenedEmulatorHandle = 0;
char MonitorVersionText[kMonitorVersionTextSize] = {};
// Set when a result means the link is gone, and cleared by the next success, so it describes
// recent traffic rather than the whole session.
std::uint16_t DeadLinkFlag = 0;
// While nonzero, ReadTargetBlock and WriteTargetBlock return 1 without using the link. The
// single-value and Emu block functions do not test it.
std::uint16_t TransferCancel = 0;

namespace {

LinkEnvironment linkEnvironment;
std::unique_ptr<EmulatorLink> emulator;

// Results that mean the link is gone, not just one transfer failed.
constexpr std::uint32_t kDeadLinkCodes[] = {101, 117};
// A result that is reported but leaves the command error flag clear.
constexpr std::uint32_t kQuietResult = 116;
constexpr std::uint32_t kMaxFillChunk = 65536;
constexpr int kMaxPatternUnits = 16;

// Cuts the text to size - 1 bytes and terminates it. The size must be at least 1, or the
// subtraction wraps.
void CopyText(char* destination, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(destination, text.data(), n);
  destination[n] = '\0';
}

// The text goes into LinkErrorText before SetError is called with the word that refers to it. This
// function sets DeadLinkFlag but does not clear it: an ordinary failure leaves the flag as it was.
void ReportResult(std::uint32_t code) {
  NoBeepOnce = 1;
  std::string text;
  if (emulator) emulator->LumGetErrorString(code, text);
  SetLinkErrorText(text);
  // Besides the codes that say so, a sticky link error means the link is dead
  // until a reconnection.
  if (std::find(std::begin(kDeadLinkCodes), std::end(kDeadLinkCodes), code) != std::end(kDeadLinkCodes) ||
      (emulator && emulator->monitor().linkError() != 0))
    DeadLinkFlag = 1;
  SetError(ErrorWordLinkText, ErrorKind::Raw);
}

// Runs a link call on the GUI side's stack when called inside the task.
template <typename Call>
auto OnGuiStack(Call call) {
  // The result is held in a local until the stack is switched back, so the call must return a
  // value.
  EnterGuiStack();
  auto result = call();
  LeaveGuiStack();
  return result;
}

// Returns 0 for a failure and for no link, the same as for a stored zero; only the shared error
// state tells them apart. Here unit must be 1, 2 or 4, as the local buffer has four bytes.
std::uint32_t ReadUnit(std::uint32_t address, std::uint16_t unit) {
  if (!emulator) return 0;
  std::uint8_t bytes[4] = {};
  std::uint32_t length = unit;
  const std::uint32_t rc = emulator->LumReadMemory(MemRequest{unit, address}, length, bytes);
  if (rc != 0) {
    CheckLumResultQuiet(rc);
    return 0;
  }
  DeadLinkFlag = 0;
  std::uint32_t value = 0;
  if (unit == 1)
    value = bytes[0];
  else if (unit == 2) {
    std::uint16_t half = 0;
    std::memcpy(&half, bytes, 2);
    value = half;
  } else {
    std::memcpy(&value, bytes, 4);
  }
  return value;
}

// Bits above the unit are dropped: writing 0x1234 with unit 1 sends 0x34.
void WriteUnit(std::uint32_t address, std::uint32_t value, std::uint16_t unit) {
  if (!emulator) return;
  std::uint8_t bytes[4] = {};
  if (unit == 1)
    bytes[0] = static_cast<std::uint8_t>(value);
  else if (unit == 2) {
    const auto half = static_cast<std::uint16_t>(value);
    std::memcpy(bytes, &half, 2);
  } else {
    std::memcpy(bytes, &value, 4);
  }
  std::uint32_t length = unit;
  CheckLumResultQuiet(emulator->LumWriteMemory(MemRequest{unit, address}, length, bytes));
}

}  // namespace

// Must be called before OpenEmulator, which passes the stored environment to the link it creates.
void SetLinkEnvironment(const LinkEnvironment& environment) { linkEnvironment = environment; }

void SetLinkErrorText(const std::string& text) { CopyText(LinkErrorText, LinkErrorTextSize, text); }

// The caller borrows the pointer. It is null before OpenEmulator and after CloseEmulator;
// InitEmulator keeps the same object, so a pointer survives it.
EmulatorLink* Emulator() { return emulator.get(); }

std::uint32_t LinkTicks() { return emulator ? emulator->clock().tickMs() : GetTicks(); }

// Returns 0 when the link is ready and 1 after showing an error box. The link object is kept after
// a failed open, because the error text is read from it.
int OpenEmulator() {
  // The options are read from a copy: the command task reads OptionLine again.
  CopyText(FileBuffer, kFileBufferSize, std::string(OptionLine, strnlen(OptionLine, kOptionLineSize)));
  LinkOptions options;
  ParseLinkOptions(FileBuffer, options);

  emulator = std::make_unique<EmulatorLink>(linkEnvironment, options);
  // The stop poll leaves a free run alone while the program is being ended.
  emulator->monitor().watchStopRequest(StopRequestCode);
  LumOpenParams params;
  params.japanese = 1;
  OpenedEmulatorHandle = OnGuiStack([&] { return emulator->LumOpen(params); });
  if (OpenedEmulatorHandle == 0) {
    std::string text;
    emulator->LumGetErrorString(params.errorCode, text);
    ShowErrorBox(0, (text + "\nExit MELOTAX").c_str());
    return 1;
  }
  ErrorFlag = static_cast<std::uint16_t>(emulator->LumInit());
  if (ErrorFlag != 0) {
    std::string text;
    emulator->LumGetErrorString(ErrorFlag, text);
    SetLinkErrorText(text);
    ShowErrorBox(0, (text + "\nExit MELOTAX").c_str());
    return 1;
  }
  // The string carries the command out and the reply back, so it is built anew for each request.
  std::string reply(1, static_cast<char>(kMonitorCommandVersion));
  OnGuiStack([&] { return emulator->LumCommand(reply, 0); });
  CopyText(MonitorVersionText, kMonitorVersionTextSize, MonitorVersionLine(reply));
  return 0;
}

// Stops at the first byte outside 0x20 to 0x7F, so "ABC 1.0\r\nROM" gives "ABC 1.0". The length
// limit leaves room for the terminator that ShowMonitorVersion writes after the line.
std::string MonitorVersionLine(const std::string& reply) {
  const auto end = std::find_if(reply.begin(), reply.end(), [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte > 0x7F;
  });
  std::string line(reply.begin(), end);
  line.resize(std::min(line.size(), kMonitorVersionTextSize - 1));
  return line;
}

// The trace cache that a first start-up would allocate is not needed: the
// link carries no trace frames.
std::uint32_t InitEmulator(int) {
  if (!emulator) return 0;
  const std::uint32_t rc = CheckLumResult(OnGuiStack([] { return emulator->LumInit(); }));
  // Runs before InitTargetEnvironment sets the start PC and stack pointer in the image. Those then
  // differ from the held values and are sent at the next run start. The Config register read here
  // also decides the target's byte order there.
  FetchTargetRegisters();
  // The reconnected target has no run behind it, not even a served system call
  // or a failure of the link to report.
  RunKind = 0;
  RunLinkFailure = 0;
  return rc;
}

void ResetTarget() {
  if (emulator) CheckLumResult(OnGuiStack([] { return emulator->LumReset(); }));
}

// A second call does nothing. The link is closed before its object is destroyed, and its result is
// not reported.
void CloseEmulator() {
  if (!emulator) return;
  OnGuiStack([] { return emulator->LumClose(); });
  emulator.reset();
  OpenedEmulatorHandle = 0;
}

// Success clears DeadLinkFlag but leaves an earlier ErrorFlag standing. On failure ErrorFlag is
// assigned last, so it ends with the link code; for 116 it ends at 0, while 116 is still returned.
std::uint32_t CheckLumResult(std::uint32_t code) {
  if (code == 0) {
    DeadLinkFlag = 0;
    return 0;
  }
  ReportResult(code);
  ErrorFlag = code == kQuietResult ? 0 : static_cast<std::uint16_t>(code);
  return code;
}

// For callers that have no result to pass on: the text is still reported, but the code is not put
// into ErrorFlag here.
void CheckLumResultQuiet(std::uint32_t code) {
  if (code == 0)
    DeadLinkFlag = 0;
  else
    ReportResult(code);
}

std::uint32_t EmuRead8(std::uint32_t address) { return ReadUnit(address, 1); }
std::uint32_t EmuRead16(std::uint32_t address) { return ReadUnit(address, 2); }
std::uint32_t EmuRead32(std::uint32_t address) { return ReadUnit(address, 4); }
void EmuWrite8(std::uint32_t address, std::uint32_t value) { WriteUnit(address, value, 1); }
void EmuWrite16(std::uint32_t address, std::uint32_t value) { WriteUnit(address, value, 2); }
void EmuWrite32(std::uint32_t address, std::uint32_t value) { WriteUnit(address, value, 4); }

// Any unit other than 1 or 2 is read as 4, which keeps within ReadUnit's buffer.
std::uint32_t ReadTargetValue(std::uint32_t address, int unit) {
  return ReadUnit(address, static_cast<std::uint16_t>(unit == 1 || unit == 2 ? unit : 4));
}

void WriteTargetValue(std::uint32_t address, std::uint32_t value, int unit) {
  WriteUnit(address, value, static_cast<std::uint16_t>(unit == 1 || unit == 2 ? unit : 4));
}

// The buffer must hold length bytes even without a link, as it is filled with 0xFF first. The
// caller finds target data there only after a complete transfer.
std::uint32_t EmuReadBlock(std::uint8_t* buffer, std::uint32_t address, std::uint16_t length) {
  std::memset(buffer, 0xFF, length);
  if (!emulator || length == 0) return 0;
  std::uint32_t moved = length;
  const std::uint32_t rc = emulator->LumReadMemory(MemRequest{8, address}, moved, buffer);
  // A failed transfer may have left part of the buffer written.
  if (rc != 0) std::memset(buffer, 0xFF, length);
  return CheckLumResult(rc);
}

std::uint32_t EmuWriteBlock(const std::uint8_t* buffer, std::uint32_t address, std::uint16_t length) {
  if (!emulator || length == 0) return 0;
  std::uint32_t moved = length;
  return CheckLumResult(emulator->LumWriteMemory(MemRequest{8, address}, moved, buffer));
}

// The result tells only whether the transfer was cancelled. A link failure also returns 0, with
// 0xFF in the buffer and the error state set.
int ReadTargetBlock(std::uint8_t* buffer, std::uint32_t address, std::uint16_t length) {
  if (TransferCancel) {
    std::memset(buffer, 0xFF, length);
    return 1;
  }
  EmuReadBlock(buffer, address, length);
  return 0;
}

int WriteTargetBlock(const std::uint8_t* buffer, std::uint32_t address, std::uint16_t length) {
  if (TransferCancel) return 1;
  EmuWriteBlock(buffer, address, length);
  return 0;
}

// Length counts bytes and count counts pattern units. Unit code 1 means 2 bytes, 2 means 4, and
// others 1. With code 1, count 3 and length 16, the 6-byte pattern is written in chunks of 6, 6
// and 4. The pattern must hold the units used, of which those past the sixteenth are ignored.
int FillTargetMemory(std::uint32_t address, std::uint32_t length, int count, const std::uint8_t* pattern,
                     int unitCode) {
  if (!emulator || length == 0 || count <= 0) return 0;
  const std::uint16_t unit = unitCode == 1 ? 2 : unitCode == 2 ? 4 : 1;
  std::uint8_t copy[kMaxPatternUnits * 4] = {};
  const std::uint32_t patternLength = static_cast<std::uint32_t>(std::min(count, kMaxPatternUnits)) * unit;
  std::memcpy(copy, pattern, patternLength);
  // A single unit travels as a value; a longer pattern is written as memory
  // bytes and so must be in the target's byte order.
  if (patternLength != unit && !emulator->targetLittleEndian())
    for (std::uint32_t i = 0; i < patternLength; i += unit) std::reverse(copy + i, copy + i + unit);
  std::uint64_t done = 0;
  while (done < length) {
    // The sum is cut to 32 bits, so chunks after 0xFFFFFFFF continue at address 0.
    const auto at = static_cast<std::uint32_t>(address + done);
    std::uint32_t rc = 0;
    std::uint32_t chunk = 0;
    if (patternLength == unit) {
      // A one-unit fill of 0x18000 bytes takes two calls, 65536 and then 32768 bytes.
      chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(kMaxFillChunk, length - done));
      rc = emulator->LumFillMemory(MemRequest{unit, at}, chunk, unit, copy);
    } else {
      chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(patternLength, length - done));
      std::uint32_t moved = chunk;
      rc = emulator->LumWriteMemory(MemRequest{8, at}, moved, copy);
    }
    // Chunks already written stay in the target when a later one fails.
    if (rc != 0) {
      CheckLumResult(rc);
      return 1;
    }
    done += chunk;
  }
  // The loop passes only failures to CheckLumResult, so success clears the flag here.
  DeadLinkFlag = 0;
  return 0;
}

// Width serves as both access unit and byte count, and the buffer must hold that many bytes.
// Without a link the caller gets zeros, not the 0xFF of a block read.
std::uint32_t EmuInIo(std::uint32_t port, std::uint8_t* buffer, int width) {
  std::memset(buffer, 0, static_cast<std::size_t>(width));
  if (!emulator) return 0;
  MemRequest request{static_cast<std::uint16_t>(width), port};
  std::uint32_t length = static_cast<std::uint32_t>(width);
  return CheckLumResult(emulator->LumInIo(request, length, buffer));
}

std::uint32_t EmuOutIo(std::uint32_t port, const std::uint8_t* buffer, int width) {
  if (!emulator) return 0;
  MemRequest request{static_cast<std::uint16_t>(width), port};
  std::uint32_t length = static_cast<std::uint32_t>(width);
  return CheckLumResult(emulator->LumOutIo(request, length, buffer));
}

}  // namespace melotax
