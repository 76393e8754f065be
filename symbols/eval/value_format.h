// Turning an evaluator operand into text by its C type: integers in decimal
// and hexadecimal, characters quoted and escaped, enums by name, floats,
// pointers with the string they point to, arrays and structs in braces. The
// same walk in load mode fetches a scalar for the evaluator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/eval_environment.h"
#include "symbols/eval/member_walk.h"
#include "symbols/eval/value_access.h"
#include "symbols/eval/value_record.h"
#include "symbols/eval/value_text_sink.h"

namespace melotax {

enum class FormatMode : uint8_t {
  Full = 0,     // the ? command and listings
  Compact = 1,  // back-trace argument lists
  Load = 2,     // no text: the value goes to loadedValue
};

enum class LoadedKind : uint8_t { Nothing = 0, Value = 1, Pointer = 2 };

// Integer size classes of FormatIntegerValue: 0 unsigned, 1 signed char,
// 2 short, 3 int.
enum IntegerSizeClass : int { kUnsignedClass = 0, kCharClass = 1, kShortClass = 2, kIntClass = 3 };

// Shapes of a value's type (ShapeOfValue).
constexpr uint32_t kShapePointer = 0x40, kShapeToChar = 0x100, kShapeAggregate = 0xC0, kShapeEnum = 0xFFFFFFFE,
                   kShapeFunction = 0xFFFFFFFF, kShapeOther = 134;
uint32_t ShapeOfValue(const TypeTable& types, TypeIndex type);

// Where the first value formatted since the last clear lives (the inspect
// window and the ? command's location text use it).
struct ValueLocationNote {
  bool inRegister = false;
  uint32_t registerNumber = 0;  // 32 and above: FPU register n - 32
  uint32_t address = 0;
};

// The first aggregate or pointer formatted since the last clear.
enum ValueShapeKind : uint8_t {
  kShapeNone = 0,
  kShapeScalar = 1,
  kShapeBasicPointer = 2,
  kShapeStruct = 3,
  kShapeArray = 4
};
struct ValueShapeNote {
  uint8_t kind = kShapeNone;
  uint32_t count = 0;  // members, elements, or a char pointer's string length (at most 200)
  ValueRecord value;
  uint32_t elementSize = 0, totalSize = 0;
};

// Decimal digits without leading zeros; returns their count (at most 5, NUL added).
int FormatDecimal(char* buffer, uint16_t value);

// The character as the listings show it: printable bytes as themselves, a
// backslash doubled, the C escapes, "\0" and "\x%02x" for the rest.
std::string EscapedChar(uint8_t c);

class ValueFormatter {
 public:
  ValueFormatter(SymbolDb& db, EvalEnvironment& env, ValueAccess& access, ValueTextSink& out)
      : db_(&db), env_(&env), access_(&access), out_(&out) {}

  void FormatValue(ValueRecord v, FormatMode mode);
  // Mode 1 in back-trace argument lists (listing mode 2), else mode 0.
  void PrintValue(const ValueRecord& v, int listingMode) {
    FormatValue(v, listingMode == 2 ? FormatMode::Compact : FormatMode::Full);
  }

  void FormatIntegerValue(uint32_t value, int sizeClass, FormatMode mode);
  void FormatCharValue(uint8_t c, bool isSigned, FormatMode mode);
  int PrintCharEscaped(uint8_t c);  // columns used
  // Up to the zero byte (count 0) or count bytes; stops at the screen width.
  void PrintTargetString(uint32_t address, uint32_t count);
  void PrintEnumValue(TypeIndex type, int32_t value, bool compact);
  void FormatFloatValue(double value);
  void FormatDoubleValue(double value);

  // One member: "name=value" on one line, or the inspect window's line form:
  // two blanks, the type cast, "Base::" for a base class's member, the name,
  // " = " and the value.
  void PrintMemberEntry(const MemberEntry& member, FormatMode mode, bool oneLine);

  void ClearNotes() {
    lastLocation.reset();
    lastShape = {};
  }

  std::optional<ValueLocationNote> lastLocation;
  ValueShapeNote lastShape;
  uint32_t loadedValue = 0;
  LoadedKind loadedKind = LoadedKind::Nothing;

 private:
  void Put(std::string_view text) { out_->Put(text); }
  void Putf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void NoteLocation(const ValueRecord& v);
  void NoteShape(uint8_t kind, const ValueRecord& v, uint32_t count, uint32_t elementSize = 0, uint32_t totalSize = 0);
  void Load(ValueRecord v);
  void FormatIn(ValueRecord v, FormatMode mode, int depth);
  bool Dereference(ValueRecord& v, TypeIndex& type);
  void PrintPointerValue(ValueRecord v, TypeIndex type, bool toBasic);
  void PrintArrayElements(const ValueRecord& v, TypeIndex type, FormatMode mode, int depth);
  void PrintStructMembers(const ValueRecord& v, TypeIndex type, FormatMode mode, int depth);
  bool PrintMembersOf(const ValueRecord& v, TypeIndex type, const std::string& prefix, bool outermost, FormatMode mode,
                      int depth, bool& first);
  void FormatMemberValue(const ValueRecord& v, FormatMode mode, int depth);
  void FormatBasic(ValueRecord v, unsigned number, FormatMode mode);
  void FormatWide(const ValueRecord& v, bool isSigned);
  uint32_t StringLength(uint32_t address);
  bool ReadByte(uint32_t address, uint8_t& byte);

  SymbolDb* db_;
  EvalEnvironment* env_;
  ValueAccess* access_;
  ValueTextSink* out_;
};

}  // namespace melotax
