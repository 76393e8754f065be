// The DWARF 1 reader's internals, shared by its source files.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/dwarf1_codes.h"
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf_cursor.h"
#include "symbols/readers/reader_type_map.h"
#include "symbols/readers/reader_types.h"
#include "symbols/readers/scope_tree.h"

namespace melotax::dwarf1 {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kSlotSpacing = 10;  // a type's slot is its entry's offset / 10
// A .line table: a length and a base address, then entries of a line, a
// position in the line and an address offset.
constexpr uint32_t kTableHeaderBytes = 8, kLineEntryBytes = 10;

struct Location {
  uint16_t kind = kFrameVariable;
  uint32_t value = 0;
  bool none = true;  // absent or empty
};

// The attributes of one entry that this reader uses.
struct Entry {
  uint32_t offset = 0, end = 0;
  uint16_t tag = 0;
  Location location;
  TypeIndex type = kNoType;
  bool hasType = false;
  std::string_view name, compDir;
  bool hasName = false;
  uint32_t sibling = kNone, lowPc = kNone, highPc = kNone, byteSize = kNone, stmtList = kNone;
  uint32_t bitOffset = kNone, bitSize = kNone, memberLocation = kNone;
  std::span<const uint8_t> elementList;
  bool hasElementList = false;
  // From the subscript data: the dimensions, outermost first (0 for a
  // variable bound), and the element type.
  std::vector<uint32_t> dimensions;
  std::vector<bool> variableBound;
  TypeIndex element = kNoType;
  bool hasSubscripts = false;
};

struct OpenEntry {
  uint16_t tag = 0;
  uint32_t sibling = 0;
  bool builder = false;
  bool block = false;   // opened a scope block
  bool opaque = false;  // variables inside are dropped
  int function = -1;    // index of the function descriptor it builds
};

struct FunctionBuilder {
  TypeIndex index;
  std::string bytes;
  uint32_t parameters = 0;
};

class InfoReader {
 public:
  InfoReader(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections, UnitDirectories& directories);
  void Run();

 private:
  void CloseReached(uint32_t offset);
  void Close(const OpenEntry& open);
  void ReadAttributes(DwarfCursor& c, Entry& e);
  void Apply(uint16_t name, DwarfCursor& c, Entry& e);
  Location ReadLocation(std::span<const uint8_t> expression) const;
  TypeIndex Modified(std::span<const uint8_t> block, bool userType);
  void ReadSubscripts(std::span<const uint8_t> block, Entry& e);
  TypeIndex ElementAttribute(uint16_t name, DwarfCursor& c);
  TypeIndex Reference(uint32_t offset);
  TypeIndex PointerLevels(uint32_t count, TypeIndex type);

  OpenEntry Build(const Entry& e);
  OpenEntry OpenUnit(const Entry& e);
  OpenEntry OpenFunction(const Entry& e);
  void AddVariable(const Entry& e);
  OpenEntry OpenStructure(const Entry& e);
  void AddMember(const Entry& e);
  void StoreEnumeration(const Entry& e);
  void StoreArray(const Entry& e);
  bool InsideFunction() const;
  bool Opaque() const;

  void StoreForEntry(const Entry& e, std::string_view bytes) {
    types_.Store(bytes, map_.IndexFor(e.offset / kSlotSpacing, db_.types));
  }

  // Lines (dwarf1_lines.cpp).
  void ReadLines(uint32_t offset, std::string_view name);

  LoadContext& ctx_;
  SymbolDb& db_;
  bool little_;
  std::span<const uint8_t> debug_, line_;
  bool hasLines_;
  UnitDirectories& directories_;
  ReaderTypeMap map_;
  ScopeTree tree_;
  ReaderTypes types_;

  std::vector<OpenEntry> open_;
  std::vector<descriptor::MemberListBuilder> builders_;
  std::vector<FunctionBuilder> functions_;
  uint32_t skipUntil_ = 0;  // entries before it belong to a function that is not built
  bool inUnit_ = false;
  uint32_t unitLow_ = 0, unitHigh_ = 0;
  // The module the -XCW toolchain keeps open across line tables.
  bool keptModule_ = false;
  uint32_t lastLineTable_ = kNone;
};

// Basic type of a fundamental type number.
TypeIndex FundamentalType(uint32_t value);

}  // namespace melotax::dwarf1
