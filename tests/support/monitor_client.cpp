/*
 * Talks to the monitor on one socket, with a system call for each data byte. ReadMemory and
 * Synchronise build on exchange, which sends a request with 0xFF doubled and then collects the
 * answer with the doubling removed. A silent or closed line shows as a short or empty answer, so
 * callers must check the length.
 */
#include "tests/support/monitor_client.h"

#include <poll.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace melotax::test {

namespace {

constexpr std::uint8_t kTelnetIac = 0xFF;
constexpr std::uint8_t kTelnetBreak = 0xF3;
constexpr std::uint8_t kProbe = 0xAA;
constexpr std::uint8_t kBlockRead = 'P';
constexpr std::uint8_t kAck = 0x06;
constexpr int kQuietMs = 100;

// Lowest byte first, whatever the board's byte order: 0x80001234 goes out as 34 12 00 80.
void PutLong(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

MonitorClient::MonitorClient(std::uint16_t port) {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (socket_ >= 0 && ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket_);
    socket_ = -1;
  }
  const int yes = 1;
  if (socket_ >= 0) ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

MonitorClient::~MonitorClient() {
  if (socket_ >= 0) ::close(socket_);
}

bool MonitorClient::send(const std::vector<std::uint8_t>& data) {
  for (std::uint8_t byte : data) {
    const std::uint8_t doubled[2] = {byte, byte};
    if (!sendRaw(doubled, byte == kTelnetIac ? 2 : 1)) return false;
  }
  return true;
}

bool MonitorClient::sendBreak() {
  const std::uint8_t pair[2] = {kTelnetIac, kTelnetBreak};
  return sendRaw(pair, 2);
}

std::vector<std::uint8_t> MonitorClient::receive(std::size_t count, int timeoutMs) {
  std::vector<std::uint8_t> data;
  while (data.size() < count) {
    std::uint8_t byte = 0;
    // The timeout starts afresh for each raw byte, so a slow answer can take far longer than
    // timeoutMs in all.
    if (!receiveRaw(byte, timeoutMs)) break;
    if (byte == kTelnetIac && !receiveRaw(byte, timeoutMs)) break;  // the second 0xFF of the pair
    data.push_back(byte);
  }
  return data;
}

std::vector<std::uint8_t> MonitorClient::exchange(const std::vector<std::uint8_t>& request, std::size_t answerLength) {
  if (!send(request)) return {};
  return receive(answerLength);
}

// A byte that does arrive is consumed, so read the expected answer before calling this.
bool MonitorClient::quiet() { return receive(1, kQuietMs).empty(); }

bool MonitorClient::Synchronise() {
  if (exchange({kProbe}, 1) != std::vector<std::uint8_t>{kProbe}) return false;
  return send({0x00, 0x00});
}

std::optional<std::vector<std::uint8_t>> MonitorClient::ReadMemory(std::uint32_t start, std::uint32_t length) {
  std::vector<std::uint8_t> request{kBlockRead};
  PutLong(request, start);
  // The second address is one past the last byte: start 0x1000 and length 0x10 send 0x1000 and
  // 0x1010, and the answer is 17 bytes, the last being the acknowledge.
  PutLong(request, start + length);
  std::vector<std::uint8_t> answer = exchange(request, length + 1);
  if (answer.size() != length + 1 || answer.back() != kAck) return std::nullopt;
  answer.pop_back();
  return answer;
}

bool MonitorClient::sendRaw(const std::uint8_t* bytes, std::size_t length) {
  // MSG_NOSIGNAL makes a closed line return false instead of raising SIGPIPE, which would end the
  // test program.
  return socket_ >= 0 && ::send(socket_, bytes, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

bool MonitorClient::receiveRaw(std::uint8_t& byte, int timeoutMs) {
  pollfd readable{socket_, POLLIN, 0};
  // On a hang-up poll() reports the socket and recv() then yields no byte, so it ends as a timeout
  // does, with false.
  return socket_ >= 0 && ::poll(&readable, 1, timeoutMs) > 0 && ::recv(socket_, &byte, 1, 0) == 1;
}

}  // namespace melotax::test
