// Results of the object-file and debug-information readers and of a program load.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "symbols/readers/load_detail.h"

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
  LoadDetail detail = LoadDetail::None;  // what exactly was wrong, for the user
  LoadDetailArgs args;
  bool Ok() const { return code == kLoadOk; }
};

// Thrown inside a reader at its first failure; the load dispatcher turns it
// into the LoadResult, so every reader ends the same way.
class LoadFailure : public std::runtime_error {
 public:
  LoadFailure(LoadErrorCode code, LoadDetail detail, LoadDetailArgs args)
      : std::runtime_error("load failure"), result_{code, detail, std::move(args)} {}
  const LoadResult& Result() const { return result_; }

 private:
  LoadResult result_;
};

[[noreturn]] inline void FailFormat(LoadDetail detail, LoadDetailArgs args = {}) {
  throw LoadFailure(kLoadBadFormat, detail, std::move(args));
}
[[noreturn]] inline void FailFull(LoadDetail detail) { throw LoadFailure(kLoadAreaFull, detail, {}); }

}  // namespace melotax
