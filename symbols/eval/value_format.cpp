#include "symbols/eval/value_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace melotax {

namespace {
constexpr int kMaxNesting = 16;          // malformed descriptors may nest without end
constexpr uint32_t kMaxElements = 4096;  // the row width stops long arrays well before this
constexpr uint32_t kStringLimit = 1024;  // a target string without a zero byte must end somewhere
// Caps the length noted for a string's shape; printing the same string may run on to kStringLimit.
constexpr uint32_t kShapeStringLimit = 200;

// The gap from 0xA0 to 0xDF between the two lead ranges is left to single-byte characters, which
// EscapedChar prints as they are.
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

bool IsCharType(TypeIndex t) {
  return IsBasicType(t) && !IsBasicPointer(t) && (BasicNumber(t) == kChar || BasicNumber(t) == kUChar);
}
}  // namespace

// Plain basic types are their own shape number. A basic pointer keeps its low seven bits, and a
// char target adds a flag so that strings can be told apart. Unknown kinds give 0.
uint32_t ShapeOfValue(const TypeTable& types, TypeIndex type) {
  type = types.Resolve(type);
  if (IsBasicType(type)) {
    if (!IsBasicPointer(type)) return type;
    unsigned n = BasicNumber(type);
    return (type & 0x7F) | (n == kChar || n == kUChar ? kShapeToChar : 0);
  }
  switch (types.KindOf(type)) {
    case desc::kPointer: {
      TypeIndex target = types.Resolve(types.PointerTarget(type));
      // A reference takes the shape of what it refers to, matching FormatIn, which follows it
      // before printing.
      if (types.PointerClass(type) == 'u') return ShapeOfValue(types, target);
      return kShapePointer | (IsCharType(target) ? kShapeToChar : 0);
    }
    case desc::kArray:
    case desc::kStruct:
    case desc::kClass:
      return kShapeAggregate;
    case desc::kEnum:
      return kShapeEnum;
    case desc::kFunction:
      return kShapeFunction;
    case desc::kOther:
      return kShapeOther;
    default:
      return 0;
  }
}

// The buffer must hold 6 bytes: 65535 has five digits plus the closing zero. The result is the
// number of digits.
int FormatDecimal(char* buffer, uint16_t value) { return std::snprintf(buffer, 6, "%u", unsigned(value)); }

std::string EscapedChar(uint8_t c) {
  static constexpr char kEscapes[] = "abtnvfr";  // bytes 7 to 13
  // Must come before the printable range, which contains the backslash and would let it through
  // unescaped.
  if (c == '\\') return "\\\\";
  if ((c >= 32 && c <= 126) || (c >= 160 && c <= 223)) return std::string(1, char(c));
  // Newline, byte 10, picks index 3, the letter n.
  if (c >= 7 && c <= 13) return std::string{'\\', kEscapes[c - 7]};
  if (c == 0) return "\\0";
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", c);
  return text;
}

// Text beyond 127 characters is cut off, so names and other strings of open length go through Put
// instead.
void ValueFormatter::Putf(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Put(text);
}

void ValueFormatter::NoteLocation(const ValueRecord& v) {
  // The first note wins. Members formatted later reach this too and must not replace the location
  // of the value they belong to.
  if (lastLocation) return;
  ValueLocationNote note;
  note.inRegister = v.locationKind == kRegisterLocation;
  note.registerNumber = note.inRegister ? v.location : 0;
  // For an integer register this is the register's contents, as GetValueLocation returns them; for
  // an operand without a location it is 0.
  note.address = v.IsLocated() ? access_->GetValueLocation(v).address : 0;
  lastLocation = note;
}

void ValueFormatter::NoteShape(uint8_t kind, const ValueRecord& v, uint32_t count, uint32_t elementSize,
                               uint32_t totalSize) {
  if (lastShape.kind != kShapeNone) return;
  lastShape = {kind, count, v, elementSize, totalSize};
}

// Loads a copy, so the caller's record stays untouched. LoadedKind::Nothing covers failed reads as
// well as types such as structs, which load successfully without a value.
void ValueFormatter::Load(ValueRecord v) {
  loadedKind = LoadedKind::Nothing;
  if (!access_->LoadValue(v)) return;
  loadedValue = v.value;
  if (v.HoldsPointer())
    loadedKind = LoadedKind::Pointer;
  else if (v.flags & kHoldsValue)
    loadedKind = LoadedKind::Value;
}

