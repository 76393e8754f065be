// Source files (modules) of the loaded program, each with its own table of
// line records in 4 KB line pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/database/string_pool.h"
#include "symbols/database/symbol_settings.h"

namespace melotax {

struct LineRecord {
  uint32_t line;  // low 16 bits used
  uint32_t address;
  uint32_t next;  // next record of the same line: 0 unchained, all ones ends
};

struct ModuleRecord {
  static constexpr uint32_t kMaxLinePages = 400;
  uint32_t lineCount;
  uint32_t lowestAddress;
  uint32_t highestAddress;
  uint32_t lastAddress;
  uint32_t lastLine;
  uint32_t highestLine;
  uint16_t unsorted;
  uint32_t addressSpan;
  NameHandle fileName;
  uint32_t viewCursorLine;  // code-view position saved per file
  uint16_t viewTopRow;
  uint16_t viewWord2;
  uint16_t highestLineBy20;
  PoolHandle sourceOffsets;  // offsets of every 20th line, reserved by FinishModules
  uint16_t viewWord3;
  uint16_t viewHorizontal;
  uint16_t linePageCount;
  uint32_t linePages[kMaxLinePages];  // 1-based ids of line pages
};

struct AddressLine {
  uint32_t module;  // 1-based
  uint32_t line;    // bit 15 cleared
  std::string fileName;
};

// Result of a line-to-address look-up.
struct LineAddress {
  enum Status { Found, NoLines, UnknownFile } status;
  uint32_t line = 0;  // the line found, at or after the one asked for
  uint32_t address = 0;
  uint32_t record = 0;  // 1-based hit record
  uint32_t second = 0;  // index of the second record of the same line (all ones: none)
};

class ModuleTable {
 public:
  static constexpr uint32_t kLinesPerPage = 256;

  ModuleTable(SymbolArena& arena, StringPool& pool, const SymbolSettings& settings, unsigned limit);

  // Builders: 0 success, 1 full.
  int AddModule(std::string_view fileName, const char* directory);
  int AddLine(uint16_t line, uint32_t address);
  void CloseModule();
  // Takes over counters, reserves source-offset tables and sorts lines.
  // 0, or 45 when the pool has no room for an offset table.
  int FinishModules();
  bool Changed() const { return changed_; }
  void Clear();

  uint32_t Count() const { return modules_.Count(); }
  ModuleRecord& Module(uint32_t number) { return modules_.At(number - 1); }  // 1-based
  const ModuleRecord& Module(uint32_t number) const { return modules_.At(number - 1); }
  std::string FileName(uint32_t number) const;
  const LineRecord& Line(uint32_t module, uint32_t index) const;
  uint32_t CurrentModule() const { return current_; }

  // 1-based module or 0; an exact name wins over a match by extension.
  uint32_t FindByName(std::string_view name, uint32_t first = 1, bool* byExtension = nullptr);

  std::optional<AddressLine> AddressToLine(uint32_t address);
  std::optional<AddressLine> AddressToLineText(uint32_t address);
  // The nearest line after the last address that had no exact line.
  std::optional<AddressLine> NearestLine() const;
  // The address of the first line that starts after the address, in the
  // modules whose lines span it; none when no line follows.
  std::optional<uint32_t> NextLineAddress(uint32_t address) const;
  LineAddress LineToAddress(std::string_view fileName, uint32_t line);

  const std::string& CodeFileName() const { return codeFileName_; }
  uint32_t CodeModule() const { return codeModule_; }

 private:
  LineRecord& LineAt(ModuleRecord& m, uint32_t index);
  const LineRecord& LineAt(const ModuleRecord& m, uint32_t index) const;
  void SortLines(ModuleRecord& m);
  uint32_t LastLineAtOrBelow(const ModuleRecord& m, uint32_t address) const;

  SymbolArena* arena_;
  StringPool* pool_;
  const SymbolSettings* settings_;
  PagedTable<ModuleRecord, 19> modules_;
  std::vector<LineRecord*> linePages_;
  // The open module's counters.
  struct Builder {
    uint32_t lineCount, lowest, highest, lastAddress, lastLine, highestLine;
    uint16_t unsorted, linePageCount;
  } builder_{};
  uint32_t open_ = 0;
  uint32_t current_ = 0;
  bool changed_ = false;
  std::string codeFileName_;
  uint32_t codeModule_ = 0;
  uint32_t nearestModule_ = 0, nearestRecord_ = 0;
};

}  // namespace melotax
