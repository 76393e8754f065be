#pragma once
// Drives melotax.exe under Wine on a private Xvfb display for the GUI tests:
// child processes, the display, xdotool input and screenshots.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace melotax::uitest {

using namespace std::chrono_literals;

// A child process with extra environment entries; killed when it goes.
class Child {
 public:
  // Runs in `directory` when one is given; standard output goes to `output`
  // when one is given. With `ownGroup` it leads a process group of its own,
  // as a terminal's foreground job does.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& directory = {},
        const std::string& output = {}, bool ownGroup = false);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Waits for the exit; answers the exit status, or -1 on time-out.
  int Wait(std::chrono::milliseconds limit);
  bool Running();
  // Ctrl+C at a terminal: an interrupt to the whole process group.
  void Interrupt() const;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ownGroup_ = false;
  int status_ = -1;
};

// Runs a command to its end; answers its standard output.
std::string RunAndRead(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Polls the condition every 50 ms until it holds or the limit passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// An Xvfb server on a display number it picks itself.
class Display {
 public:
  Display();
  ~Display();
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

bool HaveTool(const std::string& name);
std::string ReadFile(const std::string& path);

}  // namespace melotax::uitest
