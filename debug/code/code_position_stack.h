// UPUSH, UPOP and UEND: a small stack of code window positions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "debug/code/code_listing.h"

namespace melotax {

// Up to eight code addresses, newest last; a ninth push drops the oldest.
class CodeAddressStack {
 public:
  static constexpr int kCapacity = 8;

  void Push(std::uint32_t address);
  std::optional<std::uint32_t> Newest() const;
  void DropNewest();
  int Count() const { return count_; }

 private:
  std::array<std::uint32_t, kCapacity> addresses_{};
  int count_ = 0;
};

// UPUSH [address]: remembers the code window's top row, then shows the address if given.
std::optional<DebugMessage> UPushCommand(std::string_view args, CodeAddressStack& stack, CodeCommandContext& context);
// UEND: shows the newest remembered position.
std::optional<DebugMessage> UEndCommand(CodeAddressStack& stack, CodeCommandContext& context);
// UPOP: UEND, then forgets that position.
std::optional<DebugMessage> UPopCommand(CodeAddressStack& stack, CodeCommandContext& context);

}  // namespace melotax
