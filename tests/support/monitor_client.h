// A raw client of the simulated board's ROM monitor over TCP, byte by byte,
// the way the debugger's driver speaks to it (a data byte 0xFF doubled, the
// break signal as 0xFF 0xF3). Independent of the debugger's own link: what it
// reads back is the board's word, not the link's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace melotax::test {

class MonitorClient {
 public:
  static constexpr int kAnswerTimeoutMs = 5000;

  // Connects to the board on 127.0.0.1; connected() tells whether it did.
  explicit MonitorClient(std::uint16_t port);
  ~MonitorClient();
  MonitorClient(const MonitorClient&) = delete;
  MonitorClient& operator=(const MonitorClient&) = delete;

  bool connected() const { return socket_ >= 0; }

  // Data bytes, one send each; false when the line is gone.
  bool send(const std::vector<std::uint8_t>& data);
  bool sendBreak();
  // Exactly `count` data bytes, or fewer when the board stays silent.
  std::vector<std::uint8_t> receive(std::size_t count, int timeoutMs = kAnswerTimeoutMs);
  std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& request, std::size_t answerLength);
  // Nothing more arrives within a short while.
  bool quiet();

  // The probe and the two zero bytes of a connection; false without the echo.
  bool Synchronise();
  // Target memory by the block read; none when the answer is short or its
  // acknowledge is missing.
  std::optional<std::vector<std::uint8_t>> ReadMemory(std::uint32_t start, std::uint32_t length);

 private:
  bool sendRaw(const std::uint8_t* bytes, std::size_t length);
  bool receiveRaw(std::uint8_t& byte, int timeoutMs);

  int socket_ = -1;
};

}  // namespace melotax::test
