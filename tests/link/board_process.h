// Starts the simulated board on a free port and stops it again (the process this
// object started, by its id).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linktest {

// The board program: the build's own when it has one, else $VR4300_BOARD; "" = none.
std::string boardProgram();

class BoardProcess {
 public:
  BoardProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~BoardProcess();
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  bool started() const { return port_ != 0; }
  uint16_t port() const { return port_; }

 private:
  int pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace linktest
