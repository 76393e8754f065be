// #define-style macros (DEF command): 32 slots of "name body" texts in the
// string pool, expanded in C expressions before they are evaluated.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/database/string_pool.h"

namespace melotax {

class DefineMacros {
 public:
  static constexpr size_t kSlots = 32;
  static constexpr size_t kExpandedMax = 1023;

  explicit DefineMacros(StringPool& pool) : pool_(&pool) {}

  // The DEF command's argument: "*" clears every slot, "name body" defines,
  // a name alone deletes. Returns 0, 1 (unknown name to delete) or 45 (pool full).
  int Define(std::string_view argument);
  void Clear() { slots_.fill(0); }
  bool Empty() const { return slots_[0] == 0; }
  // The listing of DEF without argument: "\n#define " and each stored text.
  std::string ListText() const;
  std::vector<std::string> Texts() const;  // each "name body"
  // Replaces each identifier that names a macro by its body (not rescanned).
  std::string Expand(std::string_view text) const;

 private:
  int Store(std::string_view name, std::string_view body);

  StringPool* pool_;
  std::array<PoolHandle, kSlots> slots_{};
};

}  // namespace melotax
