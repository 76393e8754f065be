/*
 * Serves exact byte counts from a stream that delivers chunks of any size. pump appends what
 * arrived to input_, through the decoder in Telnet mode, and read and available work from that
 * queue.
 */
#include "stream_port.h"

#include <chrono>

#include "vozuzo/vozuzo.h"

namespace vozuzo {

int32_t StreamPort::write(const uint8_t* data, size_t length) {
  if (!telnet_) return stream_->writeAll(data, length);
  const std::vector<uint8_t> wire = telnetEscape(data, length);
  return stream_->writeAll(wire.data(), wire.size());
}

int32_t StreamPort::pump(uint32_t timeoutMs) {
  uint8_t chunk[4096];
  size_t got = 0;
  const int32_t rc = stream_->readSome(chunk, sizeof chunk, timeoutMs, got);
  if (rc != VOZUZO_OK) return rc;
  if (telnet_) decoder_.feed(chunk, got, input_);
  else input_.insert(input_.end(), chunk, chunk + got);
  return VOZUZO_OK;
}

int32_t StreamPort::read(uint8_t* data, size_t length, uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (input_.size() < length) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // One deadline spans all the pumps: with 100 ms allowed and a first chunk after 60, the next
    // wait is about 40. On a time-out the bytes already received stay queued for a later read.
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
  if (input_.empty()) pump(0);
  return input_.size();
}

int32_t StreamPort::sendBreak() {
  if (!telnet_) return stream_->sendLineBreak();
  // The pair goes straight to the stream, because write would double its 0xFF and turn it into
  // data.
  const uint8_t brk[2] = {kTelnetIac, kTelnetBreak};
  return stream_->writeAll(brk, sizeof brk);
}

}  // namespace vozuzo
