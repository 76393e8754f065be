#include "vozuzo/stream_port.h"

#include <chrono>

#include "vozuzo/vozuzo.h"

namespace vozuzo {

int32_t StreamPort::write(const uint8_t* data, size_t length) {
  if (failed_) return failed_;
  int32_t rc = VOZUZO_OK;
  if (!telnet_) {
    rc = stream_->writeAll(data, length);
  } else {
    const std::vector<uint8_t> wire = telnetEscape(data, length);
    rc = stream_->writeAll(wire.data(), wire.size());
  }
  if (rc == VOZUZO_ERR_COMMUNICATION) failed_ = rc;
  return rc;
}

int32_t StreamPort::pump(uint32_t timeoutMs) {
  uint8_t chunk[4096];
  size_t got = 0;
  const int32_t rc = stream_->readSome(chunk, sizeof chunk, timeoutMs, got);
  if (rc != VOZUZO_OK) {
    failed_ = rc;
    return rc;
  }
  if (telnet_)
    decoder_.feed(chunk, got, input_);
  else
    input_.insert(input_.end(), chunk, chunk + got);
  return VOZUZO_OK;
}

int32_t StreamPort::read(uint8_t* data, size_t length, uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (input_.size() < length) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (failed_) return failed_;
    if (left <= 0) return VOZUZO_ERR_RECEIVE_TIMEOUT;
    const int32_t rc = pump(static_cast<uint32_t>(left));
    if (rc != VOZUZO_OK) return rc;
  }
  for (size_t i = 0; i < length; ++i) {
    data[i] = input_.front();
    input_.pop_front();
  }
  return VOZUZO_OK;
}

size_t StreamPort::available() {
  if (input_.empty() && !failed_) pump(0);
  // A broken line counts as a waiting byte, so that the caller's read reports it
  // instead of polling a dead line for ever.
  return failed_ && input_.empty() ? 1 : input_.size();
}

int32_t StreamPort::sendBreak() {
  if (failed_) return failed_;
  if (!telnet_) return stream_->sendLineBreak();
  const uint8_t brk[2] = {kTelnetIac, kTelnetBreak};
  return stream_->writeAll(brk, sizeof brk);
}

}  // namespace vozuzo
