// What the GNU tools say about a MIPS ELF program: the debug entries as
// readelf prints them, its decoded line table, and objdump's symbol table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace melotax::testing {

std::string RunTool(const std::string& command);

struct OracleDie {
  int depth = 0;
  uint32_t offset = 0;
  std::string tag;                           // without the DW_TAG_ prefix
  std::map<std::string, std::string> attrs;  // attribute without DW_AT_ -> value text as printed
  OracleDie* parent = nullptr;
  std::vector<OracleDie*> children;

  bool Has(const std::string& a) const { return attrs.count(a) != 0; }
  std::string Name() const;
  std::optional<uint32_t> Number(const std::string& a) const;  // hex (0x...) or decimal
  std::optional<uint32_t> Ref(const std::string& a) const;     // "<0x1f>"
  // The operation and operand of a one-operation location: ("fbreg", -16), ("addr", ...), ("reg1", 0).
  std::optional<std::pair<std::string, int64_t>> Location(const std::string& a) const;
};

class OracleInfo {
 public:
  explicit OracleInfo(const std::string& readelfOutput);
  const std::vector<std::unique_ptr<OracleDie>>& Dies() const { return dies_; }
  const OracleDie* At(uint32_t offset) const;
  // Size in bytes of the type at offset, following typedefs and qualifiers.
  std::optional<uint32_t> TypeSize(uint32_t offset, int depth = 0) const;

 private:
  std::vector<std::unique_ptr<OracleDie>> dies_;
  std::map<uint32_t, OracleDie*> byOffset_;
};

struct OracleLine {
  std::string file;
  uint32_t line;
  uint32_t address;
};
// Rows of `readelf --debug-dump=decodedline`, end-of-sequence rows left out.
std::vector<OracleLine> ParseDecodedLines(const std::string& output);

struct OracleSymbol {
  std::string name;
  uint32_t address;
  char binding;  // 'l', 'g' or 'w'
};
std::vector<OracleSymbol> ParseObjdumpSymbols(const std::string& output);

// One function's call-frame table from `readelf --debug-dump=frames-interp`:
// from each row's address on, the canonical frame address is a register
// plus an offset, and each saved register lies at that address plus its
// (negative) offset.
struct OracleFrameRow {
  uint32_t address = 0;
  unsigned cfaRegister = 0;
  int32_t cfaOffset = 0;
  std::map<unsigned, int32_t> saved;  // register -> offset from the CFA
};
struct OracleFrame {
  uint32_t low = 0, high = 0;
  std::vector<OracleFrameRow> rows;
  // The row in force at pc (the last one at or below it).
  const OracleFrameRow& RowAt(uint32_t pc) const;
};
std::vector<OracleFrame> ParseFrameTables(const std::string& output);

}  // namespace melotax::testing
