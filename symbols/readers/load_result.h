// Results of the object-file and debug-information readers and of a program load.
#pragma once

#include <stdexcept>
#include <string>

namespace melotax {

enum LoadErrorCode : int {
  kLoadOk = 0,
  kLoadCannotOpen = -7,
  kLoadNoDebugInfo = 1,
  kLoadBadFormat = 2,
  kLoadAreaFull = 3,
};

// The load command shows code + 42 as the message number.
inline int LoadErrorMessageId(LoadErrorCode code) { return int(code) + 42; }

struct LoadResult {
  LoadErrorCode code = kLoadOk;
  std::string detail;  // what exactly was wrong, for the user; empty on success
  bool Ok() const { return code == kLoadOk; }
};

// Thrown inside a reader at its first failure; the load dispatcher turns it
// into the LoadResult, so every reader ends the same way.
class LoadFailure : public std::runtime_error {
 public:
  LoadFailure(LoadErrorCode code, const std::string& detail) : std::runtime_error(detail), code_(code) {}
  LoadErrorCode Code() const { return code_; }

 private:
  LoadErrorCode code_;
};

[[noreturn]] inline void FailFormat(const std::string& detail) { throw LoadFailure(kLoadBadFormat, detail); }
[[noreturn]] inline void FailFull(const std::string& detail) { throw LoadFailure(kLoadAreaFull, detail); }

}  // namespace melotax
