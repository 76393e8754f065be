/*
 * Stores the descriptors a debug reader builds and checks that no type stands for itself by value.
 * Store records each index it writes, and CheckChains later walks from those indexes, so it must
 * run after the reader's types are stored. An aggregate that OpenAggregate leaves open is recorded
 * only when its finished bytes go through Store.
 */
#include "symbols/readers/reader_types.h"

#include <unordered_set>

#include "symbols/readers/load_result.h"
#include "symbols/readers/reader_support.h"

namespace melotax {

namespace {

// The type a descriptor stands for by value, kNoType when it is a type of its own.
TypeIndex ValueTarget(std::string_view d) {
  DescriptorCursor c(d);
  TypeIndex next = kNoType;
  uint8_t kind = c.Peek();
  if (kind == desc::kTypeRef) {
    c.TypeRef(next);
  } else if (kind == desc::kArray) {
    c.Byte();
    c.SizeBytes();
    c.TypeRef(next);
  } else if (kind == desc::kPointer && c.Peek(1) == 'u') {
    // Only a pointer marked 'u' is followed; through other pointers a type may lead back to
    // itself.
    c.Seek(2);
    c.TypeRef(next);
  }
  return next;
}

}  // namespace

TypeIndex ReaderTypes::Store(std::string_view bytes, TypeIndex index) {
  if (index == kNoType) index = db_.types.ReserveIndex();
  if (index == kNoType) FailFull(LoadDetail::NoRoomTypes);
  StoreTypeDescriptor(db_, index, bytes);
  created_.push_back(index);
  return index;
}

bool ReaderTypes::OpenAggregate(std::vector<descriptor::MemberListBuilder>& open, TypeIndex index, Aggregate kind,
                                uint32_t size, std::string_view tag, bool hasMembers) {
  if (kind != Aggregate::Class) db_.types.NoteAggregateKind(index, kind == Aggregate::Union);
  auto b = descriptor::MemberListBuilder::Structure(index, kind == Aggregate::Class ? desc::kClass : desc::kStruct,
                                                    size, tag);
  if (!hasMembers) {
    Store(b.Finish(), index);
    return false;
  }
  // With 32 builders open the next one fails; aggregates without members do not count.
  if (open.size() >= kMaxNestedAggregates) FailFormat(LoadDetail::NestedStructures);
  open.push_back(std::move(b));
  return true;
}

void ReaderTypes::CheckChains() {
  std::unordered_set<TypeIndex> acyclic;
  for (TypeIndex start : created_) {
    std::unordered_set<TypeIndex> path;
    // Types already proven acyclic end a walk early. If derived type A refers to B and B to A, the
    // path holds both when A comes round again, and the insert fails.
    for (TypeIndex t = start; t >= kFirstDerivedType && !acyclic.count(t);) {
      if (!path.insert(t).second) FailFormat(LoadDetail::TypeRefersToItself);
      std::string_view d = db_.types.Descriptor(t);
      if (d.empty()) break;
      t = ValueTarget(d);
    }
    acyclic.insert(path.begin(), path.end());
  }
  created_.clear();
}

}  // namespace melotax
