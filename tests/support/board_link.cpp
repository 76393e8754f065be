/*
 * Prepares process-wide state and then opens the link: directory, COM1 mapping, link environment
 * and OptionLine must all be set before OpenEmulator runs. Since that state is shared, two of
 * these objects alive at once would overwrite each other's settings.
 */
#include "tests/support/board_link.h"

#include <stdlib.h>

#include <cstring>

#include "access/target_link.h"
#include "kernel/services/shared_buffers.h"
#include "vozuzo/direct_table.h"

namespace melotax::test {

BoardLink::BoardLink(const BoardSession& board, const std::string& optionLine)
    : board_(board), previousDirectory_(std::filesystem::current_path()) {
  std::filesystem::current_path(board.directory());
  PointComAtBoard();
  LinkEnvironment environment;
  environment.driver = vozuzo::directDriverTable();
  environment.clock = &clock_;
  environment.logDirectory = board.directory().string();
  SetLinkEnvironment(environment);
  std::strncpy(OptionLine, optionLine.c_str(), kOptionLineSize - 1);
  // strncpy adds no terminator when the options fill the buffer.
  OptionLine[kOptionLineSize - 1] = '\0';
  opened_ = OpenEmulator() == 0;
}

BoardLink::~BoardLink() {
  CloseEmulator();
  // The error_code overload keeps a failed directory change from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previousDirectory_, ignored);
  ::unsetenv("VOZUZO_COM1");
}

void BoardLink::PointComAtBoard() { ::setenv("VOZUZO_COM1", board_.portMapping().c_str(), 1); }

}  // namespace melotax::test
