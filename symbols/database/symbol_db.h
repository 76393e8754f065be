// The symbol and line database: one arena holding the string pool, global
// symbols, modules with their lines, types and scopes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "symbols/database/frame_bases.h"
#include "symbols/database/global_symbols.h"
#include "symbols/database/modules.h"
#include "symbols/database/scopes.h"
#include "symbols/database/string_pool.h"
#include "symbols/database/symbol_arena.h"
#include "symbols/database/symbol_settings.h"
#include "symbols/database/type_table.h"
#include "symbols/eval/define_macros.h"

namespace melotax {

class SymbolDb {
 public:
  static constexpr uint32_t kReservedPoolBytes = 4096;
  static constexpr uint32_t kHistoryRingBytes = 1400;

  // limit: SymbolArenaLimit (see SymbolArenaLimitFromOption).
  explicit SymbolDb(unsigned limit = 4);
  SymbolDb(const SymbolDb&) = delete;
  SymbolDb& operator=(const SymbolDb&) = delete;

  // Frees every arena and empties every table. Pool handles held across a
  // reset are invalid afterwards (the caller carries over what must survive).
  void Reset();
  // The reset before a program load: the command history ring, the
  // #define texts and the given pool blocks survive; returns the blocks'
  // new handles (0 for a block that no longer fits).
  std::vector<PoolHandle> ResetForLoad(const std::vector<PoolHandle>& carried = {});
  // Finishes new modules and sorts the address index; called after every
  // command. 0, or message 45 when a module's offset table found no room.
  int SortSymbolIndex();

  // Symbol text for an address: the exact symbol, or with allowOffset the
  // nearest one below and "+offset"; nullopt when none.
  std::optional<std::string> AddressToSymbol(uint32_t address, bool allowOffset);
  // Name (enclosed in the attribute escapes 0xFF/0xFE when highlight is set),
  // an optional "file:line : address" prefix, and a signed hexadecimal offset.
  std::string SymbolText(std::string_view name, int32_t offset, bool withLinePrefix, uint32_t address, bool highlight);
  // "name+offset" of the variable an instruction operand refers to.
  std::optional<std::string> OperandSymbolText(uint32_t codeAddress, uint32_t value, int mode);

  uint32_t LastSymbolLink() const { return lastSymbolLink_; }

  // Called at the end of every reset: holders of state that names the old
  // program (the code view's file, mode and history) forget it.
  std::function<void()> onReset;
  PoolHandle HistoryRingHandle() const { return historyRing_; }

  SymbolSettings settings;
  SymbolArena arena;
  StringPool pool;
  GlobalSymbolTable globals;
  ModuleTable modules;
  TypeTable types;
  ScopeTable scopes;
  DefineMacros defines;
  FrameBaseTable frameBases;

 private:
  PoolHandle historyRing_ = 0;
  uint32_t lastSymbolLink_ = 0;
};

}  // namespace melotax
