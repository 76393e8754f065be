// The scope table: compilation units, functions and nested blocks with their
// code ranges, each followed by the variables declared in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "symbols/database/string_pool.h"
#include "symbols/database/symbol_settings.h"
#include "symbols/database/type_table.h"

namespace melotax {

enum ScopeKind : uint16_t {
  kUnitScope = 1,
  kBlockScope = 2,
  kStaticVariable = 3,
  kFrameVariable = 4,
  kRegisterVariable = 5,
  kFixedVariable = 6,
  kBlockEnd = 255
};

struct ScopeRecord {
  uint16_t kind;
  uint32_t value;  // range start, address, frame offset or register number
  TypeIndex type;
  uint32_t rangeLength;  // range length, or the range list's pool handle when value is all ones
  uint32_t link;         // units: 1-based next unit; blocks: 0-based next block of the unit
  NameHandle name;
  uint32_t baseRegisterPlus1;  // frame variables of DWARF programs: register the offset is from
};

struct ScopeRange {
  uint32_t start = 0;
  uint32_t length = 0;
};

// The frame of the function that contains a code address on the current call
// chain, as the call-stack walker finds it.
struct ActiveFrame {
  uint32_t pc = 0;              // the frame's PC, whose innermost block is searched
  uint32_t frameBase = 0;       // base for frame variables
  bool parameterSlots = false;  // at the function's first instructions: arguments still where the caller put them
  uint32_t argumentCount = 0;
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual std::optional<ActiveFrame> FindActiveFrame(uint32_t codeAddress) = 0;
};

// Where a parameter lies at a function's first instruction.
struct ParameterLocation {
  bool inRegister = false;
  uint32_t value = 0;  // register number or stack address
  // Found from the variable's own offset in the argument area: it replaces the
  // recorded location whatever its kind (otherwise only a register variable's).
  bool fromOffset = false;
};

// Where a variable lies over part of its code, for variables whose place
// changes (an optimised program's location lists): [low, high) and the
// location as a scope record gives it (kind, value, base register + 1).
struct LocationPiece {
  uint32_t low = 0;
  uint32_t high = 0;
  uint16_t kind = 0;
  uint32_t value = 0;
  uint32_t baseRegisterPlus1 = 0;
};

struct LocalHit {
  uint32_t index = 0;  // 0-based record index; 0 = none
  ActiveFrame frame;
  std::optional<ParameterLocation> parameter;
};

class ScopeTable {
 public:
  static constexpr uint32_t kPerPage = SymbolArena::kPageBytes / sizeof(ScopeRecord);
  static constexpr uint32_t kRangeList = 0xFFFFFFFF;

  ScopeTable(SymbolArena& arena, StringPool& pool, const TypeTable& types, const SymbolSettings& settings,
             unsigned limit);

  // Builders: 0 success, 1 full (AddRange: 3 when the pool is full).
  int AddRecord(const ScopeRecord& record);
  int AddRange(uint32_t recordIndex, uint32_t low, uint32_t high);
  void Clear();
  void Truncate(uint32_t count);
  // The pieces of a variable record whose location changes over its code.
  void AttachLocationPieces(uint32_t index, std::vector<LocationPiece> pieces);
  bool HasLocationPieces(uint32_t index) const { return pieces_.contains(index); }
  // The piece in force at pc; none when the variable has no place there.
  std::optional<LocationPiece> LocationAt(uint32_t index, uint32_t pc) const;

  uint32_t Count() const { return records_.Count(); }
  const ScopeRecord& Record(uint32_t index) const { return records_.At(index); }  // 0-based
  std::string RecordName(uint32_t index) const;                                   // with the placeholder resolved

  bool AddressInRanges(uint32_t address, uint32_t start, uint32_t length) const;
  // The range of a record's value and length (or range list) that holds the address.
  std::optional<ScopeRange> RangeHolding(uint32_t address, uint32_t start, uint32_t length) const;
  uint32_t FindScopeRecord(uint32_t start, uint16_t kind, uint32_t address);  // 1-based or 0
  uint32_t InnermostScopeOf(uint32_t address);
  uint32_t OuterScope(uint32_t block);
  ScopeRange LastScopeRange() const { return lastRange_; }

  // A variable of the blocks around the code address; without an active frame
  // there, only the block's statics.
  LocalHit FindLocalByName(std::string_view name, uint32_t codeAddress, FrameSource& frames);
  uint32_t FindBlockStaticByName(std::string_view name, uint32_t codeAddress);
  uint32_t FindStaticByName(std::string_view name, uint32_t codeAddress);
  uint32_t FindStaticByAddress(uint32_t codeAddress, uint32_t dataAddress);
  // mode 128: frame variable by offset; 129: static by address; else register variable.
  uint32_t FindOperandVariable(uint32_t codeAddress, uint32_t value, int mode, uint32_t* distance = nullptr);
  std::string ResolveDefaultName(std::string name, TypeIndex type) const;

 private:
  ScopeRecord& At(uint32_t index) { return records_.At(index); }
  uint32_t NextInChain(uint32_t index, uint16_t kind) const;

  StringPool* pool_;
  const TypeTable* types_;
  const SymbolSettings* settings_;
  PagedTable<ScopeRecord, kPerPage> records_;
  std::unordered_map<uint32_t, std::vector<LocationPiece>> pieces_;
  uint32_t lastUnit_ = 0;   // 1-based
  uint32_t lastBlock_ = 0;  // 1-based, of the open unit
  ScopeRange lastRange_;
  uint32_t outermost_ = 0;  // 1-based block of the last block search
  uint32_t outermostAddress_ = 0;
};

}  // namespace melotax
