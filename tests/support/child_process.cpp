/*
 * Starts a program with its standard output on a pipe, which RunToEnd reads to the end before it
 * waits for the exit status. That order matters, because a program that fills the pipe blocks
 * until someone reads. A started child is reaped once, by Wait or by the destructor, which sends
 * SIGTERM first.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include <sys/wait.h>

extern char** environ;

namespace melotax::test {

namespace {

// The test's environment with the start's entries put over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& entries) {
  std::map<std::string, std::string> byName;
  // The key is the text before '=', so a later entry replaces an earlier one: with A=1 inherited
  // and A=2 given, the program sees only A=2.
  const auto add = [&](const std::string& entry) { byName[entry.substr(0, entry.find('='))] = entry; };
  for (char** entry = environ; *entry != nullptr; ++entry) add(*entry);
  for (const std::string& entry : entries) add(entry);
  std::vector<std::string> merged;
  for (const auto& [name, entry] : byName) merged.push_back(entry);
  return merged;
}

// The pointers aim into the strings, so these must stay alive and unchanged until the spawn
// returns; the null ends the array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const ProgramStart& start) {
  int pipeEnds[2];
  // Close-on-exec keeps the original pipe ends out of the program, which inherits only the copies
  // made by the dup2 actions.
  if (start.argv.empty() || ::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  std::vector<std::string> arguments = start.argv;
  std::vector<std::string> environment = MergedEnvironment(start.environment);

  // Spawned, not forked: the test may run threads of its own (the command task).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!start.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, start.input.empty() ? "/dev/null" : start.input.c_str(),
                                   O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  if (start.errorsToOutput) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  const int failed = ::posix_spawn(&pid_, arguments[0].c_str(), &actions, nullptr, Pointers(arguments).data(),
                                   Pointers(environment).data());
  // The parent's write end is closed as well, or reading would never reach the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (failed != 0) {
    pid_ = -1;
    ::close(pipeEnds[0]);
    return;
  }
  output_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
  // With the read end closed first, a full pipe cannot keep the program blocked in a write while
  // Wait runs.
  CloseOutput();
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGTERM);
    Wait();
  }
}

void ChildProcess::CloseOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

int ChildProcess::Wait() {
  if (pid_ <= 0 || reaped_) return status_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return status_;
}

ProgramOutput RunToEnd(const ProgramStart& start) {
  ChildProcess child(start);
  ProgramOutput result;
  if (!child.started()) return result;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(child.output(), buffer, sizeof buffer);
    if (count > 0) {
      result.text.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  child.CloseOutput();
  result.status = child.Wait();
  return result;
}

}  // namespace melotax::test
