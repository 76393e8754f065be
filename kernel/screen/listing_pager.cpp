#include "kernel/screen/listing_pager.h"

namespace melotax {

bool ListingPager::Pause() {
  if (stop_) return true;
  if (hooks_.breakKey()) {
    stop_ = true;
    return true;
  }
  if (hooks_.outputCopied()) {
    // A listing copied to a file runs to its end without asking.
    hooks_.lineBreak();
    return false;
  }
  uint32_t page = hooks_.paneHeight();
  page = page > 1 ? page - 1 : 1;
  if (lineCount_ != 0 && lineCount_ % page == 0) {
    if (hooks_.askContinue()) {
      stop_ = true;
      hooks_.stopped();
      return true;
    }
  } else {
    hooks_.lineBreak();
  }
  ++lineCount_;
  return false;
}

}  // namespace melotax
