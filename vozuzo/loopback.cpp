/*
 * Runs the peer inside the caller's own write and break calls: its answers are queued at once, and
 * reads take them in order.
 */
#include "vozuzo/loopback.h"

#include "vozuzo/vozuzo.h"

namespace vozuzo {

int32_t LoopbackPort::write(const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) peer_.onHostByte(data[i], replies_);
  return VOZUZO_OK;
}

int32_t LoopbackPort::read(uint8_t* data, size_t length, uint32_t timeoutMs) {
  for (size_t i = 0; i < length; ++i) {
    // The peer answers synchronously: nothing queued now means nothing will come.
    if (replies_.empty()) {
      // Bytes already taken are not put back: asking for 4 with 3 queued uses up the 3 and then
      // times out.
      clock_.advance(timeoutMs);
      return VOZUZO_ERR_RECEIVE_TIMEOUT;
    }
    data[i] = replies_.front();
    replies_.pop_front();
  }
  return VOZUZO_OK;
}

size_t LoopbackPort::available() { return replies_.size(); }

int32_t LoopbackPort::sendBreak() {
  peer_.onBreak(replies_);
  return VOZUZO_OK;
}

}  // namespace vozuzo
