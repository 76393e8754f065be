// The debugger's link opened in the test's own process on a session's board,
// as the window program opens it: the current directory is the session's
// folder (the link reads its configuration file and writes its logs there),
// COM1 leads to the board through the driver library, and the link's fixed
// waits run ten times faster. Closes the link and puts the directory and the
// environment back when it goes.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/board_session.h"
#include "tests/support/scaled_clock.h"

namespace melotax::test {

class BoardLink {
 public:
  // `optionLine`: the start-up options the link reads ("-COM1:3 -LOG").
  BoardLink(const BoardSession& board, const std::string& optionLine);
  ~BoardLink();
  BoardLink(const BoardLink&) = delete;
  BoardLink& operator=(const BoardLink&) = delete;

  // Whether OpenEmulator succeeded.
  bool opened() const { return opened_; }
  // COM1 to the board again, after it started anew on another port.
  void PointComAtBoard();

 private:
  const BoardSession& board_;
  ScaledClock clock_;
  std::filesystem::path previousDirectory_;
  bool opened_ = false;
};

}  // namespace melotax::test
