/*
 * Ties the symbol tables to one arena, string pool and settings, and turns their look-up results
 * into display text. The constructor ends with Reset, so a new database and a cleared one start
 * with the same reserved pool blocks.
 */
#include "symbol_db.h"

#include <cstdio>

namespace melotax {

SymbolDb::SymbolDb(unsigned limit)
    : arena(limit),
      pool(arena, 10 * limit),
      globals(arena, pool, settings, limit),
      modules(arena, pool, settings, limit),
      types(arena, pool, settings, limit),
      scopes(arena, pool, types, settings, limit) {
    Reset();
}

void SymbolDb::Reset() {
    globals.Clear();
    modules.Clear();
    types.Clear();
    scopes.Clear();
    pool.Clear();
    arena.Reset();
    settings.codeRangeStart = 0;
    settings.symbolAreaFull = false;
    settings.underscoreRule = false;
    // Has to be the first string added after the pool is cleared, or handle 0 would go to a real
    // entry.
    pool.AddString(kReservedPoolBytes, nullptr);  // handle 0 never names an entry
    historyRing_ = pool.AddString(kHistoryRingBytes, nullptr);
    globals.RequestBoundsRefresh();
    lastSymbolLink_ = 0;
}

int SymbolDb::SortSymbolIndex() {
    // The index of globals is sorted whatever FinishModules returns; the result is 0 when no
    // module changed.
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
        // The offset is printed in hexadecimal, 16 as "+10" and -16 as "-10". Subtracting in
        // unsigned arithmetic also covers the most negative value, which has no positive int32_t.
        std::snprintf(buffer, sizeof buffer, "%c%X", offset < 0 ? '-' : '+',
                      offset < 0 ? 0u - uint32_t(offset) : uint32_t(offset));
        text += buffer;
    }
    return text;
}

std::optional<std::string> SymbolDb::AddressToSymbol(uint32_t address, bool allowOffset) {
    uint32_t position = globals.FindIndexByAddress(address);
    if (!position) return std::nullopt;
    // The position counts from 1, with 0 for no hit, while RecordAtRank takes a rank from 0; the 1
    // added back gives the number that Record and Name take.
    uint32_t record = globals.RecordAtRank(position - 1) + 1;
    const GlobalSymbol& symbol = globals.Record(record);
    if (symbol.address == address) {
        // Only an exact hit updates the link; a miss or a name with an offset leaves the earlier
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
