// The DWARF 2 debug-information reader's internals, shared by its two
// source files: the walk over units, entries and scopes, and the building
// of type descriptors.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/dwarf2_abbrev.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/reader_support.h"
#include "symbols/readers/reader_type_map.h"
#include "symbols/readers/reader_types.h"
#include "symbols/readers/scope_tree.h"

namespace melotax::dwarf2 {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kBaseTableCode = 0x1FFFFF;
constexpr TypeIndex kIntType = BasicType(kInt);
constexpr TypeIndex kVoidType = BasicType(kVoid);

// Where a location expression puts a variable.
struct Location {
  uint16_t kind = kFrameVariable;
  uint32_t value = 0;
  uint32_t baseRegisterPlus1 = 0;
  bool seen = false;
};

// The attributes of one entry that this reader uses.
struct Entry {
  Location location;
  TypeIndex type = kNoType;
  bool hasType = false;
  std::string_view name;
  bool hasName = false;
  std::string_view compDir;
  uint32_t lowPc = kNone, highPc = kNone, byteSize = kNone, upperBound = kNone, stmtList = kNone;
  uint32_t bitOffset = kNone, bitSize = kNone, encoding = kNone;
  uint32_t constValue = 0;
  bool external = false;
  uint32_t origin = kNone;        // unit offset of the declaration this entry completes
  uint32_t locationList = kNone;  // .debug_loc offset of a location that changes over the code
  // A function's frame base: an expression, or a .debug_loc offset.
  std::span<const uint8_t> frameBaseExpression;
  bool hasFrameBaseExpression = false;
  uint32_t frameBaseList = kNone;
};

// One entry of a location list: the code range [low, high) and its expression.
struct LocationListEntry {
  uint32_t low = 0;
  uint32_t high = 0;
  std::span<const uint8_t> expression;
};

struct FunctionBuilder {
  TypeIndex index;
  std::string bytes;  // the parameter count is its last byte
  bool store;
};

struct OpenEntry {
  uint32_t tag = 0;
  bool block = false;          // opened a scope block
  uint32_t low = 0, high = 0;  // the code range of a function's block
  bool opaque = false;         // variables inside it are dropped
  bool skip = false;           // the whole subtree is passed over
  bool builder = false;
  int function = -1;  // index into the function builders
  bool array = false;
  TypeIndex arrayIndex = kNoType, element = kNoType;
  size_t dimsStart = 0;
};

// 131 and the basic type of an encoding and size.
TypeIndex BaseTypeOf(uint32_t encoding, uint32_t size);

class InfoReader {
 public:
  InfoReader(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections, UnitDirectories& directories)
      : ctx_(ctx),
        db_(ctx.db),
        little_(file.LittleEndian()),
        directories_(directories),
        map_(ctx.db.arena),
        tree_(ctx.db),
        types_(ctx.db) {
    info_ = file.View(sections.debugInfo.offset, sections.debugInfo.size, ".debug_info");
    if (sections.debugAbbrev.present)
      abbrevSection_ = file.View(sections.debugAbbrev.offset, sections.debugAbbrev.size, ".debug_abbrev");
    if (sections.debugLoc.present) loc_ = file.View(sections.debugLoc.offset, sections.debugLoc.size, ".debug_loc");
    if (sections.debugStr.present) strings_ = file.View(sections.debugStr.offset, sections.debugStr.size, ".debug_str");
  }

  void Run() {
    size_t pos = 0;
    while (pos < info_.size()) pos = ReadUnit(pos);
  }

 private:
  size_t ReadUnit(size_t pos);
  void ReadEntry(DwarfCursor& c);
  void CloseOpenEntries();
  void ReadAttributes(DwarfCursor& c, const Dwarf2Abbrev& abbrev, Entry& e);
  void CompleteFromOrigin(Entry& e, int depth);
  void Apply(uint32_t attribute, const Dwarf2Value& v, Entry& e);
  Location Evaluate(std::span<const uint8_t> expression) const;
  Location EvaluateListEntry(uint32_t offset) const;
  // The entries of the location list at offset, as addresses; the code
  // range [low, high) the list belongs to tells absolute entries (some
  // compilers write them so) from entries relative to the unit's base.
  std::vector<LocationListEntry> ReadLocationList(uint32_t offset, uint32_t low, uint32_t high) const;
  std::vector<LocationPiece> LocationPieces(uint32_t offset) const;
  void RecordFrameBase(const Entry& e);
  // The code range of the function around the entry being read; none outside functions.
  std::optional<std::pair<uint32_t, uint32_t>> EnclosingFunctionRange() const;
  TypeIndex Reference(uint32_t value, uint32_t form);

  OpenEntry OpenUnit(const Entry& e);
  OpenEntry OpenFunction(uint32_t offset, const Entry& e, bool withScope);
  OpenEntry OpenStructure(uint32_t offset, uint32_t tag, const Entry& e, bool children);
  OpenEntry OpenEnumeration(uint32_t offset, const Entry& e);
  void AddVariable(uint32_t offset, uint32_t tag, const Entry& e);
  void AddMember(const Entry& e, bool base);
  void Close(const OpenEntry& open);

  // Whether the variables of an entry here are dropped (inside a declaration).
  bool Opaque() const;
  bool InsideFunctionBlock() const;
  void StoreForEntry(uint32_t offset, std::string_view bytes) { types_.Store(bytes, map_.IndexFor(offset, db_.types)); }

  LoadContext& ctx_;
  SymbolDb& db_;
  bool little_;
  UnitDirectories& directories_;
  ReaderTypeMap map_;
  std::span<const uint8_t> info_, abbrevSection_, loc_, strings_, unit_;
  std::unordered_map<uint32_t, Dwarf2AbbrevTable> abbrevTables_;

  // The unit being read.
  uint32_t unitOffset_ = 0, unitSize_ = 0;
  const Dwarf2AbbrevTable* abbrevs_ = nullptr;
  std::vector<OpenEntry> open_;
  std::vector<descriptor::MemberListBuilder> builders_;
  std::vector<FunctionBuilder> functions_;
  std::vector<uint32_t> dims_;
  uint32_t unitBase_ = 0;  // the unit's low address, the base of its location lists
  ScopeTree tree_;
  ReaderTypes types_;
};

}  // namespace melotax::dwarf2
