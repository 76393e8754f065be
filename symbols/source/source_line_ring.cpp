/*
 * Holds a run of consecutive lines in a fixed circle of slots, where the line numbers first_ and
 * last_ always move together with the slots head_ and tail_.
 */
#include "symbols/source/source_line_ring.h"

namespace melotax {

void SourceLineRing::Put(std::uint32_t line, std::string_view text) {
  if (line == 0) return;
  if (first_ != 0 && line >= first_ && line <= last_) return;
  if (first_ != 0 && line + 1 == first_) {
    head_ = (head_ + kSlots - 1) % kSlots;
    // Meeting the tail means the ring was full, so the last line gives up its slot.
    if (head_ == tail_) {
      tail_ = (tail_ + kSlots - 1) % kSlots;
      --last_;
    }
    first_ = line;
    slots_[head_] = text;
    return;
  }
  if (first_ != 0 && line == last_ + 1) {
    tail_ = (tail_ + 1) % kSlots;
    if (tail_ == head_) {
      head_ = (head_ + 1) % kSlots;
      ++first_;
    }
    last_ = line;
    slots_[tail_] = text;
    return;
  }
  first_ = last_ = line;
  head_ = tail_ = 0;
  slots_[0] = text;
}

const std::string* SourceLineRing::Get(std::uint32_t line) const {
  if (first_ == 0 || line < first_ || line > last_) return nullptr;
  return &slots_[(line - first_ + head_) % kSlots];
}

void SourceLineRing::UseFile(std::string_view file) {
  if (file.empty() || file != file_) {
    Clear();
    file_ = std::string(file);
  }
}

void SourceLineRing::Clear() { first_ = last_ = head_ = tail_ = 0; }

}  // namespace melotax
