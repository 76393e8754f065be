/*
 * Plants and removes break instructions at function entries in target memory, and keeps sample
 * counts for a profile listing. Both use fields of the global symbol records: restoring relies on
 * the instruction words an earlier planting pass saved there, and the profiler keeps its count and
 * a reported mark in one field. A profile is cleared, counted up hit by hit, then read by fetching
 * the top entry until 0 comes back.
 */
#include "symbols/eval/call_trace.h"

#include "isa/register_names.h"

namespace melotax {

namespace {
constexpr uint32_t kReported = 0x80000000u;

uint32_t ReadWord(SymbolDb& db, EvalEnvironment& target, uint32_t address, bool& ok) {
  uint8_t b[4] = {};
  ok = target.ReadTarget(address, b, 4);
  return db.settings.targetLittleEndian ? uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24)
                                        : uint32_t(uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
}

void WriteWord(SymbolDb& db, EvalEnvironment& target, uint32_t address, uint32_t word) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(word >> (db.settings.targetLittleEndian ? 8 * i : 24 - 8 * i));
  target.WriteTarget(address, b, 4);
}

// With the underscore rule a name must not start with '_'; without it exactly one leading '_' is
// needed, so "_main" passes but "__main" and "_" do not.
bool IsCName(const SymbolDb& db, const std::string& name) {
  if (db.settings.underscoreRule) return name.empty() || name[0] != '_';
  return name.size() >= 2 && name[0] == '_' && name[1] != '_';
}
}  // namespace

bool SetFunctionEntryBreaks(SymbolDb& db, EvalEnvironment& target, bool plant) {
  bool breakAtPc = false;
  uint32_t pc = target.ReadRegister(kRegisterPc);
  uint32_t previousSaved = 0, previousAddress = 0;
  bool havePrevious = false;
  GlobalSymbolTable& globals = db.globals;
  for (uint32_t position = 0; position < globals.Count(); ++position) {
    uint32_t record = globals.RecordAtRank(position) + 1;
    GlobalSymbol& symbol = globals.Record(record);
    if (symbol.address == GlobalSymbolTable::kDeleted ||
        !db.scopes.AddressInRanges(symbol.address, db.settings.codeRangeStart, db.settings.codeRangeLength))
      continue;
    bool ok = false;
    uint32_t word = ReadWord(db, target, symbol.address, ok);
    if (!ok) continue;
    if (!plant) {
      // An address that no longer holds a break is left alone, so code loaded there since planting
      // is not overwritten.
      if (word == kBreakInstruction) WriteWord(db, target, symbol.address, symbol.savedWord);
      continue;
    }
    if (word == kBreakInstruction && havePrevious && previousAddress == symbol.address) {
      symbol.savedWord = previousSaved;  // an earlier symbol at this address planted it
      continue;
    }
    // A break the program itself holds is saved as it is, so that
    // restoring leaves it alone instead of writing another symbol's word.
    symbol.savedWord = previousSaved = word;
    previousAddress = symbol.address;
    havePrevious = true;
    if (word == kBreakInstruction) continue;
    if (!IsCName(db, globals.Name(record))) continue;
    if (symbol.address == pc) {
      breakAtPc = true;
    } else {
      WriteWord(db, target, symbol.address, kBreakInstruction);
    }
  }
  return breakAtPc;
}

void CountProfileHit(SymbolDb& db, uint32_t address) {
  uint32_t position = db.globals.FindIndexByAddress(address);
  if (!position) return;
  // Positions and records count from 1 but ranks from 0, hence the -1 and the +1.
  GlobalSymbol& symbol = db.globals.Record(db.globals.RecordAtRank(position - 1) + 1);
  // The low 31 bits stop at 0x7FFFFFFF, since one more hit would carry into the reported mark.
  if ((symbol.sampleCount & ~kReported) != ~kReported) ++symbol.sampleCount;
}

void ClearProfileCounts(SymbolDb& db) {
  for (uint32_t r = 1; r <= db.globals.Count(); ++r) db.globals.Record(r).sampleCount = 0;
}

// Ties go to the lower record and zero counts are passed over: counts 5, 9, 9 in records 1 to 3
// come out as 2, 3, 1, then 0. The marks stay until ClearProfileCounts.
uint32_t NextTopProfileEntry(SymbolDb& db) {
  uint32_t best = 0, bestCount = 0;
  for (uint32_t r = 1; r <= db.globals.Count(); ++r) {
    uint32_t count = db.globals.Record(r).sampleCount;
    if (!(count & kReported) && count > bestCount) {
      best = r;
      bestCount = count;
    }
  }
  if (best) db.globals.Record(best).sampleCount |= kReported;
  return best;
}

}  // namespace melotax