void ValueFormatter::FormatValue(ValueRecord v, FormatMode mode) {
  if (mode == FormatMode::Load) {
    Load(v);
    return;
  }
  FormatIn(v, mode, 0);
}

// Replaces a reference by the object it names, in both the record and the type; other types pass
// through with success. The target address comes from the value, the register or target memory,
// depending on where the reference itself lives.
bool ValueFormatter::Dereference(ValueRecord& v, TypeIndex& type) {
  const TypeTable& types = db_->types;
  if (!types.PointerTarget(type) || types.PointerClass(type) != 'u') return true;
  uint32_t target = v.value;
  if (v.IsLocated()) {
    ValueLocation where = access_->GetValueLocation(v);
    if (where.isRegister)
      target = where.address;
    else if (!access_->ReadUnsigned(where.address, 4, target))
      return false;
  }
  type = types.Resolve(types.PointerTarget(type));
  v = ValueRecord{kAddressLocation, 0, target, type, 0, v.precedence, 0, 0};
  return true;
}

void ValueFormatter::FormatIn(ValueRecord v, FormatMode mode, int depth) {
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(v.type);
  if (depth > kMaxNesting || !Dereference(v, type)) {
    Put("????");
    return;
  }
  // Noted after the reference has been followed, so the location is that of the object and not of
  // the reference.
  NoteLocation(v);
  uint32_t shape = ShapeOfValue(types, type);
  if (shape == kShapeFunction) {
    Putf("fnction @%lx", static_cast<unsigned long>(v.IsLocated() ? v.location : v.value));
    return;
  }
  if (shape == kShapeEnum) {
    // Loaded into a copy, because LoadValue rewrites the record it is given.
    ValueRecord loaded = v;
    if (!access_->LoadValue(loaded)) {
      Put("????");
      return;
    }
    PrintEnumValue(type, int32_t(loaded.value), mode == FormatMode::Compact);
    return;
  }
  if (types.PointerTarget(type)) {
    TypeIndex target = types.Resolve(types.PointerTarget(type));
    // The flag picks the leading mark: a pointer to a basic type starts with *, while pointers to
    // structs and other types start with @.
    PrintPointerValue(v, type, IsBasicType(target) || IsBasicPointer(type));
    return;
  }
  uint8_t kind = types.KindOf(type);
  if (kind == desc::kArray || kind == desc::kStruct || kind == desc::kClass) {
    // An aggregate shows its own address before its contents, in the form @00001234 {...}.
    PrintPointerValue(v, type, false);
    Put(" ");
    if (kind == desc::kArray)
      PrintArrayElements(v, type, mode, depth);
    else
      PrintStructMembers(v, type, mode, depth);
    return;
  }
  if (kind == desc::kOther) {
    FormatBasic(v, kUInt, mode);
    return;
  }
  if (!IsBasicType(type)) {
    Put("????");
    return;
  }
  NoteShape(kShapeScalar, v, 1);
  FormatBasic(v, BasicNumber(type), mode);
}

void ValueFormatter::PrintPointerValue(ValueRecord v, TypeIndex type, bool toBasic) {
  const TypeTable& types = db_->types;
  uint32_t pointer = 0;
  // Without a pointer target the value must be an aggregate, whose address is known without
  // reading target memory.
  bool aggregate = !types.PointerTarget(type);
  if (aggregate) {
    pointer = v.IsLocated() ? access_->GetValueLocation(v).address : v.value;
  } else {
    ValueRecord loaded = v;
    if (!access_->LoadValue(loaded)) {
      Put(toBasic ? "*????" : "@????");
      return;
    }
    pointer = loaded.value;
  }
  Putf("%c%08lX", toBasic ? '*' : '@', static_cast<unsigned long>(pointer));
  if (aggregate) return;
  TypeIndex target = types.Resolve(types.PointerTarget(type));
  bool toChar = IsCharType(target);
  if (toBasic) {
    ValueRecord pointee{kAddressLocation, 0, pointer, target, 0, 0, 0, 0};
    // A non-null char pointer counts the characters of its string, up to the shape limit; other
    // pointers count one element.
    NoteShape(kShapeBasicPointer, pointee, toChar && pointer ? StringLength(pointer) : 1);
  }
  if (toChar && pointer) {
    Put(" ");
    PrintTargetString(pointer, 0);
  }
}

