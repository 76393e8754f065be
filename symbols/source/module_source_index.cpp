/*
 * Answers the source reader's questions from the module table, where modules count from 1 and 0
 * means none; both offset methods go through Slot for their bounds checks.
 */
#include "symbols/source/module_source_index.h"

#include <cstring>

namespace melotax {

std::uint32_t ModuleSourceIndex::FindModule(std::string_view file) { return db_().modules.FindByName(file); }

std::uint32_t ModuleSourceIndex::HighestLine(std::uint32_t module) {
  if (module == 0 || module > db_().modules.Count()) return 0;
  return db_().modules.Module(module).highestLine;
}

std::uint8_t* ModuleSourceIndex::Slot(std::uint32_t module, std::uint32_t slot) {
  if (module == 0 || module > db_().modules.Count()) return nullptr;
  const ModuleRecord& record = db_().modules.Module(module);
  if (record.sourceOffsets == 0 || slot >= record.highestLineBy20) return nullptr;
  // The pointer leads into the pool, so it is used at once and not kept.
  return db_().pool.EntryPtr(record.sourceOffsets) + slot * sizeof(std::uint32_t);
}

std::uint32_t ModuleSourceIndex::OffsetSlot(std::uint32_t module, std::uint32_t slot) {
  // An absent slot reads as 0, the same as one not filled yet.
  std::uint32_t offset = 0;
  if (const std::uint8_t* p = Slot(module, slot)) std::memcpy(&offset, p, sizeof offset);
  return offset;
}

void ModuleSourceIndex::SetOffsetSlot(std::uint32_t module, std::uint32_t slot, std::uint32_t offset) {
  // Without a slot the offset is silently dropped; copying bytes needs no alignment.
  if (std::uint8_t* p = Slot(module, slot)) std::memcpy(p, &offset, sizeof offset);
}

}  // namespace melotax
