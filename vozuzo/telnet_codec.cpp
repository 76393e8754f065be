/*
 * Doubles 0xFF in outgoing data and removes the doubling and the commands from incoming data,
 * copying whole runs between 0xFF bytes.
 */
#include "vozuzo/telnet_codec.h"

#include <cstring>

namespace vozuzo {

void appendTelnetEscaped(std::vector<uint8_t>& out, const uint8_t* data, size_t length) {
  const uint8_t* const end = data + length;
  while (data < end) {
    const auto* iac = static_cast<const uint8_t*>(std::memchr(data, kTelnetIac, static_cast<size_t>(end - data)));
    // The run takes its 0xFF along and a second one follows: 01 FF 02 goes out as 01 FF, FF, 02.
    const uint8_t* const runEnd = iac ? iac + 1 : end;
    out.insert(out.end(), data, runEnd);
    if (!iac) break;
    out.push_back(kTelnetIac);
    data = runEnd;
  }
}

size_t TelnetDecoder::decode(uint8_t* data, size_t length) {
  constexpr uint8_t kWill = 0xFB, kDont = 0xFE;
  // `out` never passes `in`, so decoding in place cannot overwrite unread bytes. For 41 FF FF 42
  // the result is 41 FF 42 and the return value 3.
  size_t in = 0, out = 0;
  while (in < length) {
    if (state_ == State::Data) {
      // Data runs up to the next IAC move as a whole.
      const auto* iac = static_cast<const uint8_t*>(std::memchr(data + in, kTelnetIac, length - in));
      const size_t run = iac ? static_cast<size_t>(iac - (data + in)) : length - in;
      if (out != in) std::memmove(data + out, data + in, run);
      out += run;
      in += run;
      if (!iac) break;
      ++in;
      state_ = State::Command;
      continue;
    }
    const uint8_t b = data[in++];
    if (state_ == State::Command && b == kTelnetIac) {
      data[out++] = b;
      state_ = State::Data;
    } else if (state_ == State::Command) {
      // 0xFB to 0xFE are followed by an option byte, which must be dropped too; others, such as
      // 0xF3, end here.
      state_ = (b >= kWill && b <= kDont) ? State::Option : State::Data;
    } else {
      state_ = State::Data;  // the option byte
    }
  }
  return out;
}

}  // namespace vozuzo
