// A simulated board and a scratch folder for one test. The board runs in the
// chosen byte order with its own options (its RAM: 8 MB at 0 unless --ram
// says otherwise); the folder holds a copy of the configuration file the
// project ships, where the debugger started in it (melotax-script, or the link
// a test opens through BoardLink) reads its memory map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/board_process.h"
#include "tests/support/script_run.h"

namespace melotax::test {

class BoardSession {
 public:
  explicit BoardSession(bool littleEndian = false, std::vector<std::string> boardOptions = {});
  // Stops the board and removes the folder.
  ~BoardSession();
  BoardSession(const BoardSession&) = delete;
  BoardSession& operator=(const BoardSession&) = delete;

  bool started() const { return board_ && board_->started(); }
  bool littleEndian() const { return littleEndian_; }
  const std::filesystem::path& directory() const { return directory_; }
  // The debugger's configuration file in the folder (tests may rewrite or remove it).
  std::filesystem::path DebuggerConfig() const { return directory_ / "VKDVR4300X.CFG"; }
  // "tcp:127.0.0.1:PORT" while the board runs.
  std::string portMapping() const;
  // The board's TCP port while it runs, else 0.
  std::uint16_t port() const { return board_ ? board_->port() : 0; }

  // Ends the board process; StartBoard starts a new one (on a new port).
  void StopBoard() { board_.reset(); }
  void StartBoard();

  // melotax-script in the folder; COM1 leads to the board unless the options
  // name another place.
  ScriptRun RunScript(const std::string& keys, ScriptOptions options = {}) const;

 private:
  bool littleEndian_;
  std::vector<std::string> boardOptions_;
  std::filesystem::path directory_;
  std::unique_ptr<BoardProcess> board_;
};

}  // namespace melotax::test
