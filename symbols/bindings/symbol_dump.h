// The X command's dumps of the symbol database, for checking what a loader
// produced: global symbols by pattern, scope records, the type table and the
// line tables.
#pragma once

#include <functional>
#include <string_view>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/value_text_sink.h"

namespace melotax {

class SymbolDumper {
 public:
  // nextLine emits the break before a dump line; true: the dump stops.
  SymbolDumper(SymbolDb& db, ValueTextSink& out, std::function<bool()> nextLine)
      : db_(&db), out_(&out), nextLine_(std::move(nextLine)) {}

  // Runs the dump the argument asks for: %%LOCAL%%, %%CHAIN%%, %%LINE%%, or
  // globals by an optional pattern (with their types after %%GLOBAL%%).
  void Dump(std::string_view argument);

  void DumpScopeRecords();
  void DumpTypeTable();
  void DumpLineRecords();
  void DumpGlobals(std::string_view pattern, bool withTypes);

 private:
  bool Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  SymbolDb* db_;
  ValueTextSink* out_;
  std::function<bool()> nextLine_;
};

}  // namespace melotax
