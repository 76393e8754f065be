/*
 * Lists variables from the inside out: the blocks around an address, then the unit's statics, then
 * the globals. PrintSymbolLine is the common end of these walks; it applies the pattern, asks
 * newLine_ for a break, prints and counts. A Stop from it or from blockVisitor travels up through
 * the return values and ends the listing. Variables handed to blockVisitor bypass PrintSymbolLine,
 * so they are neither matched against the pattern nor counted.
 */
#include "symbols/bindings/symbol_listing.h"

#include "symbols/bindings/wildcard.h"
#include "symbols/database/parameter_slots.h"
#include "symbols/eval/frame_variable.h"

namespace melotax {

namespace {
// Bounds the walk through the outer scopes, so that links forming a loop cannot hold it forever.
constexpr int kBlockLimit = 1000;
}  // namespace

uint32_t SymbolLister::ListSymbolsByPattern(std::string_view pattern, uint32_t scope, bool scopeIsPc) {
  listed_ = 0;
  firstInLine_ = true;
  if (ListBlockSymbols(scope, pattern) == kBlocksStopped) return listed_;
  // ListStaticSymbols returns true when stopped, and the globals are then left out. An empty
  // pattern lists the blocks alone.
  if (!pattern.empty() && scopeIsPc && !ListStaticSymbols(scope, pattern)) ListGlobalSymbols(pattern);
  return listed_;
}

SymbolLister::BlockResult SymbolLister::ListBlockSymbols(uint32_t scope, std::string_view pattern) {
  std::optional<ActiveFrame> frame = env_->FindActiveFrame(scope);
  // Without a frame the statics of the blocks around the scope are still there.
  const bool staticsOnly = !frame;
  ActiveFrame at;
  at.pc = scope;
  if (frame) {
    at = *frame;
    // Set before the walk, because the values of frame variables are read through access_ relative
    // to this base.
    access_->SetFrameBase(frame->frameBase);
  }
  ScopeTable& scopes = db_->scopes;
  uint32_t block = scopes.InnermostScopeOf(at.pc);
  for (int guard = 0; block && guard < kBlockLimit; ++guard, block = scopes.OuterScope(block))
    if (ListScopeSymbols(block, at, pattern, staticsOnly)) return kBlocksStopped;
  return staticsOnly ? kNoFrame : kBlocksListed;
}

bool SymbolLister::ListScopeSymbols(uint32_t block, const ActiveFrame& frame, std::string_view pattern,
                                    bool staticsOnly) {
  const ScopeTable& scopes = db_->scopes;
  if (block == 0 || block > scopes.Count()) return false;
  uint32_t link = scopes.Record(block - 1).link;
  // Block numbers count from 1, so block - 1 is the block's own record and index block the first
  // one inside. The link is used as the end only if it points forward within the table; otherwise
  // the table's end is the limit and the kind test below ends the walk.
  uint32_t end = link > block - 1 && link < scopes.Count() ? link : scopes.Count();
  // At a function's first instruction the arguments are still where the caller put them.
  bool slots = frame.parameterSlots;
  ParameterSlots parameters(db_->types, db_->settings, frame.frameBase);
  uint32_t examined = 0;
  for (uint32_t i = block; i < end; ++i) {
    const ScopeRecord& r = scopes.Record(i);
    // Nested blocks are not entered. ListBlockSymbols comes from the innermost block outward and
    // has already visited those that enclose the PC.
    if (r.kind == kUnitScope || r.kind == kBlockEnd || r.kind == kBlockScope) break;
    if (r.kind < kStaticVariable || r.kind > kFixedVariable) continue;
    if (staticsOnly && r.kind != kStaticVariable && r.kind != kFixedVariable) continue;
    // At the entry, and in a back-trace's argument list, only the parameters.
    if ((slots || listingMode == kListingBacktrace) && examined >= frame.argumentCount) break;
    ++examined;
    std::optional<ParameterLocation> parameter;
    // Taken before the size test, so that a parameter that is not listed still uses up its slot
    // and the next one is located correctly.
    if (slots) parameter = parameters.Next(r);
    if (!HasSize(r.type)) continue;
    std::optional<ValueRecord> v = FrameVariableOperand(scopes, i, frame, parameter, true);
    BlockVariable variable{v ? *v : ValueFromScope(r), v.has_value(), scopes.RecordName(i), &r};
    ListLineResult result =
        blockVisitor ? blockVisitor(variable) : PrintSymbolLine(variable.value, pattern, variable.name, variable.valid);
    if (result == ListLineResult::Stop) return true;
  }
  return false;
}

bool SymbolLister::ListStaticSymbols(uint32_t scope, std::string_view pattern) {
  ScopeTable& scopes = db_->scopes;
  // The result counts from 1, so used as an index it is the record just after the unit's own; 0
  // means no unit was found.
  uint32_t unit = scopes.FindScopeRecord(0, kUnitScope, scope);
  if (!unit) return false;
  for (uint32_t i = unit; i < scopes.Count();) {
    const ScopeRecord& r = scopes.Record(i);
    if (r.kind == kUnitScope) break;
    if (r.kind == kBlockScope) {
      if (r.link <= i || r.link >= scopes.Count()) break;  // a chain only runs forward
      // Jumps to the record that closes the block, passing over its contents, so only statics
      // outside functions are listed here.
      i = r.link;
      continue;
    }
    if (r.kind == kStaticVariable && HasSize(r.type) &&
        PrintSymbolLine(ValueFromScope(r), pattern, scopes.RecordName(i)) == ListLineResult::Stop)
      return true;
    ++i;
  }
  return false;
}

bool SymbolLister::ListGlobalSymbols(std::string_view pattern) {
  GlobalSymbolTable& globals = db_->globals;
  globals.SortIndex();
  for (uint32_t rank = 0; rank < globals.Count(); ++rank) {
    uint32_t number = globals.RecordAtRank(rank) + 1;
    const GlobalSymbol& g = globals.Record(number);
    if (g.address == GlobalSymbolTable::kDeleted || !HasSize(g.type)) continue;
    std::string name = globals.Name(number);
    // The first character is dropped before the match, so "_count" is matched and shown as
    // "count".
    if (!db_->settings.underscoreRule && !name.empty()) name.erase(0, 1);
    ValueRecord v{kAddressLocation, 0, g.address, g.type, 0, 0, 0, 0};
    if (PrintSymbolLine(v, pattern, name) == ListLineResult::Stop) return true;
  }
  return false;
}

ListLineResult SymbolLister::PrintSymbolLine(const ValueRecord& v, std::string_view pattern, const std::string& name,
                                             bool valid) {
  if (!pattern.empty() && WildcardMatch(pattern, name, db_->settings.caseSensitive) == kNoMatch)
    return ListLineResult::Skipped;
  formatter_->ClearNotes();
  if (listingMode == kListingBacktrace) {
    // Gives "a = 1,b = 2" on one line. This mode never calls newLine_, so it cannot return Stop;
    // ListSymbolsByPattern resets the flag for each listing.
    if (!firstInLine_) out_->Put(",");
    firstInLine_ = false;
    out_->Put(name);
    out_->Put(" = ");
    if (valid)
      formatter_->FormatValue(v, FormatMode::Compact);
    else
      out_->Put("????");
  } else {
    if (newLine_()) return ListLineResult::Stop;
    PrintListLine(v, name, valid);
  }
  ++listed_;
  return ListLineResult::Listed;
}

void SymbolLister::PrintListLine(const ValueRecord& v, const std::string& name, bool valid) {
  out_->Put(db_->types.TypeCast(v.type));
  out_->Put(" ");
  out_->Put(name);
  out_->Put(" = ");
  if (valid)
    formatter_->PrintValue(v, listingMode);
  else
    out_->Put("????");
}

}  // namespace melotax
