/*
 * Finds a struct member by its running number, walking depth first: a class's own members come
 * before those of its bases. One counter is passed by reference through the whole recursion, so
 * numbering continues from one class into the next.
 */
#include "symbols/eval/member_walk.h"

namespace melotax {

namespace {
constexpr int kMaxBaseDepth = 16;

int Walk(SymbolDb& db, ValueAccess& access, const ValueRecord& v, TypeIndex type, const std::string& baseName,
         uint32_t& remaining, MemberEntry& out, int depth) {
  // The depth limit ends the walk if damaged type data makes a class its own base.
  if (depth > kMaxBaseDepth) return kMemberMalformed;
  StructLayout layout = db.types.Layout(type);
  if (!layout.valid) return kMemberMalformed;
  for (const MemberInfo& m : layout.members) {
    if (m.refTag != desc::kTypeRef) continue;
    ValueRecord member{v.locationKind, 0, v.location + m.offset, m.type, 0, 0, 0, v.baseRegisterPlus1};
    if (m.place == MemberInfo::Place::Static) {
      uint32_t address = access.LookupQualifiedName(m.staticClass, m.name);
      // A static member without an address is skipped and does not use up a number.
      if (!address) continue;
      member = ValueRecord{kFixedLocation, 0, address, m.type, 0, 0, 0, 0};
    } else if (m.place == MemberInfo::Place::BitField) {
      member.bitField = m.bitField;
    }
    // For number 2 the counter goes 2, 1, 0, and the third member counted is returned.
    if (remaining-- == 0) {
      out = MemberEntry{m.name, baseName, member};
      return kMemberFound;
    }
  }
  for (const MemberInfo& m : layout.members) {
    if (m.refTag != desc::kBaseRef && m.refTag != desc::kVirtualBaseRef) continue;
    ValueRecord base = v;
    base.location += m.offset;
    int result = Walk(db, access, base, m.type, db.types.Layout(m.type).tag, remaining, out, depth + 1);
    // Both a found member and a malformed layout end the walk; only kNoMember moves on to the next
    // base.
    if (result != kNoMember) return result;
  }
  return kNoMember;
}
}  // namespace

int NextMemberEntry(SymbolDb& db, ValueAccess& access, const ValueRecord& v, uint32_t number, MemberEntry& out) {
  uint32_t remaining = number;
  return Walk(db, access, v, db.types.Resolve(v.type), "", remaining, out, 0);
}

}  // namespace melotax
