/*
 * Reads a program file whole and picks its reader from the bytes: an ELF signature goes to the ELF
 * loader, everything else to the COFF reader among the given readers.
 */
#include "symbols/readers/load_object.h"

#include "symbols/readers/object_file.h"

namespace melotax {

LoadResult LoadObjectBytes(LoadContext& ctx, const std::string& name, std::vector<uint8_t> bytes, bool withSymbols,
                           const ObjectReaders& readers) {
  // Byte 0 is not examined: some tools write other values there.
  bool elf = bytes.size() >= 4 && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
  if (elf) return LoadElfImage(ctx, name, std::move(bytes), ElfLoadFlags{withSymbols, &readers.elf});
  ctx.db.settings.debugFormat = 0;
  LoadResult result = readers.coff(ctx, name, std::move(bytes), withSymbols);
  uint32_t start = 0;
  // PC moves to __start only after a load that neither failed nor was cancelled; without that
  // symbol this step leaves PC alone.
  if (result.Ok() && !ctx.cancelled && ctx.db.globals.LookupAddress("__start", start)) ctx.target.SetPc(start);
  return result;
}

LoadResult LoadObjectFile(LoadContext& ctx, const std::string& name, bool withSymbols, const ObjectReaders& readers) {
  std::optional<std::vector<uint8_t>> bytes = ObjectFile::ReadWhole(name);
  if (!bytes) return {kLoadCannotOpen, LoadDetail::CannotOpen, {name}};
  return LoadObjectBytes(ctx, name, std::move(*bytes), withSymbols, readers);
}

}  // namespace melotax
