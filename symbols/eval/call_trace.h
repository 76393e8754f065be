// Function-entry breaks for the call trace, and the profiler's sample counts
// per global symbol.
#pragma once

#include <cstdint>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/eval_environment.h"

namespace melotax {

constexpr uint32_t kBreakInstruction = 0x0000000D;

// Plants a break at the entry of every C function in the code range, saving
// the instruction word in the symbol, or writes the saved words back. Returns
// true when planting reached the current PC, where the caller arms its
// break-at-PC flag instead of writing a break.
bool SetFunctionEntryBreaks(SymbolDb& db, EvalEnvironment& target, bool plant);

void CountProfileHit(SymbolDb& db, uint32_t address);
void ClearProfileCounts(SymbolDb& db);
// The unreported symbol with the most samples (1-based record, now marked
// reported), or 0 when none is left.
uint32_t NextTopProfileEntry(SymbolDb& db);

}  // namespace melotax
