// melotax-script against the simulated board: a working directory with the
// configuration file, the board started on a free port, and the script run
// with COM1 pointing at the board.
#pragma once

#include <memory>
#include <string>

#include "tests/link/board_process.h"

namespace memorytest {

inline constexpr const char* kBoardConfig =
    "; the simulated board's RAM, seen through kseg0 and kseg1\r\n"
    "MAP 80000000,807FFFFF\r\n"
    "MAP A0000000,A07FFFFF\r\n"
    "INIT_PC 80010000\r\n"
    "INIT_SP 8007FFF0\r\n";

class BoardSession {
 public:
  // Starts the board; `config` becomes the debugger's configuration file.
  explicit BoardSession(const std::string& config = kBoardConfig);
  ~BoardSession();
  BoardSession(const BoardSession&) = delete;
  BoardSession& operator=(const BoardSession&) = delete;
  bool started() const { return board_ && board_->started(); }
  const std::string& directory() const { return directory_; }
  std::string portMapping() const;
  // Ends the board process; StartBoard starts a new one (on a new port).
  void StopBoard() { board_.reset(); }
  void StartBoard();

  // Runs melotax-script with the keys (UTF-8) and returns its output (UTF-8)
  // and exit status; COM1 leads to the board unless a mapping is given.
  std::string RunScript(const std::string& keys, int* status = nullptr, const std::string& mapping = "") const;

 private:
  std::string directory_;
  std::unique_ptr<linktest::BoardProcess> board_;
};

// The lines of text from the first line that begins with `from`.
std::string From(const std::string& output, const std::string& from);

}  // namespace memorytest
