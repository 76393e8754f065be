#include "vozuzo/stream_port.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {
// Gathered bytes leave at the latest when this many are waiting.
constexpr size_t kSendThreshold = 64 * 1024;
// Room offered to each read from the stream.
constexpr size_t kReceiveChunk = 64 * 1024;
}  // namespace

StreamPort::StreamPort(std::unique_ptr<RawStream> stream, bool telnet)
    : stream_(std::move(stream)), telnet_(telnet), input_(2 * kReceiveChunk) {
  output_.reserve(kSendThreshold + 64);
}

StreamPort::~StreamPort() { flush(); }

int32_t StreamPort::flush() {
  if (output_.empty() || failed_) return failed_;
  const int32_t rc = stream_->writeAll(output_.data(), output_.size());
  output_.clear();
  if (rc == VOZUZO_ERR_COMMUNICATION) failed_ = rc;
  return rc;
}

int32_t StreamPort::write(const uint8_t* data, size_t length) {
  if (failed_) return failed_;
  if (telnet_)
    appendTelnetEscaped(output_, data, length);
  else
    output_.insert(output_.end(), data, data + length);
  return output_.size() >= kSendThreshold ? flush() : VOZUZO_OK;
}

int32_t StreamPort::pump(uint32_t timeoutMs) {
  // Make room at the end: move what is unread to the front, grow only when
  // it fills most of the buffer.
  if (input_.size() - inputEnd_ < kReceiveChunk) {
    const size_t unread = buffered();
    std::memmove(input_.data(), input_.data() + inputStart_, unread);
    inputStart_ = 0;
    inputEnd_ = unread;
    if (input_.size() - inputEnd_ < kReceiveChunk) input_.resize(inputEnd_ + kReceiveChunk);
  }
  size_t got = 0;
  const int32_t rc = stream_->readSome(input_.data() + inputEnd_, input_.size() - inputEnd_, timeoutMs, got);
  if (rc != VOZUZO_OK) {
    failed_ = rc;
    return rc;
  }
  inputEnd_ += telnet_ ? decoder_.decode(input_.data() + inputEnd_, got) : got;
  return VOZUZO_OK;
}

int32_t StreamPort::read(uint8_t* data, size_t length, uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  if (deferred_) return std::exchange(deferred_, 0);
  if (const int32_t rc = flush()) return rc;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The first wait is the caller's time-out as given, the later ones what is left of it.
  uint32_t wait = timeoutMs;
  while (buffered() < length) {
    if (failed_) return failed_;
    if (wait == 0) return VOZUZO_ERR_RECEIVE_TIMEOUT;
    const int32_t rc = pump(wait);
    if (rc != VOZUZO_OK) return rc;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    wait = left > 0 ? static_cast<uint32_t>(left) : 0;
  }
  std::memcpy(data, input_.data() + inputStart_, length);
  inputStart_ += length;
  if (inputStart_ == inputEnd_) inputStart_ = inputEnd_ = 0;
  return VOZUZO_OK;
}

size_t StreamPort::available() {
  if (const int32_t rc = flush()) deferred_ = rc;
  if (buffered() == 0 && !failed_) pump(0);
  // A broken line or a failed send counts as a waiting byte, so that the
  // caller's read reports it instead of polling for ever.
  return (failed_ || deferred_) && buffered() == 0 ? 1 : buffered();
}

int32_t StreamPort::sendBreak() {
  if (deferred_) return std::exchange(deferred_, 0);
  if (failed_) return failed_;
  if (!telnet_) {
    if (const int32_t rc = flush()) return rc;
    return stream_->sendLineBreak();
  }
  output_.insert(output_.end(), {kTelnetIac, kTelnetBreak});
  return flush();
}

}  // namespace vozuzo
