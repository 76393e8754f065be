/*
 * Computes address ranges of source files, byte sizes of types and the target of typedef chains
 * over the model, whose types refer to each other by index.
 */
#include "tests/symbols/formats/program_model.h"

#include <algorithm>

namespace melotax::testing::formats {

uint32_t SourceFile::Low() const {
  // With no functions this stays 0xFFFFFFFF and High() returns 0, an inverted range.
  uint32_t low = 0xFFFFFFFF;
  for (const Function& f : functions) low = std::min(low, f.low);
  return low;
}

uint32_t SourceFile::High() const {
  uint32_t high = 0;
  for (const Function& f : functions) high = std::max(high, f.high);
  return high;
}

uint32_t Program::SizeOf(TypeId type) const {
  if (type == kVoid) return 0;
  const Type& t = At(type);
  switch (t.kind) {
    case Type::Basic: {
      // Indexed by Base, so the order must match that enumeration: Int, at index 4, takes 4 bytes.
      static constexpr uint32_t kSizes[] = {1, 1, 2, 2, 4, 4, 4, 4, 4, 8};
      return kSizes[int(t.base)];
    }
    case Type::Pointer:
      return 4;
    case Type::Array:
      return t.count * SizeOf(t.target);
    case Type::Struct:
    case Type::Union:
    case Type::Enum:
      return t.size;
    case Type::Typedef:
      return SizeOf(t.target);
    case Type::Function:
      return 0;
  }
  return 0;
}

TypeId Program::Resolve(TypeId type) const {
  while (type != kVoid && At(type).kind == Type::Typedef) type = At(type).target;
  return type;
}

bool Program::IsUserType(TypeId type) const {
  // Typedefs count here, since the type is not resolved first.
  return type != kVoid && At(type).kind != Type::Basic && At(type).kind != Type::Pointer;
}

}  // namespace melotax::testing::formats
