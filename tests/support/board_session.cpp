/*
 * Gives a test a private folder and a board process. The constructor makes the folder, copies the
 * configuration into it and then starts the board; without a folder it does neither. Scripts run
 * inside that folder with COM1 mapped to the board's current port, and the destructor stops the
 * board before it deletes the folder.
 */
#include "tests/support/board_session.h"

#include <stdlib.h>

#include <utility>

#include "tests/support/program_paths.h"

namespace melotax::test {

namespace {

std::filesystem::path MakeScratchFolder() {
  // mkdtemp writes the final name over the six X's, so the pattern must be a mutable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "melotax-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

BoardSession::BoardSession(bool littleEndian, std::vector<std::string> boardOptions)
    : littleEndian_(littleEndian), boardOptions_(std::move(boardOptions)), directory_(MakeScratchFolder()) {
  if (directory_.empty()) return;
  std::filesystem::copy_file(BoardConfigPath(), DebuggerConfig());
  StartBoard();
}

BoardSession::~BoardSession() {
  board_.reset();
  std::error_code ignored;
  if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
}

void BoardSession::StartBoard() {
  std::vector<std::string> arguments = boardOptions_;
  if (littleEndian_) arguments.push_back("--little");
  board_ = std::make_unique<BoardProcess>(arguments);
}

std::string BoardSession::portMapping() const { return board_ ? board_->portMapping() : std::string(); }

ScriptRun BoardSession::RunScript(const std::string& keys, ScriptOptions options) const {
  if (options.com1.empty()) options.com1 = portMapping();
  return test::RunScript(directory_, keys, options);
}

}  // namespace melotax::test
