#include "vozuzo/telnet_codec.h"

namespace vozuzo {

std::vector<uint8_t> telnetEscape(const uint8_t* data, size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length + 8);
  for (size_t i = 0; i < length; ++i) {
    out.push_back(data[i]);
    if (data[i] == kTelnetIac) out.push_back(kTelnetIac);
  }
  return out;
}

void TelnetDecoder::feed(const uint8_t* data, size_t length, std::deque<uint8_t>& out) {
  constexpr uint8_t kWill = 0xFB, kDont = 0xFE;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = data[i];
    switch (state_) {
      case State::Data:
        if (b == kTelnetIac)
          state_ = State::Command;
        else
          out.push_back(b);
        break;
      case State::Command:
        if (b == kTelnetIac) {
          out.push_back(b);
          state_ = State::Data;
        } else {
          state_ = (b >= kWill && b <= kDont) ? State::Option : State::Data;
        }
        break;
      case State::Option:
        state_ = State::Data;
        break;
    }
  }
}

}  // namespace vozuzo