void ValueFormatter::PrintArrayElements(const ValueRecord& v, TypeIndex type, FormatMode mode, int depth) {
  const TypeTable& types = db_->types;
  TypeIndex element = types.ArrayElement(type);
  uint32_t elementSize = types.SizeOf(element);
  uint32_t total = types.ArrayTotalSize(type);
  // Elements of size 0 yield a count of 0 instead of a division by zero. A total of 12 with 4-byte
  // elements gives 3.
  uint32_t count = elementSize ? total / elementSize : 0;
  NoteShape(kShapeArray, v, count, elementSize, total);
  uint32_t address = v.IsLocated() ? access_->GetValueLocation(v).address : v.value;
  TypeIndex resolved = types.Resolve(element);
  // Arrays of one-byte elements print as a string with their full count, so a zero byte inside
  // shows as \0 and does not end the text. Bool elements are left to the list form.
  if (IsBasicType(resolved) && !IsBasicPointer(resolved) && elementSize == 1 && BasicNumber(resolved) != kBool) {
    PrintTargetString(address, count);
    return;
  }
  Put("{");
  for (uint32_t i = 0; i < std::min(count, kMaxElements); ++i) {
    // Stops adding elements when the row is full, but the closing brace is still put afterwards.
    if (out_->RowFull()) break;
    if (i) Put(",");
    FormatMemberValue(ValueRecord{kAddressLocation, 0, address + i * elementSize, element, 0, 0, 0, 0}, mode,
                      depth + 1);
  }
  Put("}");
}

void ValueFormatter::PrintStructMembers(const ValueRecord& v, TypeIndex type, FormatMode mode, int depth) {
  StructLayout layout = db_->types.Layout(type);
  uint32_t members = 0;
  // Entries for base classes are not counted, although their members are printed too.
  for (const MemberInfo& m : layout.members) members += m.refTag == desc::kTypeRef;
  NoteShape(kShapeStruct, v, members);
  Put("{");
  bool first = true;
  if (!v.IsLocated() || !layout.valid)
    Put("????");
  else
    PrintMembersOf(v, type, "", true, mode, depth, first);
  Put("}");
}

// Walks the entries in layout order and prints a base's members where the base stands. A false
// result ends the walk at all levels, and the shared first flag keeps the commas right across
// them.
bool ValueFormatter::PrintMembersOf(const ValueRecord& v, TypeIndex type, const std::string& prefix, bool outermost,
                                    FormatMode mode, int depth, bool& first) {
  if (depth > kMaxNesting) return false;
  StructLayout layout = db_->types.Layout(type);
  for (const MemberInfo& m : layout.members) {
    // A virtual base is followed from the outermost type alone and skipped when met inside a base,
    // so one shared by two bases is not printed once for each.
    if (m.refTag == desc::kBaseRef || (m.refTag == desc::kVirtualBaseRef && outermost)) {
      ValueRecord base = v;
      base.location += m.offset;
      std::string name = db_->types.Layout(m.type).tag;
      // The prefix names the nearest base and is not chained: a member x of B, itself a base of A,
      // shows as B::x.
      if (!PrintMembersOf(base, m.type, name + "::", false, mode, depth + 1, first)) return false;
      continue;
    }
    if (m.refTag != desc::kTypeRef) continue;
    ValueRecord member = v;
    member.type = m.type;
    member.flags = 0;
    member.bitField = 0;
    if (m.place == MemberInfo::Place::Static) {
      uint32_t address = access_->LookupQualifiedName(m.staticClass, m.name);
      // A static member without a global is left out silently, before a comma has been written for
      // it.
      if (!address) continue;
      member = ValueRecord{kFixedLocation, 0, address, m.type, 0, 0, 0, 0};
    } else {
      member.location += m.offset;
      if (m.place == MemberInfo::Place::BitField) member.bitField = m.bitField;
    }
    // Checked before the comma, so a full row does not gain a separator with nothing after it.
    if (out_->RowFull()) return false;
    if (!first) Put(",");
    first = false;
    Put(prefix);
    Put(m.name);
    Put("=");
    FormatMemberValue(member, mode, depth + 1);
  }
  return true;
}

