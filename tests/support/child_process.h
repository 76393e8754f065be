// Programs a test starts: run to their end with their standard output read,
// or kept running beside the test and stopped (by their id) when it ends.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace melotax::test {

struct ProgramStart {
  std::vector<std::string> argv;         // argv[0] is the program's path
  std::vector<std::string> environment;  // "NAME=value" entries over the test's own
  std::string directory;                 // working directory; "" = the test's
  std::string input;                     // file read as standard input; "" = none
  bool errorsToOutput = false;           // standard error joins standard output
};

// A started program whose standard output the test reads through output().
class ChildProcess {
 public:
  explicit ChildProcess(const ProgramStart& start);
  // Stops the program (SIGTERM) unless it has ended, and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The read end of its standard output; -1 once closed.
  int output() const { return output_; }
  void CloseOutput();
  // Waits for the end; the exit status, or -1 when it did not exit normally.
  int Wait();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  int status_ = -1;
};

struct ProgramOutput {
  std::string text;  // standard output
  int status = -1;   // exit status, -1 when it did not exit normally
};

// Runs the program to its end.
ProgramOutput RunToEnd(const ProgramStart& start);

}  // namespace melotax::test
