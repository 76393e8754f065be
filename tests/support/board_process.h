// The simulated board (vr4300-board) started on a free port, stopped again
// when the object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace melotax::test {

class BoardProcess {
 public:
  // The board's own options (--little, --ram BASE,SIZE, --log FILE, ...).
  explicit BoardProcess(const std::vector<std::string>& arguments = {});
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  // Whether it runs and accepts connections.
  bool started() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // The driver library's name for it ("tcp:127.0.0.1:PORT"), as VOZUZO_COMn takes it.
  std::string portMapping() const;

 private:
  std::unique_ptr<ChildProcess> child_;
  std::uint16_t port_ = 0;
};

}  // namespace melotax::test