// The one-line form gives Base::x=5; the other indents the entry and puts the type before the
// name. They also differ for aggregates: FormatIn shows the address ahead of the contents,
// FormatMemberValue does not.
void ValueFormatter::PrintMemberEntry(const MemberEntry& member, FormatMode mode, bool oneLine) {
  std::string qualified = member.baseName.empty() ? member.name : member.baseName + "::" + member.name;
  if (oneLine) {
    Put(qualified);
    Put("=");
    FormatMemberValue(member.value, mode, 1);
    return;
  }
  Put("  ");
  Put(db_->types.TypeCast(member.value.type));
  Put(qualified);
  Put(" = ");
  FormatIn(member.value, mode, 1);
}

// Sends nested structs and arrays straight to their printers, bypassing the address that FormatIn
// would put before them. A reference to a struct still goes through FormatIn and so keeps the
// address.
void ValueFormatter::FormatMemberValue(const ValueRecord& v, FormatMode mode, int depth) {
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(v.type);
  uint8_t kind = types.KindOf(type);
  if (depth > kMaxNesting)
    Put("????");
  else if (kind == desc::kStruct || kind == desc::kClass)
    PrintStructMembers(v, type, mode, depth);
  else if (kind == desc::kArray)
    PrintArrayElements(v, type, mode, depth);
  else
    FormatIn(v, mode, depth);
}

void ValueFormatter::FormatBasic(ValueRecord v, unsigned number, FormatMode mode) {
  switch (number) {
    case kVoid:
      Put("void ");
      return;
    case kFloat:
    case kDouble: {
      double value = 0;
      if (!access_->ReadFloatValue(v, value))
        Put("????");
      else if (number == kFloat)
        FormatFloatValue(value);
      else
        FormatDoubleValue(value);
      return;
    }
    case kLong64:
    case kULong64:
      // Handled before the LoadValue call below, which succeeds for plain 8-byte integers without
      // loading anything.
      FormatWide(v, number == kLong64);
      return;
    default:
      break;
  }
  if (kBasicTypes[number].valueKind == 0 || !access_->LoadValue(v)) {
    Put("????");
    return;
  }
  switch (number) {
    case kChar:
      // LoadValue has sign-extended the char; the cast takes it back to the single byte, and
      // FormatCharValue applies the sign itself.
      FormatCharValue(uint8_t(v.value), true, mode);
      break;
    case kUChar:
      FormatCharValue(uint8_t(v.value), false, mode);
      break;
    case kBool:
      Put(v.value ? "true" : "false");
      break;
    case kShort:
      FormatIntegerValue(v.value, kShortClass, mode);
      break;
    case kInt:
      FormatIntegerValue(v.value, kIntClass, mode);
      break;
    default:
      FormatIntegerValue(v.value, kUnsignedClass, mode);
      break;
  }
}

// 8-byte integers: the two words in the target's order.
void ValueFormatter::FormatWide(const ValueRecord& v, bool isSigned) {
  uint64_t value = 0;
  if (!v.IsLocated()) {
    // The record carries 32 bits, widened by sign: 0xFFFFFFFF becomes -1 when signed and
    // 4294967295 when not.
    value = isSigned ? uint64_t(int64_t(int32_t(v.value))) : v.value;
  } else if (v.bitField) {
    if (!access_->ReadBitField(v, isSigned ? kLong64 : kULong64, value)) {
      Put("????");
      return;
    }
  } else {
    ValueLocation where = access_->GetValueLocation(v);
    uint32_t first = 0, second = 0;
    // A register variable is refused because its location carries just 32 bits of the value.
    if (where.isRegister || !access_->ReadUnsigned(where.address, 4, first) ||
        !access_->ReadUnsigned(where.address + 4, 4, second)) {
      Put("????");
      return;
    }
    bool little = db_->settings.targetLittleEndian;
    // With a first word of 1 and a second of 0, the value is 1 on a little-endian target and
    // 0x100000000 on a big-endian one.
    value = uint64_t(little ? second : first) << 32 | (little ? first : second);
  }
  if (isSigned)
    Putf("%lld (0x%llx)", static_cast<long long>(value), static_cast<unsigned long long>(value));
  else
    Putf("%llu (0x%llx)", static_cast<unsigned long long>(value), static_cast<unsigned long long>(value));
}

