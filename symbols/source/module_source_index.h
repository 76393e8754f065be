// The source reader's view of the module table: modules by file name and
// the per-module table of line offsets reserved when modules are finished.
#pragma once

#include <functional>

#include "symbols/database/symbol_db.h"
#include "symbols/source/source_reader.h"

namespace melotax {

class ModuleSourceIndex final : public SourceIndex {
 public:
  // The database is reached through the accessor: a symbol reset may replace it.
  explicit ModuleSourceIndex(std::function<SymbolDb&()> db) : db_(std::move(db)) {}

  std::uint32_t FindModule(std::string_view file) override;
  std::uint32_t HighestLine(std::uint32_t module) override;
  std::uint32_t OffsetSlot(std::uint32_t module, std::uint32_t slot) override;
  void SetOffsetSlot(std::uint32_t module, std::uint32_t slot, std::uint32_t offset) override;

 private:
  // The slot's bytes, or null when the module or its table is absent.
  std::uint8_t* Slot(std::uint32_t module, std::uint32_t slot);

  std::function<SymbolDb&()> db_;
};

}  // namespace melotax
