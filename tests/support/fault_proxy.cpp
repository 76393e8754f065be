/*
 * Relays bytes between each accepted host connection and a board connection of its own, on one
 * thread that Serve runs around poll(). FromHost looks for the armed trigger in the unframed host
 * bytes; after it, PassAnswerByte counts the board's data bytes and strikes one of them. The mutex
 * guards the fault's settings and progress, which Arm resets from the test's thread, while
 * connections_ belongs to the proxy thread until the destructor has joined it. Arm must come
 * before the traffic it is to catch, since earlier bytes are not matched.
 */
#include "tests/support/fault_proxy.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace melotax::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kIac = 0xFF;
constexpr std::uint8_t kWill = 0xFB;
constexpr std::uint8_t kDont = 0xFE;
// Changes a byte into one the monitor never puts in its place: an
// acknowledge becomes another byte, a stop byte one below the stop bytes.
constexpr std::uint8_t kGarbleMask = 0x41;
constexpr int kIdlePollMs = 100;
constexpr std::size_t kReadChunk = 4096;

// Where one direction stands in the framing. It is kept between reads because a chunk can end
// right after a 0xFF. Command means a 0xFF was just read; Option means one more byte belongs to a
// command from 0xFB to 0xFE.
enum class Telnet { Data, Command, Option };

int ConnectTo(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void PutData(std::vector<std::uint8_t>& out, std::uint8_t byte) {
  out.push_back(byte);
  if (byte == kIac) out.push_back(kIac);
}

}  // namespace

// Owns both sockets, so erasing a connection from the list hangs up on the host and the board
// together.
struct FaultProxy::Connection {
  int host = -1;
  int board = -1;
  Telnet fromHost = Telnet::Data;
  Telnet fromBoard = Telnet::Data;
  std::vector<std::uint8_t> window;  // the host's last data bytes, as long as the trigger
  std::vector<std::uint8_t> toHost;  // framed bytes of this round for the host
  std::vector<std::uint8_t> held;    // framed bytes held back by a delay
  Clock::time_point releaseAt{};

  ~Connection() {
    if (host >= 0) ::close(host);
    if (board >= 0) ::close(board);
  }
};

FaultProxy::FaultProxy(std::uint16_t boardPort) : boardPort_(boardPort) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return;
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port was left at 0, so the system picks a free one and getsockname reads it back. On
  // failure port_ stays 0, started() is false and no thread runs.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

FaultProxy::~FaultProxy() {
  // The flag is set before the wake byte, so Serve finds it when poll() returns. The join comes
  // before the clean-up because the thread uses the connections and descriptors until it ends.
  stop_ = true;
  if (wakeWrite_ >= 0) {
    const char wake = 0;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &wake, 1);
  }
  if (thread_.joinable()) thread_.join();
  connections_.clear();
  for (int fd : {listener_, wakeRead_, wakeWrite_})
    if (fd >= 0) ::close(fd);
}

std::string FaultProxy::portMapping() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

void FaultProxy::Arm(const Fault& fault, std::function<void()> onStrike) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = fault;
  onStrike_ = std::move(onStrike);
  armed_ = true;
  triggered_ = false;
  seen_ = 0;
  answersPassed_ = 0;
  struck_ = false;
}

void FaultProxy::PointAt(std::uint16_t boardPort) { boardPort_ = boardPort; }

