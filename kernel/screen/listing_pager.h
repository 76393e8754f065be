// Stops long listings after a screen-full and asks whether to go on.
#pragma once

#include <cstdint>
#include <functional>

namespace melotax {

struct PagerHooks {
  std::function<bool()> outputCopied = [] { return false; };  // console output goes to a copy file
  std::function<bool()> breakKey = [] { return false; };      // Esc or Ctrl+C is waiting
  std::function<bool()> askContinue = [] { return false; };   // true: the user declined
  std::function<uint32_t()> paneHeight = [] { return 0u; };   // rows of the command pane
  std::function<void()> lineBreak = [] {};
  std::function<void()> stopped = [] {};  // the listing ends: the line is complete
};

class ListingPager {
 public:
  explicit ListingPager(PagerHooks hooks) : hooks_(std::move(hooks)) {}
  // A new listing command.
  void Reset() {
    lineCount_ = 0;
    stop_ = false;
  }
  // Emits the line break before the next listing line; true when the listing must stop.
  bool Pause();
  uint32_t LineCount() const { return lineCount_; }

 private:
  PagerHooks hooks_;
  uint32_t lineCount_ = 0;
  bool stop_ = false;
};

}  // namespace melotax
