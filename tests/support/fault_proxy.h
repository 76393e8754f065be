// A TCP proxy between the debugger and the simulated board that strikes one
// fault into the line: once the host has sent a chosen run of bytes (a
// command and its fields), one byte of what the board answers after it is
// dropped, doubled by an extra byte, changed, held back, or the connection is
// closed there. Telnet framing is taken off to find the bytes and put back on
// the way out; the break signal passes as it is. Every connection the
// debugger makes (a reconnection opens a new one) goes to the board the proxy
// points at, which a test can move after restarting the board.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace melotax::test {

enum class FaultAction {
  Drop,    // the byte is not passed on
  Add,     // an extra byte (kAddedByte) follows it
  Garble,  // the byte is passed on changed
  Delay,   // the byte and everything after it arrive delayMs late
  Close,   // the connection closes in its place
};

struct Fault {
  std::vector<std::uint8_t> trigger;  // bytes the host sends, in a row
  int occurrence = 1;                 // the trigger's n-th appearance arms the fault
  std::size_t skip = 0;               // answer bytes passed on unchanged before the one struck
  FaultAction action = FaultAction::Drop;
  std::uint32_t delayMs = 0;
};

class FaultProxy {
 public:
  static constexpr std::uint8_t kAddedByte = 0x5A;

  explicit FaultProxy(std::uint16_t boardPort);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  bool started() const { return port_ != 0; }
  // "tcp:127.0.0.1:PORT": where the debugger's COM port is to lead.
  std::string portMapping() const;

  // The fault to strike; `onStrike` runs on the proxy's thread right after it
  // struck (to kill the board, say).
  void Arm(const Fault& fault, std::function<void()> onStrike = {});
  bool struck() const { return struck_; }
  // Connections made from now on go to this board.
  void PointAt(std::uint16_t boardPort);

 private:
  struct Connection;
  void Serve();
  void Accept();
  // False when the connection is to close.
  bool FromHost(Connection& c);
  bool FromBoard(Connection& c);
  bool PassAnswerByte(Connection& c, std::uint8_t byte);
  bool FlushHeld(Connection& c, bool force);
  int NextWakeMs() const;

  int listener_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<std::uint16_t> boardPort_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> struck_{false};

  std::mutex mutex_;  // guards the fault while the test arms it
  Fault fault_;
  bool armed_ = false;
  int seen_ = 0;
  std::size_t answersPassed_ = 0;
  bool triggered_ = false;
  std::function<void()> onStrike_;

  std::vector<std::unique_ptr<Connection>> connections_;
  std::thread thread_;
};

}  // namespace melotax::test
