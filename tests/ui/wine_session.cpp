/*
 * Starts and reaps the processes a GUI test needs and collects their output. Child and RunAndRead
 * go through Spawn, which lays the extra environment entries over the test's own, while Display
 * starts its server directly and reads its number from a pipe. Child keeps the exit in status_:
 * Running is the one place that fills it, and Wait and the destructor ask Running first.
 */
#include "tests/ui/wine_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>

extern char** environ;

namespace melotax::uitest {

namespace {

// An inherited entry gives way when an extra one has the same name. Names are compared up to and
// including the '=', so an extra DISPLAY=:5 drops DISPLAY=:0 but leaves DISPLAYX=1.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const auto& x : extra)
      if (entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1)) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into the strings of v, so v must stay alive and unchanged until the spawn call
// has returned. The closing null ends the list for exec.
std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Answers the pid without waiting for the process, or -1 when it could not be started. A negative
// stdoutFd leaves standard output as inherited.
pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& env, int stdoutFd,
            const std::string& directory = {}, const std::string& output = {}, bool ownGroup = false) {
  std::vector<std::string> merged = MergedEnvironment(env);
  auto args = CStrings(argv);
  auto envp = CStrings(merged);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  // The child carries file actions out in the order they are added: the output file is opened
  // before the change of directory, so a relative output path counts from the test's own
  // directory.
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is why the signals below can
    // address it as -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& directory,
             const std::string& output, bool ownGroup)
    : pid_(Spawn(argv, env, -1, directory, output, ownGroup)), ownGroup_(ownGroup) {}

Child::~Child() {
  // Running reaps a child that has already ended, so only a live one is killed here; the blocking
  // wait then leaves no zombie.
  if (Running()) {
    kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Child::Interrupt() const {
  if (pid_ > 0) kill(ownGroup_ ? -pid_ : pid_, SIGINT);
}

bool Child::Running() {
  // A status_ of -1 stands for not yet reaped; once it is set, waitpid must not be asked again.
  if (pid_ <= 0 || status_ != -1) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  // Death by a signal is told as a shell does it: SIGKILL, 9, gives 137.
  if (r == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r == 0;
}

int Child::Wait(std::chrono::milliseconds limit) {
  // The answer of WaitFor is not needed: after a time-out status_ is still -1.
  WaitFor([this] { return !Running(); }, limit);
  return status_;
}

std::string RunAndRead(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = Spawn(argv, env, fds[1]);
  // While this end stays open here, the read below would never see the end of the output.
  close(fds[1]);
  std::string out;
  char buffer[4096];
  // The pipe is emptied before the wait, because a child with more output than the pipe holds
  // would block and never exit.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return out;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // zero, and once more after the last sleep.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

Display::Display() {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Xvfb writes the display number it chose to the descriptor we give it.
  std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"};
  auto args = CStrings(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With this copy closed, a server that dies early ends the read loop instead of hanging it.
  close(fds[1]);
  // "7" and a newline become ":7". The constructor blocks until the newline or the end of the
  // pipe; with no digits read, name_ stays empty.
  std::string number;
  char c;
  while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

Display::~Display() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool HaveTool(const std::string& name) { return !RunAndRead({"sh", "-c", "command -v " + name}, {}).empty(); }

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace melotax::uitest
