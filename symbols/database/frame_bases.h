// Where each function's frame base lies at each address of its code, as the
// program's debug information describes it (DW_AT_frame_base): one rule per
// code range, a register plus an offset. Frame variables count their offsets
// from it; for today's compilers it is the frame's canonical frame address,
// the stack pointer the caller had, so the call-stack walk can use it too.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace melotax {

struct FrameBaseRule {
  std::uint32_t low = 0;  // the code range [low, high)
  std::uint32_t high = 0;
  std::uint8_t reg = 0;  // the register the base is counted from
  std::int32_t offset = 0;
};

class FrameBaseTable {
 public:
  void Clear() { functions_.clear(); }
  // The description of the function [low, high): rules outside it and empty
  // ranges are dropped. A function described twice keeps the first description.
  void AddFunction(std::uint32_t low, std::uint32_t high, std::vector<FrameBaseRule> rules);
  // The rule for pc in the function that holds it; none when that function
  // has no description or no rule covers pc.
  std::optional<FrameBaseRule> RuleAt(std::uint32_t pc) const;
  // Every rule of the function that holds pc, in address order (empty when none).
  const std::vector<FrameBaseRule>& RulesOf(std::uint32_t pc) const;
  std::size_t Count() const { return functions_.size(); }

 private:
  struct Function {
    std::uint32_t low = 0, high = 0;
    std::vector<FrameBaseRule> rules;
  };
  const Function* Holding(std::uint32_t pc) const;
  void Sort() const;

  mutable std::vector<Function> functions_;
  mutable bool sorted_ = true;
};

}  // namespace melotax
