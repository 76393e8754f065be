// VDEBUG line records: lines of the current source file, and scope records
// (line 0) that switch to the source file whose code holds an address.
#include "symbols/readers/vdebug_codes.h"
#include "symbols/readers/vdebug_reader.h"

namespace melotax {

namespace {
using vdebug::kLineRecordBytes;
constexpr uint32_t kNoScope = 1;  // a scope value that changes nothing
}  // namespace

// Turns line records into modules, one for each switch to another unit. The units must already be
// in the scope table, so ReadVdebugInfo has to run first.
void ReadVdebugLines(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections) {
  if (!sections.line.present) return;
  auto lines = file.View(sections.line.offset, sections.line.size, ".vline");
  SymbolDb& db = ctx.db;
  bool haveModule = false, justChanged = false;
  ScopeRange range;
  uint32_t base = 0;
  auto u32 = [](const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); };
  // A remainder shorter than one record is ignored.
  for (size_t at = 0; lines.size() - at >= kLineRecordBytes; at += kLineRecordBytes) {
    const uint8_t* p = lines.data() + at;
    uint32_t line = u32(p), scope = u32(p + 4), address = u32(p + 8);
    if (line != 0) {
      // Lines before the first switch belong to no file and are dropped.
      if (!haveModule) continue;
      // The first line after a switch sits at the base itself, whatever its address field says.
      // Later ones are relative: base 0x2000 and address 0x10 give 0x2010.
      uint32_t where = justChanged ? base : base + address;
      justChanged = false;
      if (db.modules.AddLine(uint16_t(line), where) != 0) FailFull(LoadDetail::NoRoomLines);
      continue;
    }
    // An address still inside the current unit's ranges needs no new module.
    if (scope == kNoScope || (haveModule && db.scopes.AddressInRanges(scope, range.start, range.length))) continue;
    uint32_t unit = db.scopes.FindScopeRecord(0, kUnitScope, scope);
    if (!unit) FailFormat(LoadDetail::LineAddressWithoutFile, {std::to_string(scope)});
    // Describes the unit just found, so it is read before another look-up.
    range = db.scopes.LastScopeRange();
    if (haveModule) db.modules.CloseModule();
    if (db.modules.AddModule(db.scopes.RecordName(unit - 1), nullptr) != 0) FailFull(LoadDetail::NoRoomSourceFiles);
    haveModule = justChanged = true;
    // A unit with a range list has no single start, so the record's address serves as the base.
    base = range.start != ScopeTable::kRangeList ? range.start : scope;
    ctx.stepMode = 2;
  }
  if (haveModule) db.modules.CloseModule();
}

}  // namespace melotax
