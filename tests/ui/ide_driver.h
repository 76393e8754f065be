#pragma once
// Drives the test IDE library (yordbg.dll) inside a running melotax.exe: the
// test appends numbered commands to its command file and reads the answers
// and notices the library logs.
#include <chrono>
#include <filesystem>
#include <string>

namespace melotax::uitest {

class IdeDriver {
 public:
  // The folder the library reads and writes (MELOTAX_TEST_IDE_DIR); its
  // files start empty.
  explicit IdeDriver(std::filesystem::path folder);

  // Runs one command in the library and waits for its answer: the logged
  // text after the command's number ("rc=0 address=80010234"), empty when
  // none came.
  std::string Call(const std::string& command);
  // The library's whole log.
  std::string Log() const;
  // Waits until the log holds the line.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds limit) const;

 private:
  std::filesystem::path folder_;
  int next_ = 1;
};

// The value of `key` in an answer ("address" in "rc=0 address=80010234").
std::string AnswerValue(const std::string& answer, const std::string& key);

}  // namespace melotax::uitest