void FaultProxy::Accept() {
  const int host = ::accept(listener_, nullptr, nullptr);
  if (host < 0) return;
  auto c = std::make_unique<Connection>();
  c->host = host;
  const int yes = 1;
  ::setsockopt(host, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  c->board = ConnectTo(boardPort_);
  // No board behind the proxy: the debugger finds the line closed at once.
  if (c->board >= 0) connections_.push_back(std::move(c));
}

bool FaultProxy::FromHost(Connection& c) {
  std::uint8_t buffer[kReadChunk];
  const ssize_t n = ::recv(c.host, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  std::vector<std::uint8_t> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (ssize_t i = 0; i < n; ++i) {
    const std::uint8_t b = buffer[i];
    switch (c.fromHost) {
      case Telnet::Data:
        if (b == kIac) {
          c.fromHost = Telnet::Command;
          continue;
        }
        break;
      case Telnet::Command:
        if (b != kIac) {
          // A command of the framing (the break signal): passed on as it is.
          c.fromHost = b >= kWill && b <= kDont ? Telnet::Option : Telnet::Data;
          out.push_back(kIac);
          out.push_back(b);
          continue;
        }
        c.fromHost = Telnet::Data;
        break;
      case Telnet::Option:
        c.fromHost = Telnet::Data;
        out.push_back(b);
        continue;
    }
    PutData(out, b);
    if (!armed_ || triggered_ || fault_.trigger.empty()) continue;
    c.window.push_back(b);
    if (c.window.size() > fault_.trigger.size()) c.window.erase(c.window.begin());
    // The window slides over data bytes and outlives one read, so a trigger split between chunks
    // still matches. Matches may overlap: with trigger 1 1 and occurrence 2, the bytes 1 1 1 match
    // at the second and third byte, and the third sets the fault off.
    if (c.window == fault_.trigger && ++seen_ == fault_.occurrence) {
      triggered_ = true;
      answersPassed_ = 0;
    }
  }
  return WriteAll(c.board, out);
}

bool FaultProxy::PassAnswerByte(Connection& c, std::uint8_t byte) {
  // While anything is held, later bytes queue behind it, so a delay never changes the order of the
  // answer.
  std::vector<std::uint8_t>& out = c.held.empty() ? c.toHost : c.held;
  if (!triggered_ || struck_) {
    PutData(out, byte);
    return true;
  }
  // With skip 2 and an answer A B C, A and B pass and C is struck. Setting struck_ then lets
  // everything after it through until the next Arm.
  if (answersPassed_ < fault_.skip) {
    ++answersPassed_;
    PutData(out, byte);
    return true;
  }
  struck_ = true;
  switch (fault_.action) {
    case FaultAction::Drop:
      return true;
    case FaultAction::Add:
      PutData(out, byte);
      PutData(out, kAddedByte);
      return true;
    case FaultAction::Garble:
      // An acknowledge 0x06, for example, becomes 0x47.
      PutData(out, static_cast<std::uint8_t>(byte ^ kGarbleMask));
      return true;
    case FaultAction::Delay:
      c.releaseAt = Clock::now() + std::chrono::milliseconds(fault_.delayMs);
      // The byte makes the held queue non-empty, which is what sends the following bytes there
      // too.
      PutData(c.held, byte);
      return true;
    case FaultAction::Close:
      return false;
  }
  return true;
}

bool FaultProxy::FromBoard(Connection& c) {
  std::uint8_t buffer[kReadChunk];
  const ssize_t n = ::recv(c.board, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  bool open = true;
  bool strikes = false;
  std::function<void()> onStrike;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool struckBefore = struck_;
    for (ssize_t i = 0; i < n && open; ++i) {
      const std::uint8_t b = buffer[i];
      std::vector<std::uint8_t>& out = c.held.empty() ? c.toHost : c.held;
      switch (c.fromBoard) {
        case Telnet::Data:
          if (b == kIac)
            c.fromBoard = Telnet::Command;
          else
            open = PassAnswerByte(c, b);
          continue;
        case Telnet::Command:
          if (b == kIac) {
            c.fromBoard = Telnet::Data;
            open = PassAnswerByte(c, b);
          } else {
            c.fromBoard = b >= kWill && b <= kDont ? Telnet::Option : Telnet::Data;
            out.push_back(kIac);
            out.push_back(b);
          }
          continue;
        case Telnet::Option:
          c.fromBoard = Telnet::Data;
          out.push_back(b);
          continue;
      }
    }
    strikes = !struckBefore && struck_;
    // The callback is copied under the lock but runs after its release; a callback that calls Arm
    // would otherwise deadlock on the mutex.
    if (strikes) onStrike = onStrike_;
  }
  // On a Close, the bytes ahead of the struck one still go out here; the rest of the chunk is
  // discarded.
  const bool written = WriteAll(c.host, c.toHost);
  c.toHost.clear();
  // A closed line is closed at once, before whatever the strike goes on to do.
  if (!open) ::shutdown(c.host, SHUT_RDWR);
  if (strikes && onStrike) onStrike();
  return open && written;
}

// True also when nothing is due yet; false means the host could not be written to. Once the queue
// is empty, answers go straight to the host again.
bool FaultProxy::FlushHeld(Connection& c, bool force) {
  if (c.held.empty() || (!force && Clock::now() < c.releaseAt)) return true;
  const bool written = WriteAll(c.host, c.held);
  c.held.clear();
  return written;
}

int FaultProxy::NextWakeMs() const {
  int wait = kIdlePollMs;
  for (const auto& c : connections_) {
    if (c->held.empty()) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->releaseAt - Clock::now()).count();
    // The earliest release shortens the wait: 30 ms left gives 30, 250 ms left gives the 100 ms
    // cap and another round, and an overdue release gives 0.
    wait = std::min<int>(wait, static_cast<int>(std::max<long long>(left, 0)));
  }
  return wait;
}

void FaultProxy::Serve() {
  while (!stop_) {
    std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& c : connections_) {
      fds.push_back({c->host, POLLIN, 0});
      fds.push_back({c->board, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), NextWakeMs()) < 0) continue;
    if (stop_) break;
    const std::size_t count = connections_.size();
    std::vector<bool> keep(count, true);
    for (std::size_t i = 0; i < count; ++i) {
      Connection& c = *connections_[i];
      // Two entries per connection follow the wake pipe and the listener: connection 0 uses
      // entries 2 and 3, connection 1 uses 4 and 5.
      const pollfd& host = fds[2 + 2 * i];
      const pollfd& board = fds[3 + 2 * i];
      if (host.revents & (POLLIN | POLLHUP | POLLERR)) keep[i] = FromHost(c);
      if (keep[i] && (board.revents & (POLLIN | POLLHUP | POLLERR))) keep[i] = FromBoard(c);
      if (keep[i]) keep[i] = FlushHeld(c, false);
    }
    // Erasing from the back keeps the lower indices in step with keep. Accept comes last, because
    // a connection added earlier would have no poll entry in this round.
    for (std::size_t i = count; i-- > 0;)
      if (!keep[i]) connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    if (fds[1].revents & POLLIN) Accept();
  }
}

}  // namespace melotax::test
