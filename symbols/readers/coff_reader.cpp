/*
 * Loads an executable in stages: it decodes and checks the headers, copies each section with
 * contents to target memory, and then reads the symbols if the caller wants them. The stages share
 * one Layout: the header stage sets the symbol position and the section stage collects the line
 * tables, which the symbol readers then use, so the order has to stay. A fault on the way is
 * thrown as a LoadFailure and turned into the returned result at the entry point.
 */
#include "symbols/readers/coff_reader.h"

#include <cstring>

#include "symbols/readers/coff_codes.h"
#include "symbols/readers/coff_layout.h"
#include "symbols/readers/coff_symbols.h"
#include "symbols/readers/ecoff_symbols.h"

namespace melotax {

namespace {

using namespace coff;

constexpr uint32_t kPieceBytes = 2048;
constexpr uint32_t kLowMemoryEnd = 0x100000;  // below it sections go to their virtual address
constexpr size_t kMaxLineTables = 128;
constexpr uint16_t kMaxSections = 256;
constexpr uint16_t kMinOptionalHeader = 28, kMaxOptionalHeader = 4095;
constexpr uint32_t kSymbolCountField = 48;  // in an optional header longer than the standard one

class CoffLoader {
 public:
  CoffLoader(LoadContext& ctx, std::vector<uint8_t> bytes, bool withSymbols)
      : ctx_(ctx),
        file_(std::move(bytes), ctx.db.settings.targetLittleEndian),
        progress_(int32_t(file_.Size() > 0x7FFFFFFF ? 0x7FFFFFFF : file_.Size()), ctx.progress),
        withSymbols_(withSymbols) {}

  void Run();

 private:
  void ReadFileHeader();
  bool CarriesEcoffSymbols() const;
  void ReadOptionalHeader();
  void LoadSection(uint32_t index);

