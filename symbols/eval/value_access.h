// Reading and writing operands by their C types: located variables in target
// memory, frames and registers, subscripts and member selection.
#pragma once

#include <cstdint>
#include <string_view>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/eval_environment.h"
#include "symbols/eval/value_record.h"

namespace melotax {

struct ValueLocation {
  uint32_t address = 0;  // for a register variable: the register's value
  bool isRegister = false;
};

class ValueAccess {
 public:
  ValueAccess(SymbolDb& db, EvalEnvironment& env) : db_(&db), env_(&env) {}

  // Frame base of the frame being examined, for frame variables.
  void SetFrameBase(uint32_t base) { frameBase_ = base; }

  ValueLocation GetValueLocation(const ValueRecord& v);
  // Reads a located operand's value (load-only formatting): afterwards the
  // flags say value (0x80) or pointer (0x40); aggregates other than arrays
  // load nothing. False when the target cannot be read or the type is invalid.
  bool LoadValue(ValueRecord& v);
  // Stores source's value into the destination variable by its type;
  // false when it cannot be stored.
  bool AssignValue(ValueRecord& dest, const ValueRecord& source);
  // 14 for float, 15 for double, else 0.
  int FloatKindOf(const ValueRecord& v) const;
  // The value of a float or double operand.
  bool ReadFloatValue(const ValueRecord& v, double& out);
  // Stores a floating-point value into a float or double variable.
  bool AssignFloat(ValueRecord& dest, double value);
  // Applies a subscript to an array or pointer operand (not yet read).
  bool IndexValue(ValueRecord& v, int32_t index);
  bool SelectMember(ValueRecord& v, std::string_view name);
  uint32_t LookupQualifiedName(std::string_view className, std::string_view member);

  bool ReadUnsigned(uint32_t address, uint32_t size, uint32_t& value);
  bool WriteUnsigned(uint32_t address, uint32_t size, uint32_t value);
  // The field of a bit-field operand of basic type number, sign-extended for
  // signed types; false when the target cannot be read.
  bool ReadBitField(const ValueRecord& v, unsigned number, uint64_t& field);

 private:
  bool ReadScalar(const ValueRecord& v, uint32_t size, uint32_t& raw);
  bool WriteScalar(const ValueRecord& v, uint32_t size, uint32_t raw);
  bool ReadUnit(uint32_t address, uint32_t size, uint64_t& unit);
  bool WriteUnit(uint32_t address, uint32_t size, uint64_t unit);
  bool SelectIn(ValueRecord& v, TypeIndex type, std::string_view name, uint32_t baseOffset, int depth);

  SymbolDb* db_;
  EvalEnvironment* env_;
  uint32_t frameBase_ = 0;
};

uint32_t SignExtend(uint32_t value, uint32_t bits);

}  // namespace melotax
