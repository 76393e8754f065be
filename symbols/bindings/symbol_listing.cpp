#include "symbols/bindings/symbol_listing.h"

#include "symbols/bindings/wildcard.h"

namespace melotax {

namespace {
constexpr uint32_t kFirstArgumentRegister = 4;
constexpr uint32_t kArgumentRegisters = 4;
constexpr int kBlockLimit = 1000;
}  // namespace

uint32_t SymbolLister::ListSymbolsByPattern(std::string_view pattern, uint32_t scope, bool scopeIsPc) {
  listed_ = 0;
  firstInLine_ = true;
  if (ListBlockSymbols(scope, pattern) == kBlocksStopped) return listed_;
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
  uint32_t end = link > block - 1 && link < scopes.Count() ? link : scopes.Count();
  // At a function's first instruction the arguments are still where the caller put them.
  bool slots = frame.parameterSlots;
  uint32_t examined = 0, place = 0, position = frame.frameBase;
  for (uint32_t i = block; i < end; ++i) {
    const ScopeRecord& r = scopes.Record(i);
    if (r.kind == kUnitScope || r.kind == kBlockEnd || r.kind == kBlockScope) break;
    if (r.kind < kStaticVariable || r.kind > kFixedVariable) continue;
    if (staticsOnly && r.kind != kStaticVariable && r.kind != kFixedVariable) continue;
    if (slots && examined >= frame.argumentCount) break;
    ++examined;
    ValueRecord v = ValueFromScope(r);
    if (slots) {
      uint32_t size = db_->types.SizeOf(r.type);
      v.baseRegisterPlus1 = 0;
      if (size > 4) {
        v.locationKind = kAddressLocation;
        v.location = position;
        position += size;
      } else if (place < kArgumentRegisters) {
        v.locationKind = kRegisterLocation;
        v.location = kFirstArgumentRegister + place;
      } else {
        v.locationKind = kAddressLocation;
        v.location = position + (db_->settings.targetLittleEndian ? 0 : 4 - size);
        position += 4;
      }
      ++place;
    }
    if (!HasSize(r.type)) continue;
    if (PrintSymbolLine(v, pattern, scopes.RecordName(i)) == ListLineResult::Stop) return true;
  }
  return false;
}

bool SymbolLister::ListStaticSymbols(uint32_t scope, std::string_view pattern) {
  ScopeTable& scopes = db_->scopes;
  uint32_t unit = scopes.FindScopeRecord(0, kUnitScope, scope);
  if (!unit) return false;
  for (uint32_t i = unit; i < scopes.Count();) {
    const ScopeRecord& r = scopes.Record(i);
    if (r.kind == kUnitScope) break;
    if (r.kind == kBlockScope) {
      if (r.link <= i || r.link >= scopes.Count()) break;  // a chain only runs forward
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
    if (!db_->settings.underscoreRule && !name.empty()) name.erase(0, 1);
    ValueRecord v{kAddressLocation, 0, g.address, g.type, 0, 0, 0, 0};
    if (PrintSymbolLine(v, pattern, name) == ListLineResult::Stop) return true;
  }
  return false;
}

ListLineResult SymbolLister::PrintSymbolLine(const ValueRecord& v, std::string_view pattern, const std::string& name) {
  if (!pattern.empty() && WildcardMatch(pattern, name, db_->settings.caseSensitive) == kNoMatch)
    return ListLineResult::Skipped;
  formatter_->ClearNotes();
  if (listingMode == kListingBacktrace) {
    if (!firstInLine_) out_->Put(",");
    firstInLine_ = false;
    out_->Put(name);
    out_->Put(" = ");
    formatter_->FormatValue(v, FormatMode::Compact);
  } else {
    if (newLine_()) return ListLineResult::Stop;
    PrintListLine(v, name, true);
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
