// Numbering the members of a struct or class value, for the inspect lines
// and the member selection: its own members first, then its base classes'.
#pragma once

#include <cstdint>
#include <string>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/value_access.h"
#include "symbols/eval/value_record.h"

namespace melotax {

struct MemberEntry {
  std::string name;
  std::string baseName;  // the base class the member comes from; empty for the value's own
  ValueRecord value;     // the member as a located operand
};

enum MemberWalkResult : int { kMemberMalformed = -1, kNoMember = 0, kMemberFound = 1 };

// Member `number` (0-based): the ordinary members in descriptor order (a
// static one only when its qualified global exists), then, beyond them, the
// members of each base class in order with the base's offset added.
int NextMemberEntry(SymbolDb& db, ValueAccess& access, const ValueRecord& v, uint32_t number, MemberEntry& out);

}  // namespace melotax
