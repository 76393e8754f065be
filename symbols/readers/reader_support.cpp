/*
 * Stores type descriptors in the pool and attaches types to global symbols, ending the load with a
 * LoadFailure when there is no room.
 */
#include "symbols/readers/reader_support.h"

#include "symbols/readers/load_result.h"

namespace melotax {

void StoreTypeDescriptor(SymbolDb& db, TypeIndex index, std::string_view bytes) {
  PoolHandle handle = db.pool.AddString(bytes);
  if (!handle || !db.types.SetDescriptor(index, handle)) FailFull(LoadDetail::NoRoomTypeDescriptors);
}

bool SetGlobalType(LoadContext& ctx, TypeIndex type, uint32_t address, std::string_view name) {
  GlobalSymbolTable& globals = ctx.db.globals;
  if (!name.empty()) {
    uint32_t record = globals.Find(name, NameMatchMode::Default);
    if (!record) {
      if (ctx.toolchain != kToolchainCw) return false;
      if (globals.Add(name, address, type) != 0) FailFull(LoadDetail::NoRoomGlobals);
      return true;
    }
    GlobalSymbol& symbol = globals.Record(record);
    // The result is true even when the address differs and the type stays, so true means the name
    // exists.
    if (symbol.address == address || address == 0xFFFFFFFF) symbol.type = type;
    return true;
  }
  // Positions start at 1, with 0 for none; the symbol found may lie at another address, so it is
  // compared below.
  uint32_t position = globals.FindIndexByAddress(address);
  if (!position) return false;
  GlobalSymbol& symbol = globals.Record(globals.RecordAtRank(position - 1) + 1);
  if (symbol.address != address) return false;
  symbol.type = type;
  return true;
}

std::string TypeRefDescriptor(TypeIndex type) {
  std::string d;
  AppendTypeRef(d, type);
  return d;
}

}  // namespace melotax
