// Helpers every debug reader shares: storing type descriptors and giving
// global symbols their types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "symbols/readers/load_context.h"

namespace melotax {

// Stores descriptor bytes under a reserved derived type index; throws when full.
void StoreTypeDescriptor(SymbolDb& db, TypeIndex index, std::string_view bytes);

// Gives a global symbol its type: by name, or (empty name) the symbol exactly
// at the address. A named symbol found at another address keeps its type
// unless the address is all ones. With no such symbol the -XCW toolchain adds
// one. Returns whether a symbol took (or was added with) the type.
bool SetGlobalType(LoadContext& ctx, TypeIndex type, uint32_t address, std::string_view name);

// A descriptor that only refers to another type (tag 131 and the index).
std::string TypeRefDescriptor(TypeIndex type);

}  // namespace melotax
