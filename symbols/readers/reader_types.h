// The type descriptors a debug reader stores. A type that stands for another
// by value (typedef, array element, reference) must not lead back to itself:
// sizes and names would never finish, so the reader checks the chains of the
// types it stored before it ends.
#pragma once

#include <string_view>
#include <vector>

#include "symbols/database/symbol_db.h"
#include "symbols/readers/descriptor_bytes.h"

namespace melotax {

// Structures whose members are still being read may nest this deep.
constexpr size_t kMaxNestedAggregates = 32;

class ReaderTypes {
 public:
  explicit ReaderTypes(SymbolDb& db) : db_(db) {}

  // Stores descriptor bytes under the index, or under a new one when index is
  // kNoType; returns the index. Throws when the type table or the pool is full.
  TypeIndex Store(std::string_view bytes, TypeIndex index = kNoType);
  // Follows the value chain of every type stored since the last check; a
  // chain that comes back to a type it passed ends the load with a format error.
  void CheckChains();

  // A structure, union or class at the index. The type table notes whether a
  // struct descriptor stands for a union, which the descriptor cannot say.
  // One only declared (without members) is stored at once, its tag still
  // naming it and its size 0 when none is given, and false is returned; else
  // its builder joins the open ones to take the members, and true is returned.
  enum class Aggregate { Struct, Union, Class };
  bool OpenAggregate(std::vector<descriptor::MemberListBuilder>& open, TypeIndex index, Aggregate kind, uint32_t size,
                     std::string_view tag, bool hasMembers);

 private:
  SymbolDb& db_;
  std::vector<TypeIndex> created_;
};

}  // namespace melotax
