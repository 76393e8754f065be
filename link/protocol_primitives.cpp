// Byte and field primitives with their byte-log lines and error-log entries.
#include "link/lum_errors.h"
#include "link/monitor_link.h"

namespace melotax {

// The clock, log and options are held by reference and must outlive the link; openDriver and
// blockReadTimeout read the options at each call.
MonitorLink::MonitorLink(const DriverTable& driver, LinkClock& clock, LinkLog& log, const LinkOptions& options)
    : driver_(UsableDriverTable(driver)), clock_(clock), log_(log), options_(options) {}

// Writes one Begin entry, three time entries and one End entry. It leaves linkError_ alone;
// callers set the error first.
void MonitorLink::logFailure(const char* label, uint32_t beginValue, uint32_t before, uint32_t timeoutMs,
                             uint32_t after, const char* endName, const char* endLabel, uint32_t endValue) {
  log_.VkdLogError(LogTag::Begin, log_.currentOpName(), label, beginValue);
  log_.VkdLogError(LogTag::Info, "B_TIME  ", "", before);
  log_.VkdLogError(LogTag::Info, "D_TIME  ", "", timeoutMs);
  log_.VkdLogError(LogTag::Info, "E_TIME  ", "", after);
  log_.VkdLogError(LogTag::End, endName, endLabel, endValue);
}

uint32_t MonitorLink::openDriver(const char* endName) {
  // Port kind 0 falls back to COM1.
  const uint32_t kind = options_.portKind == 0 ? kPortKindCom1 : options_.portKind;
  // The assignment is unconditional, so a successful open also clears a sticky error left by
  // earlier traffic.
  linkError_ =
      static_cast<uint32_t>(driver_.openDriver(static_cast<int32_t>(kind), static_cast<int32_t>(options_.portValue)));
  if (linkError_ != 0 && endName != nullptr) {
    log_.VkdLogError(LogTag::Begin, log_.currentOpName(), "LumOpen()", 0);
    log_.VkdLogError(LogTag::End, endName, "VkdError", linkError_);
  }
  return linkError_;
}

void MonitorLink::closeDriver() { driver_.closeDriver(); }

// Once linkError_ is set, nothing more reaches the driver or the log. Callers can therefore chain
// sends and receives and test the error once at the end.
uint32_t MonitorLink::sendByte(uint8_t byte, LogKind kind) {
  if (linkError_) return linkError_;
  const uint32_t before = clock_.tickMs();
  const int32_t rc = driver_.putChar(byte);
  const uint32_t after = clock_.tickMs();
  log_.VkdLogByte(LogDirection::Sent, kind, byte, rc != 0);
  if (rc != 0) {
    linkError_ = static_cast<uint32_t>(rc);
    // putChar takes no time-out; kByteTimeoutMs only fills the D_TIME entry.
    logFailure("VkdSndByte()", linkError_, before, kByteTimeoutMs, after, "VkdSndByte()", "data", byte);
  }
  return linkError_;
}

// With an error already pending, byte keeps the value the caller gave it, so callers initialise it
// first. A new failure stores the driver's own code, unlike VkdRcvAck.
uint32_t MonitorLink::receiveByte(uint8_t& byte, LogKind kind) {
  if (linkError_) return linkError_;
  const uint32_t before = clock_.tickMs();
  const int32_t rc = driver_.getChar(&byte, kByteTimeoutMs);
  const uint32_t after = clock_.tickMs();
  log_.VkdLogByte(LogDirection::Received, kind, byte, rc != 0);
  if (rc != 0) {
    linkError_ = static_cast<uint32_t>(rc);
    logFailure("VkdRcvByte()", linkError_, before, kByteTimeoutMs, after, "VkdRcvByte()", "data", byte);
  }
  return linkError_;
}

uint32_t MonitorLink::VkdSndByte(uint8_t byte) { return sendByte(byte, LogKind::Data); }
uint32_t MonitorLink::VkdSndCommand(MonitorCommand command) {
  return sendByte(static_cast<uint8_t>(command), LogKind::Command);
}

// Low byte first, whatever byte order the target has: 0x1234 goes out as 34, then 12.
uint32_t MonitorLink::VkdSndWord(uint16_t value) {
  VkdSndByte(static_cast<uint8_t>(value));
  return VkdSndByte(static_cast<uint8_t>(value >> 8));
}

// Low word first, so 0xA0010000 travels as 00, 00, 01, A0.
uint32_t MonitorLink::VkdSndLong(uint32_t value) {
  VkdSndWord(static_cast<uint16_t>(value));
  return VkdSndWord(static_cast<uint16_t>(value >> 16));
}

uint32_t MonitorLink::VkdRcvByte(uint8_t& byte) { return receiveByte(byte, LogKind::Data); }

uint32_t MonitorLink::VkdRcvWord(uint16_t& value) {
  uint8_t lo = 0, hi = 0;
  VkdRcvByte(lo);
  VkdRcvByte(hi);
  // If an error was pending on entry, both halves are still 0 and value becomes 0 rather than
  // being kept.
  value = static_cast<uint16_t>(lo | (hi << 8));
  return linkError_;
}

uint32_t MonitorLink::VkdRcvLong(uint32_t& value) {
  uint16_t lo = 0, hi = 0;
  VkdRcvWord(lo);
  VkdRcvWord(hi);
  value = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
  return linkError_;
}

// Accepts whatever byte arrives and leaves its meaning to the caller: receiveAck demands
// kMonitorAck, while VkdFill takes non-zero as busy and 0 as done.
uint32_t MonitorLink::VkdRcvAck(uint8_t& byte, uint32_t timeoutMs) {
  byte = 0xFF;
  if (linkError_) return linkError_;
  const uint32_t before = clock_.tickMs();
  const int32_t rc = driver_.getChar(&byte, timeoutMs);
  const uint32_t after = clock_.tickMs();
  // A failed wait must not leave behind a 0 or 0x06 that would read as an answer.
  if (rc != 0) byte = 0xFF;
  log_.VkdLogByte(LogDirection::Received, LogKind::Reply, byte, rc != 0);
  if (rc != 0) {
    // A missing acknowledge counts as loss of step, so this error replaces the driver's code.
    linkError_ = LumErrSequence;
    logFailure("VkdRcvAck()", LumErrSequence, before, timeoutMs, after, "VkdRcvAck() ", "Ack.code", byte);
  }
  return linkError_;
}

uint32_t MonitorLink::receiveAck(MonitorCommand command) {
  uint8_t ack = 0;
  const uint32_t timeoutMs = AckTimeoutMs(command);
  const uint32_t before = clock_.tickMs();
  // A failed wait is logged in VkdRcvAck itself, so only a wrong byte gets its entry here.
  if (VkdRcvAck(ack, timeoutMs) == 0 && ack != kMonitorAck) {
    // A byte lost, added or changed on the line: what came with the answer
    // cannot be trusted, and every later answer would be shifted.
    linkError_ = LumErrSequence;
    logFailure("VkdRcvAck()", LumErrSequence, before, timeoutMs, clock_.tickMs(), "VkdRcvAck() ", "Ack.code", ack);
  }
  return linkError_;
}

// Block data gets no byte-log lines. The time-out comes from the caller because it grows with the
// length.
uint32_t MonitorLink::receiveBlock(uint8_t* buffer, uint32_t length, uint32_t timeoutMs) {
  if (linkError_) return linkError_;
  const uint32_t before = clock_.tickMs();
  const int32_t rc = driver_.getBlock(buffer, length, timeoutMs);
  const uint32_t after = clock_.tickMs();
  if (rc != 0) {
    linkError_ = static_cast<uint32_t>(rc);
    logFailure("VkdRcvBlock()", 0, before, timeoutMs, after, "VkdRcvBlock() ", "VkdError", linkError_);
  }
  return linkError_;
}

// putBlock is given no time limit either. The Begin entry carries 0 and the End entry the error
// code.
uint32_t MonitorLink::sendBlock(const uint8_t* buffer, uint32_t length) {
  if (linkError_) return linkError_;
  const uint32_t before = clock_.tickMs();
  const int32_t rc = driver_.putBlock(buffer, length);
  const uint32_t after = clock_.tickMs();
  if (rc != 0) {
    linkError_ = static_cast<uint32_t>(rc);
    logFailure("VkdSndBlock()", 0, before, kByteTimeoutMs, after, "VkdSndBlock() ", "VkdError", linkError_);
  }
  return linkError_;
}

}  // namespace melotax
