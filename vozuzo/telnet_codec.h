// Telnet-style framing of the TCP link: data byte 0xFF travels doubled, and
// 0xFF followed by another byte is a command (0xF3 = break).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vozuzo {

inline constexpr uint8_t kTelnetIac = 0xFF;
inline constexpr uint8_t kTelnetBreak = 0xF3;

// Appends `data` to `out` with every 0xFF doubled.
void appendTelnetEscaped(std::vector<uint8_t>& out, const uint8_t* data, size_t length);

// Decodes a received stream; commands are dropped (options of WILL/WONT/DO/DONT
// too). A sequence may be split across calls.
class TelnetDecoder {
 public:
  // Decodes `length` received bytes in place and returns how many data bytes
  // they hold, now at the front of `data`.
  size_t decode(uint8_t* data, size_t length);

 private:
  enum class State { Data, Command, Option } state_ = State::Data;
};

}  // namespace vozuzo
