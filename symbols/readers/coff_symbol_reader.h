// The COFF symbol reader's internals, shared by its two source files: the
// walk over the symbols and the building of type descriptors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "symbols/readers/coff_codes.h"
#include "symbols/readers/coff_symbols.h"
#include "symbols/readers/load_detail.h"
#include "symbols/readers/reader_type_map.h"
#include "symbols/readers/reader_types.h"
#include "symbols/readers/scope_tree.h"

namespace melotax::coff {

struct Symbol {
  uint32_t index = 0;
  std::string_view rawName;  // as stored: ".bf", "_main"
  uint32_t value = 0;
  int16_t section = 0;
  uint16_t type = 0;
  uint8_t storageClass = 0;
  uint8_t auxCount = 0;
  const uint8_t* aux = nullptr;  // the first auxiliary entry, if any
  uint32_t Next() const { return index + 1 + auxCount; }
  // The symbol's C name: empty for the assembler's names beginning with '.'.
  std::string_view Name() const { return rawName.starts_with('.') ? std::string_view{} : rawName; }
};

inline uint8_t OutermostDerived(uint16_t type) { return type >> 4 & 3; }

class SymbolReader {
 public:
  SymbolReader(LoadContext& ctx, const ObjectFile& file, const Layout& layout);
  void Run();

 private:
  struct Function {
    bool active = false;
    std::string name;
    uint32_t address = 0, lineTable = 0, baseLine = 0, parameters = 0;
    size_t depth = 0;          // open blocks outside the function's own
    TypeIndex type = kNoType;  // the function type when the symbol's type is one
    std::string descriptor;
  };

  Symbol Read(uint32_t index) const;
  std::string_view StringAt(uint32_t offset, LoadDetail what) const;
  std::string_view FileName(const Symbol& s) const;
  uint16_t AuxU16(const Symbol& s, uint32_t at) const { return s.aux ? file_.U16(s.aux + at) : 0; }
  uint32_t AuxU32(const Symbol& s, uint32_t at) const { return s.aux ? file_.U32(s.aux + at) : 0; }

  void OpenFile(const Symbol& s);
  void CloseModule();
  void AddVariable(const Symbol& s, uint16_t kind, TypeIndex type);
  void StartFunction(const Symbol& s, TypeIndex type);
  uint32_t BlockBegin(const Symbol& s);
  void BlockEnd(const Symbol& s);
  void EndFunction(uint32_t end);
  void ReadLines();

  // Types (coff_types.cpp).
  TypeIndex TypeOf(const Symbol& s);
  TypeIndex TagType(uint32_t tagIndex, uint32_t& size);
  uint32_t DefineTag(const Symbol& tag);
  void StoreTypedef(const Symbol& s);

  LoadContext& ctx_;
  SymbolDb& db_;
  const ObjectFile& file_;
  const Layout& layout_;
  ReaderTypeMap map_;
  ScopeTree tree_;
  ReaderTypes types_;
  uint32_t stringTableSize_ = 0;

  std::string fileName_;
  bool moduleOpen_ = false;
  Function function_;
  std::string lastDescriptor_;  // of the outermost type TypeOf built last
};

}  // namespace melotax::coff
