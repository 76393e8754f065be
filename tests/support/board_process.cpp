#include "tests/support/board_process.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace melotax::test {

namespace {

// An upper bound for a board that never comes up, not a pause.
constexpr int kListeningLimitMs = 20000;

}  // namespace

BoardProcess::BoardProcess(const std::vector<std::string>& arguments) {
  ProgramStart start;
  start.argv = {MELOTAX_BOARD_PROGRAM, "--port", "0"};
  start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
  child_ = std::make_unique<ChildProcess>(start);
  if (!child_->started()) return;
  // The board prints "... listening on 127.0.0.1:PORT" once it accepts connections.
  std::string line;
  char ch = 0;
  pollfd readable{child_->output(), POLLIN, 0};
  while (::poll(&readable, 1, kListeningLimitMs) > 0 && ::read(child_->output(), &ch, 1) == 1 && ch != '\n') line += ch;
  child_->CloseOutput();
  const std::size_t colon = line.rfind(':');
  if (line.find("listening") == std::string::npos || colon == std::string::npos) return;
  port_ = static_cast<std::uint16_t>(std::atoi(line.c_str() + colon + 1));
}

std::string BoardProcess::portMapping() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

}  // namespace melotax::test
