/*
 * Joins the symbol tables over one shared arena and turns addresses into text. A reset empties the
 * tables, releases the arena and then sets up the pool again; ResetForLoad wraps it with a copy
 * out and back. Address look-ups go through the rank index of globals and share SymbolText for the
 * formatting.
 */
#include "symbols/database/symbol_db.h"

#include <cstdio>
#include <cstring>

namespace melotax {

SymbolDb::SymbolDb(unsigned limit)
    : arena(limit),
      pool(arena, 10 * limit),
      globals(arena, pool, settings, limit),
      modules(arena, pool, settings, limit),
      types(arena, pool, settings, limit),
      scopes(arena, pool, types, settings, limit),
      defines(pool) {
  Reset();
}

void SymbolDb::Reset() {
  globals.Clear();
  modules.Clear();
  types.Clear();
  scopes.Clear();
  frameBases.Clear();
  defines.Clear();
  pool.Clear();
  // The tables keep pointers into the arenas, so they are emptied before the memory goes.
  arena.Reset();
  settings.codeRangeStart = 0;
  settings.symbolAreaFull = false;
  settings.underscoreRule = false;
  pool.AddString(kReservedPoolBytes, nullptr);  // handle 0 never names an entry
  historyRing_ = pool.AddString(kHistoryRingBytes, nullptr);
  globals.RequestBoundsRefresh();
  lastSymbolLink_ = 0;
  if (onReset) onReset();
}

std::vector<PoolHandle> SymbolDb::ResetForLoad(const std::vector<PoolHandle>& carried) {
  // Reset frees the memory behind the pool, so everything kept is copied into strings first.
  std::vector<std::string> blocks;
  for (PoolHandle h : carried) blocks.emplace_back(pool.Entry(h));
  std::string history(reinterpret_cast<const char*>(pool.EntryPtr(historyRing_)), kHistoryRingBytes);
  std::vector<std::string> texts = defines.Texts();
  // onReset runs inside this call, before history and defines are put back, and historyRing_ names
  // a new ring afterwards.
  Reset();
  std::memcpy(pool.EntryPtr(historyRing_), history.data(), kHistoryRingBytes);
  for (const std::string& text : texts) defines.Define(text);
  std::vector<PoolHandle> handles;
  for (const std::string& block : blocks) handles.push_back(pool.StoreBlock(uint32_t(block.size()), block.data()));
  return handles;
}

int SymbolDb::SortSymbolIndex() {
  // The index is sorted even when finishing the modules fails; only the result tells of it.
  int result = modules.Changed() ? modules.FinishModules() : 0;
  globals.SortIndex();
  return result;
}

std::string SymbolDb::SymbolText(std::string_view name, int32_t offset, bool withLinePrefix, uint32_t address,
                                 bool highlight) {
  std::string text;
  char buffer[64];
  if (withLinePrefix) {
    if (auto line = modules.AddressToLine(address)) {
      std::snprintf(buffer, sizeof buffer, "%-12s:%4u : %08X ", line->fileName.c_str(), unsigned(line->line),
                    unsigned(address));
      text += buffer;
    } else {
      std::snprintf(buffer, sizeof buffer, "                  : %08X ", unsigned(address));
      text += buffer;
    }
  }
  if (highlight) text += '\xFF';
  text += name;
  if (highlight) text += '\xFE';
  if (offset) {
    // Negating as unsigned also covers the lowest int32_t; -16 prints as -10.
    std::snprintf(buffer, sizeof buffer, "%c%X", offset < 0 ? '-' : '+',
                  offset < 0 ? 0u - uint32_t(offset) : uint32_t(offset));
    text += buffer;
  }
  return text;
}

std::optional<std::string> SymbolDb::AddressToSymbol(uint32_t address, bool allowOffset) {
  uint32_t position = globals.FindIndexByAddress(address);
  if (!position) return std::nullopt;
  // position counts from 1 with 0 for none, while ranks count from 0 and record numbers again from
  // 1.
  uint32_t record = globals.RecordAtRank(position - 1) + 1;
  const GlobalSymbol& symbol = globals.Record(record);
  if (symbol.address == address) {
    // Only an exact hit updates the link; after a near one LastSymbolLink still gives the earlier
    // value.
    lastSymbolLink_ = symbol.savedWord;
    return globals.Name(record);
  }
  if (!allowOffset) return std::nullopt;
  return SymbolText(globals.Name(record), int32_t(address - symbol.address), false, address, false);
}

std::optional<std::string> SymbolDb::OperandSymbolText(uint32_t codeAddress, uint32_t value, int mode) {
  uint32_t distance = 0;
  uint32_t record = scopes.FindOperandVariable(codeAddress, value, mode, &distance);
  if (!record) return std::nullopt;
  return SymbolText(scopes.RecordName(record - 1), int32_t(distance), false, 0, false);
}

}  // namespace melotax
