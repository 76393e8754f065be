/*
 * Keeps a bounded stack of code window addresses and the commands that save and revisit them.
 * UPushCommand stores the current top address and may then move the window; UEndCommand returns to
 * the newest entry, and UPopCommand does the same and removes it. All three need the window in
 * disassembly view.
 */
#include "debug/code/code_position_stack.h"

#include <algorithm>

#include "isa/asm_text.h"

namespace melotax {

void CodeAddressStack::Push(std::uint32_t address) {
  if (count_ == kCapacity) {
    // When full, the oldest entry, at index 0, gives way.
    std::copy(addresses_.begin() + 1, addresses_.end(), addresses_.begin());
    --count_;
  }
  addresses_[static_cast<std::size_t>(count_++)] = address;
}

std::optional<std::uint32_t> CodeAddressStack::Newest() const {
  if (count_ == 0) return std::nullopt;
  return addresses_[static_cast<std::size_t>(count_ - 1)];
}

void CodeAddressStack::DropNewest() {
  if (count_ > 0) --count_;
}

std::optional<DebugMessage> UPushCommand(std::string_view args, CodeAddressStack& stack, CodeCommandContext& context) {
  if (!context.view.InDisassemblyView()) return DebugMessage::NoCodePosition;
  // Saved before the argument is evaluated, so the entry remains even if the move fails.
  stack.Push(context.view.TopAddress());
  if (TrimBlanks(args).empty()) return std::nullopt;
  return SetCodeViewAt(args, context);
}

std::optional<DebugMessage> UEndCommand(CodeAddressStack& stack, CodeCommandContext& context) {
  const auto newest = stack.Newest();
  if (!context.view.InDisassemblyView() || !newest) return DebugMessage::NoCodePosition;
  context.view.ShowDisassemblyAt(*newest);
  return std::nullopt;
}

std::optional<DebugMessage> UPopCommand(CodeAddressStack& stack, CodeCommandContext& context) {
  const auto error = UEndCommand(stack, context);
  // The entry is dropped after a successful return, so a failed pop loses nothing.
  if (!error) stack.DropNewest();
  return error;
}

}  // namespace melotax
