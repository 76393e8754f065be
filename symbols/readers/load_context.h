// What a program load works on: the symbol database, the target it writes
// to, the progress display and the switches that select reader variants.
#pragma once

#include <cstdint>
#include <string>

#include "symbols/database/symbol_db.h"

namespace melotax {

// The toolchain that built the program (the -X start-up option).
enum ToolchainKind : uint8_t {
  kToolchainC = 1,       // -XC
  kToolchainVdebug = 3,  // no option selects it
  kToolchainGnu = 4,     // -XG
  kToolchainCw = 6,      // -XCW
  kToolchainV = 7,       // -XV
  kToolchainD = 8,       // -XD
  kToolchainNone = 16,
};

// Target memory and PC as the loader needs them; the memory layer implements it.
class LoadTarget {
 public:
  virtual ~LoadTarget() = default;
  // false when the memory layer refused the write.
  virtual bool WriteBlock(uint32_t address, const uint8_t* data, uint32_t count) = 0;
  virtual void SetPc(uint32_t pc) = 0;
};

// Shows the load's percentage; returns true once the user asked to cancel.
class LoadProgressSink {
 public:
  virtual ~LoadProgressSink() = default;
  virtual bool ShowPercent(int percent) = 0;
};

struct DataRelocation {
  bool active = false;  // "__xfer" exists
  uint32_t erdata = 0, data = 0, edata = 0;
};

struct LoadContext {
  LoadContext(SymbolDb& database, LoadTarget& memory) : db(database), target(memory) {}

  SymbolDb& db;
  LoadTarget& target;
  LoadProgressSink* progress = nullptr;
  uint8_t toolchain = kToolchainNone;
  std::string baseTableDirectory;  // GCC_ELF_TBL, empty when unset

  // Results of the load.
  bool cancelled = false;
  uint8_t stepMode = 0;        // 2: source stepping is possible
  uint32_t baseTypeCount = 0;  // derived types that came from the base tables

  // The -XG toolchain's data relocation, looked up by loads with symbols
  // and reused by code-only loads: the caller keeps it between loads.
  DataRelocation relocation;
};

}  // namespace melotax
