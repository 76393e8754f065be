// The ECOFF reader's internals, shared by its source files.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "symbols/readers/coff_codes.h"
#include "symbols/readers/ecoff_symbols.h"
#include "symbols/readers/load_detail.h"
#include "symbols/readers/reader_type_map.h"
#include "symbols/readers/reader_types.h"
#include "symbols/readers/scope_tree.h"

namespace melotax::ecoff {

// ReadHeader fills this by position, so the order of the fields must match its list of values. The
// offsets are positions in the object file.
struct SymbolicHeader {
  uint32_t lineBytes, lineOffset;
  uint32_t procCount, procOffset;
  uint32_t symbolCount, symbolOffset;
  uint32_t auxCount, auxOffset;
  uint32_t stringBytes, stringOffset;
  uint32_t externalStringBytes, externalStringOffset;
  uint32_t fileCount, fileOffset;
  uint32_t relativeFileCount, relativeFileOffset;
  uint32_t externalCount, externalOffset;
};

// Also filled by position, in ReadFile. The bases and firstProc are indexes into the tables of the
// whole program, and lineOffset counts from the start of the packed line table.
struct FileDescriptor {
  uint32_t address, name, stringBase, stringBytes, symbolBase, symbolCount;
  uint16_t firstProc, procCount;
  uint32_t auxBase, auxCount, relativeFileBase, relativeFileCount, lineOffset, lineBytes;
};

// The name is a view into the object file's string table, so the file must outlive it.
struct LocalSymbol {
  uint32_t index = 0;  // within its file
  std::string_view name;
  uint32_t value = 0;
  uint8_t st = 0, sc = 0;
  uint32_t aux = 0;  // the index field
};

class SymbolReader {
 public:
  SymbolReader(LoadContext& ctx, const ObjectFile& file, uint32_t headerOffset);
  void Run();

 private:
  struct Procedure {
    bool open = false;
    std::string name;
    // The address is the base for the relative values of blocks and ends; the symbol index is the
    // key for procedureEnds_.
    uint32_t address = 0, parameters = 0, symbol = 0;
    size_t depth = 0;  // open blocks outside the procedure's own
    TypeIndex type = kNoType;
    // Kept until the procedure ends, when the parameter count is known and is written into it.
    std::string descriptor;
  };

  void ReadHeader(uint32_t offset);
  FileDescriptor ReadFile(uint32_t ifd) const;
  LocalSymbol ReadLocal(const FileDescriptor& f, uint32_t index) const;
  std::string_view String(uint32_t tableOffset, uint32_t tableBytes, uint32_t offset, LoadDetail what) const;

  void ReadLocalSymbols(uint32_t ifd);
  void StartProcedure(const LocalSymbol& s);
  void EndScope(const LocalSymbol& s);
  void AddSymbol(std::string_view name, TypeIndex type, uint32_t value, bool external);
  void ReadProcedureLines(uint32_t ifd);
  void ReadExternals();

  // Types (ecoff_types.cpp).
  void UseAuxiliaries(uint32_t ifd);
  uint32_t Aux(uint32_t index) const;
  TypeIndex TypeOf(uint32_t auxIndex);
  TypeIndex ReferencedType(uint32_t& at);
  uint32_t Define(const LocalSymbol& s, std::vector<uint32_t>& deferred);
  // Turns a symbol index within a file into one for the whole program, the key used for the type
  // map.
  uint32_t Slot(uint32_t ifd, uint32_t index) const;

  LoadContext& ctx_;
  SymbolDb& db_;
  const ObjectFile& file_;
  SymbolicHeader h_{};
  ReaderTypeMap map_;
  ScopeTree tree_;
  ReaderTypes types_;

  // The file whose symbols and auxiliary entries are being read.
  uint32_t ifd_ = 0;
  FileDescriptor fd_{};
  Procedure proc_;
  // Filled by ReadLocalSymbols and used by ReadProcedureLines of the same file. A procedure
  // without an entry has no upper limit for its line addresses.
  std::unordered_map<uint32_t, uint32_t> procedureEnds_;  // procedure symbol (within its file) -> end address
};

// Field positions that follow the target's byte order.
struct BitLayout {
  bool little;
  // St, Sc and Index split one symbol word. St 6, Sc 1 and index 5 are stored as 0x5046 in
  // little-endian files and as 0x18200005 in big-endian ones.
  uint8_t St(uint32_t w) const { return little ? w & 0x3F : w >> 26; }
  uint8_t Sc(uint32_t w) const { return little ? w >> 6 & 0x1F : w >> 21 & 0x1F; }
  uint32_t Index(uint32_t w) const { return little ? w >> 12 : w & 0xFFFFF; }
  // Type information words.
  uint8_t BasicType(uint32_t w) const { return little ? w >> 2 & 0x3F : w >> 24 & 0x3F; }
  bool BitField(uint32_t w) const { return little ? w & 1 : w >> 31; }
  uint8_t Qualifier(uint32_t w, int n) const {
    // The six 4-bit fields are not in one run: in little-endian words numbers 0 to 3 start at bit
    // 16, but 4 and 5 at bits 8 and 12. n must be from 0 to 5, as it indexes these arrays
    // unchecked.
    static constexpr int kLittle[6] = {16, 20, 24, 28, 8, 12}, kBig[6] = {12, 8, 4, 0, 20, 16};
    return w >> (little ? kLittle[n] : kBig[n]) & 15;
  }
  // Relative indexes: a file index of 12 bits and a symbol index of 20.
  uint32_t RelativeFile(uint32_t w) const { return little ? w & 0xFFF : w >> 20; }
  uint32_t RelativeSymbol(uint32_t w) const { return little ? w >> 12 : w & 0xFFFFF; }
};

}  // namespace melotax::ecoff