void ValueFormatter::FormatIntegerValue(uint32_t value, int sizeClass, FormatMode mode) {
  if (mode == FormatMode::Load) {
    loadedValue = value;
    loadedKind = LoadedKind::Value;
    return;
  }
  // The mask trims the hex part to the type's own width. The value arrives sign-extended, so a
  // short of -2 prints as -2 (0xfffe) and not with eight digits.
  uint32_t mask = sizeClass == kCharClass ? 0xFF : sizeClass == kShortClass ? 0xFFFF : 0xFFFFFFFF;
  auto hex = static_cast<unsigned long>(value & mask);
  bool isSigned = sizeClass != kUnsignedClass;
  if (mode == FormatMode::Compact) {
    // In compact mode a radix other than 10 means hex without a prefix, and the value then shows
    // no sign.
    if (env_->Radix() != 10)
      Putf("%lx", hex);
    else if (isSigned)
      Putf("%ld", static_cast<long>(int32_t(value)));
    else
      Putf("%lu", static_cast<unsigned long>(value));
    return;
  }
  if (isSigned)
    Putf("%ld (0x%lx)", static_cast<long>(int32_t(value)), hex);
  else
    Putf("%lu (0x%lx)", static_cast<unsigned long>(value), hex);
}

void ValueFormatter::FormatCharValue(uint8_t c, bool isSigned, FormatMode mode) {
  if (mode != FormatMode::Full) {
    FormatIntegerValue(isSigned ? SignExtend(c, 8) : c, isSigned ? kCharClass : kUnsignedClass, mode);
    return;
  }
  Put("'");
  int columns = PrintCharEscaped(c);
  Put("'");
  // Pads the character to five columns so the numbers line up: a plain letter gets 4 spaces, a
  // two-character escape 3.
  Put(std::string(size_t(std::max(0, 5 - columns)), ' '));
  // The decimal follows the sign while the hex shows the raw byte: 0x80 gives -128 (0x80) here and
  // 128 (0x80) below.
  if (isSigned)
    Putf("%3d (0x%x)", int(int8_t(c)), unsigned(c));
  else
    Putf("%3u (0x%x)", unsigned(c), unsigned(c));
}

// Returns the width written, which FormatCharValue needs for its padding.
int ValueFormatter::PrintCharEscaped(uint8_t c) {
  std::string text = EscapedChar(c);
  Put(text);
  return int(text.size());
}

bool ValueFormatter::ReadByte(uint32_t address, uint8_t& byte) { return env_->ReadTarget(address, &byte, 1); }

// Stops at a zero byte, at an unreadable byte or at the shape limit, so a longer string is
// reported as 200.
uint32_t ValueFormatter::StringLength(uint32_t address) {
  uint32_t n = 0;
  uint8_t b = 0;
  while (n < kShapeStringLimit && ReadByte(address + n, b) && b) ++n;
  return n;
}

// A count of 0 asks for a zero-terminated string; otherwise that many bytes are shown, zeros
// included. A missing closing quote tells the reader that the text was cut short by a full row, an
// unreadable byte or the limit.
void ValueFormatter::PrintTargetString(uint32_t address, uint32_t count) {
  Put("\"");
  uint32_t limit = count ? count : kStringLimit;
  uint32_t n = 0;
  while (n < limit) {
    uint8_t b = 0, next = 0;
    if (out_->RowFull() || !ReadByte(address + n, b)) return;
    if (b == 0 && count == 0) break;
    // Both halves go out in one Put, since escaping them singly would break the character. The
    // limit test keeps the look-ahead inside the array; a lead byte without a proper trail byte is
    // printed alone.
    if (IsLeadByte(b) && n + 1 < limit && ReadByte(address + n + 1, next) && IsTrailByte(next)) {
      Put(std::string{char(b), char(next)});
      n += 2;
      continue;
    }
    PrintCharEscaped(b);
    ++n;
  }
  if (n >= limit && count == 0) return;  // no zero byte within reach: not a proper end
  Put("\"");
}

// A known value prints as name and number, with two spaces between them in full mode and one in
// compact mode. An unknown value prints as the number in parentheses, still with its leading
// space.
void ValueFormatter::PrintEnumValue(TypeIndex type, int32_t value, bool compact) {
  std::string name;
  if (db_->types.EnumName(type, value, name)) {
    Put(name);
    if (!compact) Put(" ");
  }
  Putf(" (%ld)", static_cast<long>(value));
}

// Six digits hide the noise of widening a float to double: 0.1 stored as a float prints as 0.1,
// not 0.100000001490116.
void ValueFormatter::FormatFloatValue(double value) { Putf("%.6g", value); }
void ValueFormatter::FormatDoubleValue(double value) { Putf("%.15g", value); }

}  // namespace melotax
