// Synchronisation with the monitor and the checks of a full connection.
#include <algorithm>

#include "link/lum_errors.h"
#include "link/monitor_link.h"

namespace melotax {

namespace {

constexpr uint8_t kProbe = static_cast<uint8_t>(MonitorCommand::Probe);
constexpr uint32_t kProbeWaitMs = 500;
constexpr uint32_t kEchoSettleStepMs = 100;
constexpr int kSerialProbes = 10;
constexpr int kOtherProbes = 5;
constexpr uint32_t kVersionBlockBytes = 128;
// Input left from before the reconnection (a late answer, a flood of noise)
// is read and dropped until the line has been quiet this long, but for no
// longer than the limit: a peer that never stops talking is probed anyway.
constexpr uint32_t kStaleQuietMs = 50;
constexpr uint32_t kStalePollMs = 10;
constexpr uint32_t kStaleLimitMs = 3000;
constexpr uint32_t kStaleChunk = 4096;
constexpr size_t kVersionTextLimit = 127;  // a 128-character buffer with its NUL

}  // namespace

bool MonitorLink::probeOnce(uint32_t& echoes, bool& sendFailed) {
  // The probe goes straight to the driver: it must be tried even after a failed reopen.
  const int32_t sent = driver_.putChar(kProbe);
  log_.VkdLogByte(LogDirection::Sent, LogKind::Command, kProbe, sent != 0);
  if (sent != 0) {
    sendFailed = true;
    return false;
  }
  pushOutput();
  VkdDelay(kProbeWaitMs);
  if (driver_.getCheck() <= 0) return false;
  uint8_t reply = 0;
  const int32_t rc = driver_.getChar(&reply, kProbeReplyTimeoutMs);
  log_.VkdLogByte(LogDirection::Received, LogKind::Reply, reply, rc != 0);
  if (rc != 0 || reply != kProbe) return false;
  ++echoes;
  return true;
}

uint32_t MonitorLink::dropWaitingBytes() {
  uint32_t echoes = 0;
  while (driver_.getCheck() > 0) {
    uint8_t b = 0;
    const int32_t rc = driver_.getChar(&b, kProbeReplyTimeoutMs);
    log_.VkdLogByte(LogDirection::Received, LogKind::Reply, b, rc != 0);
    if (rc != 0) break;
    if (b == kProbe) ++echoes;
  }
  return echoes;
}

bool MonitorLink::echoesInStep(uint32_t owed) {
  // Echoes owed by unanswered probes that came within the last probe's wait
  // are dropped: left waiting they would shift every later reply by a byte.
  const uint32_t inTime = dropWaitingBytes();
  if (inTime >= owed) return true;
  // One that comes later still, within a probe's wait, is a late answer: the
  // echo taken may have been an earlier probe's, and the monitor answers later
  // than a probe waits. None: those probes were never answered.
  for (uint32_t waited = 0; waited < kProbeWaitMs; waited += kEchoSettleStepMs) {
    VkdDelay(kEchoSettleStepMs);
    if (dropWaitingBytes() > 0) return false;
  }
  return true;
}

uint32_t MonitorLink::failNoMonitor() {
  linkError_ = LumErrNoMonitor;
  log_.VkdLogError(LogTag::Begin, log_.currentOpName(), "VkdConnect()", 0);
  log_.VkdLogError(LogTag::End, "VkdConnect()", "VkdError", LumErrNoMonitor);
  return linkError_;
}

void MonitorLink::drainStaleInput() {
  std::array<uint8_t, kStaleChunk> sink{};
  uint32_t dropped = 0;
  const uint32_t start = clock_.tickMs();
  uint32_t lastByte = start;
  for (;;) {
    const int32_t waiting = driver_.getCheck();
    if (waiting > 0) {
      const uint32_t n = std::min(static_cast<uint32_t>(waiting), kStaleChunk);
      if (driver_.getBlock(sink.data(), n, kProbeReplyTimeoutMs) != 0) break;
      dropped += n;
      lastByte = clock_.tickMs();
    } else if (dropped == 0 || clock_.tickMs() - lastByte >= kStaleQuietMs) {
      break;
    } else {
      VkdDelay(kStalePollMs);
    }
    if (clock_.tickMs() - start >= kStaleLimitMs) break;
  }
  if (dropped != 0) log_.VkdLogApi(LogTag::Info, "VkdConnect()", "stale", dropped);
}

uint32_t MonitorLink::VkdConnect(bool full) {
  cache_.valid = false;
  cache_.enabled = true;
  forgetTargetState();
  if (linkError_ != 0) {
    closeDriver();
    VkdDelay(100);
    openDriver(nullptr);
    VkdDelay(300);
    if (linkError_ == 0) VkdSndCommand(MonitorCommand::EndConversation);
    pushOutput();
    VkdDelay(200);
  } else {
    VkdDelay(500);
  }
  drainStaleInput();
  const bool serial = options_.portKind >= kPortKindCom1 && options_.portKind <= kPortKindCom8;
  const int tries = serial ? kSerialProbes : kOtherProbes;
  uint32_t echoes = 0;
  int probes = 0;
  bool connected = false;
  bool sendFailed = false;
  while (probes < tries && !connected && !sendFailed) {
    ++probes;
    connected = probeOnce(echoes, sendFailed);
  }
  // A late answer is a time-out, never another kind of board.
  if (!connected || !echoesInStep(static_cast<uint32_t>(probes) - echoes)) return failNoMonitor();
  linkError_ = 0;
  VkdSndCommand(MonitorCommand::Sync);
  VkdSndCommand(MonitorCommand::Sync);
  VkdResetState();
  if (full) {
    VkdCheckMonitorId();
    VkdCheckRomSum();
    VkdReadVersion();
  }
  // Before anything else: no break word of a run cut short stays in the code.
  liftPlantedWords();
  return linkError_;
}

void MonitorLink::VkdResetState() {
  linkState_ = kLinkConnected;
  linkError_ = 0;
  breakSent_ = false;
  expectedMonitorId_ = kExpectedMonitorId;
}

uint32_t MonitorLink::VkdCheckMonitorId() {
  uint32_t id = 0;
  monitorInfoBlock_ = 0;
  VkdSndCommand(MonitorCommand::Identify);
  VkdRcvLong(id);
  VkdRcvLong(monitorInfoBlock_);
  if (linkError_ == 0 && id != expectedMonitorId_) linkError_ = LumErrWrongBoard;
  return linkError_;
}

uint32_t MonitorLink::VkdCheckRomSum() {
  uint32_t start = 0, end = 0, stored = 0, computed = 0;
  VkdSndCommand(MonitorCommand::StoredRomSum);
  VkdRcvLong(start);
  VkdRcvLong(end);
  VkdRcvLong(stored);
  VkdSndCommand(MonitorCommand::ComputeRomSum);
  VkdSndLong(start);
  VkdSndLong(end);
  VkdRcvLong(computed);
  if (linkError_ == 0 && stored != computed) linkError_ = LumErrRomChecksum;
  return linkError_;
}

uint32_t MonitorLink::VkdReadVersion() {
  std::array<uint8_t, kVersionBlockBytes> block{};
  VkdRcvBlock(monitorInfoBlock_, block.data(), kVersionBlockBytes, 1);
  if (linkError_) return linkError_;
  // Three NUL-terminated strings; one that runs to the end of the block ends there.
  std::string parts[3];
  size_t at = 0;
  for (std::string& part : parts) {
    while (at < block.size() && block[at] != 0) part.push_back(static_cast<char>(block[at++]));
    if (at < block.size()) ++at;
  }
  std::string text = parts[0] + "\nROM: " + parts[1] + " (" + parts[2] + ")\n";
  text.resize(std::min(text.size(), kVersionTextLimit));
  versionText_ = text;
  return linkError_;
}

}  // namespace melotax
