// Telnet-style framing of the TCP link: data byte 0xFF travels doubled, and
// 0xFF followed by another byte is a command (0xF3 = break).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vozuzo {

inline constexpr uint8_t kTelnetIac = 0xFF;
inline constexpr uint8_t kTelnetBreak = 0xF3;

std::vector<uint8_t> telnetEscape(const uint8_t* data, size_t length);

// Decodes a received stream; commands are dropped (options of WILL/WONT/DO/DONT too).
class TelnetDecoder {
 public:
  void feed(const uint8_t* data, size_t length, std::deque<uint8_t>& out);

 private:
  enum class State { Data, Command, Option } state_ = State::Data;
};

}  // namespace vozuzo
