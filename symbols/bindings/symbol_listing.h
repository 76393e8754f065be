// Listings of variables and symbols by name pattern: the ? command's
// listing, the locals window's lines and the back-trace argument lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/eval_environment.h"
#include "symbols/eval/value_format.h"
#include "symbols/eval/value_text_sink.h"

namespace melotax {

enum ListingMode : int {
  kListingNormal = 0,
  kListingBacktrace = 2,  // name=value pairs on one line, values compact
};

enum class ListLineResult { Skipped, Stop, Listed };

// One variable of a block as the listing meets it: its operand at the frame's
// PC (valid false when it has no place there), name and scope record.
struct BlockVariable {
  ValueRecord value;
  bool valid = true;
  std::string name;
  const ScopeRecord* record = nullptr;
};

class SymbolLister {
 public:
  // newLine emits the break before a listing line; true: the listing stops.
  SymbolLister(SymbolDb& db, EvalEnvironment& env, ValueAccess& access, ValueFormatter& formatter, ValueTextSink& out,
               std::function<bool()> newLine)
      : db_(&db), env_(&env), access_(&access), formatter_(&formatter), out_(&out), newLine_(std::move(newLine)) {}

  int listingMode = kListingNormal;
  // When set, the block variables go to it instead of being printed (the
  // locals window builds its own lines); it returns Stop to end the listing.
  std::function<ListLineResult(const BlockVariable&)> blockVisitor;

  // The variables of the blocks around the scope, then, when the pattern is
  // not empty and the scope is the PC, the module statics and the globals.
  // Lines listed.
  uint32_t ListSymbolsByPattern(std::string_view pattern, uint32_t scope, bool scopeIsPc);
  enum BlockResult { kBlocksListed = 0, kBlocksStopped = 1, kNoFrame = 2 };
  BlockResult ListBlockSymbols(uint32_t scope, std::string_view pattern);
  // All return true when the listing was stopped.
  bool ListScopeSymbols(uint32_t block, const ActiveFrame& frame, std::string_view pattern, bool staticsOnly);
  bool ListStaticSymbols(uint32_t scope, std::string_view pattern);
  bool ListGlobalSymbols(std::string_view pattern);

  // valid false prints "????" for the value.
  ListLineResult PrintSymbolLine(const ValueRecord& v, std::string_view pattern, const std::string& name,
                                 bool valid = true);
  // The type cast, a blank, the name, " = " and the value, or "????".
  void PrintListLine(const ValueRecord& v, const std::string& name, bool valid);

  uint32_t Listed() const { return listed_; }

 private:
  bool HasSize(TypeIndex type) const { return db_->types.SizeOf(type) != 0; }

  SymbolDb* db_;
  EvalEnvironment* env_;
  ValueAccess* access_;
  ValueFormatter* formatter_;
  ValueTextSink* out_;
  std::function<bool()> newLine_;
  uint32_t listed_ = 0;
  bool firstInLine_ = true;
};

}  // namespace melotax
