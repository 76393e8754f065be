/*
 * Starts the board program as a child process and learns its port from the first line it prints,
 * read through a pipe. Until that line has been parsed port_ stays 0, which is how a failed start
 * shows. The destructor ends the child and waits for it.
 */
#include "tests/link/board_process.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include <sys/wait.h>

namespace linktest {

std::string boardProgram() {
#ifdef MELOTAX_BOARD_PROGRAM
  return MELOTAX_BOARD_PROGRAM;
#else
  const char* env = ::getenv("VR4300_BOARD");
  return env ? env : "";
#endif
}

BoardProcess::BoardProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int out[2];
  if (program.empty() || ::pipe(out) != 0) return;
  // Port 0 lets the system choose a free one.
  std::vector<std::string> args{program, "--port", "0"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The board prints "... listening on 127.0.0.1:PORT" once it accepts connections.
  std::FILE* stream = ::fdopen(out[0], "r");
  char line[512];
  if (stream && std::fgets(line, sizeof line, stream)) {
    const std::string text(line);
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) port_ = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
  }
  if (stream) std::fclose(stream);
}

BoardProcess::~BoardProcess() {
  // kill with 0 or -1 would signal a whole group of processes.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace linktest