  LoadContext& ctx_;
  ObjectFile file_;
  LoadProgress progress_;
  bool withSymbols_;
  Layout layout_;
};

void CoffLoader::ReadFileHeader() {
  const uint8_t* h = file_.View(0, kFileHeaderBytes, LoadDetail::PartCoffFileHeader).data();
  FileHeader& f = layout_.header;
  f.sectionCount = file_.U16(h + 2);
  f.symbolOffset = file_.U32(h + 8);
  f.symbolCount = file_.U32(h + 12);
  f.optionalHeaderBytes = file_.U16(h + 16);
  // The limit itself is refused: 255 sections load, 256 do not.
  if (f.sectionCount >= kMaxSections) FailFormat(LoadDetail::CoffSectionCount, {std::to_string(f.sectionCount)});
  if (f.optionalHeaderBytes < kMinOptionalHeader || f.optionalHeaderBytes > kMaxOptionalHeader)
    FailFormat(LoadDetail::CoffOptionalHeaderSize, {std::to_string(f.optionalHeaderBytes)});
  file_.View(kFileHeaderBytes, f.optionalHeaderBytes, LoadDetail::PartCoffOptionalHeader);
}

// A MIPS ECOFF file keeps its symbolic header where a COFF file keeps its
// symbol table, with the header's size as the symbol count.
bool CoffLoader::CarriesEcoffSymbols() const {
  // Contains comes before View so that a file without this header gives false rather than a load
  // failure. A COFF table may really hold 96 symbols, so the count alone does not decide; the
  // magic number does.
  const FileHeader& f = layout_.header;
  if (f.symbolCount != kEcoffSymbolicHeaderBytes || !file_.Contains(f.symbolOffset, kEcoffSymbolicHeaderBytes))
    return false;
  return file_.U16(file_.View(f.symbolOffset, 2, LoadDetail::PartSymbolicHeader).data()) == ecoff::kSymbolicMagic;
}

// Must run after CarriesEcoffSymbols, which needs the file header's own symbol count, as a longer
// optional header replaces that count here. The field takes bytes 48 to 51: a header of 52 bytes
// or more has it, a shorter one keeps the old count.
void CoffLoader::ReadOptionalHeader() {
  FileHeader& f = layout_.header;
  if (f.optionalHeaderBytes != kMinOptionalHeader && f.optionalHeaderBytes >= kSymbolCountField + 4)
    f.symbolCount =
        file_.U32(file_.View(kFileHeaderBytes + kSymbolCountField, 4, LoadDetail::PartCoffOptionalHeader).data());
  // The string table follows the last symbol: offset 1000 and 10 symbols of 18 bytes give 1180.
  // The sum is made in 64 bits and capped, because a wrapped one could point back into the file.
  layout_.stringTableOffset =
      uint32_t(std::min<uint64_t>(uint64_t(f.symbolOffset) + uint64_t(kSymbolBytes) * f.symbolCount, 0xFFFFFFFF));
}

void CoffLoader::LoadSection(uint32_t index) {
  // With a 28-byte optional header, section 2 has its header at 20 + 28 + 80 = 128.
  uint64_t at = kFileHeaderBytes + uint64_t(layout_.header.optionalHeaderBytes) + uint64_t(kSectionHeaderBytes) * index;
  const uint8_t* s = file_.View(at, kSectionHeaderBytes, LoadDetail::PartCoffSectionHeader).data();
  // A name of exactly 8 characters has no terminating zero.
  std::string name(reinterpret_cast<const char*>(s), strnlen(reinterpret_cast<const char*>(s), 8));
  uint32_t paddr = file_.U32(s + 8), vaddr = file_.U32(s + 12), size = file_.U32(s + 16);
  uint32_t contents = file_.U32(s + 20), lines = file_.U32(s + 28);
  uint16_t lineCount = file_.U16(s + 34);
  if (contents != 0 && size != 0) {
    if (!file_.Contains(contents, size))
      FailFormat(LoadDetail::SectionContentsOutside, {name, std::to_string(contents), std::to_string(size)});
    WriteToTarget(ctx_.target, progress_, file_.View(contents, size, LoadDetail::PartSectionContents),
                  vaddr < kLowMemoryEnd ? vaddr : paddr, kPieceBytes);
  }
  if (lines != 0 && lineCount != 0 && layout_.lineTables.size() < kMaxLineTables) {
    uint32_t bytes = uint32_t(lineCount) * kLineEntryBytes;
    if (!file_.Contains(lines, bytes)) FailFormat(LoadDetail::SectionLinesOutside, {name});
    layout_.lineTables.push_back({lines, lines + bytes});
  }
}

void CoffLoader::Run() {
  ReadFileHeader();
  bool ecoff = ctx_.toolchain == kToolchainGnu || CarriesEcoffSymbols();
  if (ecoff) {
    if (layout_.header.symbolOffset != 0)
      file_.View(layout_.header.symbolOffset, kEcoffSymbolicHeaderBytes, LoadDetail::PartSymbolicHeader);
  } else {
    ReadOptionalHeader();
  }
  for (uint32_t i = 0; i < layout_.header.sectionCount && !progress_.Cancelled(); ++i) LoadSection(i);
  // One table may hold more lines than its section header can count: it runs up to the symbols.
  if (layout_.lineTables.size() == 1 && layout_.header.symbolOffset > layout_.lineTables[0].begin &&
      layout_.header.symbolOffset <= file_.Size())
    layout_.lineTables[0].end = layout_.header.symbolOffset;
  if (withSymbols_ && !progress_.Cancelled() && layout_.header.symbolOffset != 0) {
    if (ecoff)
      ReadEcoffSymbols(ctx_, file_, layout_);
    else
      ReadCoffSymbols(ctx_, file_, layout_);
    ctx_.db.SortSymbolIndex();
  }
  ctx_.cancelled = progress_.Cancelled();
}

}  // namespace

// A cancelled load returns the same empty result as a complete one, so the caller has to look at
// ctx.cancelled to tell them apart.
LoadResult ReadCoffFamily(LoadContext& ctx, const std::string&, std::vector<uint8_t> bytes, bool withSymbols) {
  ctx.cancelled = false;
  ctx.stepMode = 0;
  try {
    CoffLoader loader(ctx, std::move(bytes), withSymbols);
    loader.Run();
  } catch (const LoadFailure& failure) {
    return failure.Result();
  }
  return {};
}

}  // namespace melotax
