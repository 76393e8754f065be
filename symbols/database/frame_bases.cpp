/*
 * Keeps functions with their frame base rules and finds the one around a pc by binary search.
 * AddFunction only appends and marks the list unsorted; the first look-up afterwards sorts it and
 * removes duplicates, which is why const methods change the list.
 */
#include "symbols/database/frame_bases.h"

#include <algorithm>

namespace melotax {

void FrameBaseTable::AddFunction(std::uint32_t low, std::uint32_t high, std::vector<FrameBaseRule> rules) {
  if (high <= low) return;
  // A rule that reaches over the function's edge is dropped whole, not cut to fit.
  std::erase_if(rules, [&](const FrameBaseRule& r) { return r.high <= r.low || r.low < low || r.high > high; });
  if (rules.empty()) return;
  std::sort(rules.begin(), rules.end(), [](const FrameBaseRule& a, const FrameBaseRule& b) { return a.low < b.low; });
  functions_.push_back({low, high, std::move(rules)});
  sorted_ = false;
}

void FrameBaseTable::Sort() const {
  // The stable sort keeps equal starts in the order they were added, so unique leaves the first.
  // Until this runs, Count still includes the duplicates.
  if (sorted_) return;
  // A function described twice keeps its first description.
  std::stable_sort(functions_.begin(), functions_.end(),
                   [](const Function& a, const Function& b) { return a.low < b.low; });
  functions_.erase(std::unique(functions_.begin(), functions_.end(),
                               [](const Function& a, const Function& b) { return a.low == b.low; }),
                   functions_.end());
  sorted_ = true;
}

const FrameBaseTable::Function* FrameBaseTable::Holding(std::uint32_t pc) const {
  Sort();
  // This finds the first function that starts above pc, so the one before it is the only
  // candidate. A pc in a gap between functions fails the test against its high end.
  auto after = std::upper_bound(functions_.begin(), functions_.end(), pc,
                                [](std::uint32_t address, const Function& f) { return address < f.low; });
  if (after == functions_.begin()) return nullptr;
  const Function& f = *std::prev(after);
  return pc < f.high ? &f : nullptr;
}

std::optional<FrameBaseRule> FrameBaseTable::RuleAt(std::uint32_t pc) const {
  const Function* f = Holding(pc);
  if (f == nullptr) return std::nullopt;
  for (const FrameBaseRule& r : f->rules)
    if (pc >= r.low && pc < r.high) return r;
  return std::nullopt;
}

const std::vector<FrameBaseRule>& FrameBaseTable::RulesOf(std::uint32_t pc) const {
  static const std::vector<FrameBaseRule> none;
  const Function* f = Holding(pc);
  return f != nullptr ? f->rules : none;
}

}  // namespace melotax
