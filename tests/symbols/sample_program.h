// A small loaded program for the scope and evaluator tests: globals of every
// kind in a fake target memory, and a unit with nested blocks and parameters.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/eval_environment.h"
#include "symbols/eval/value_record.h"

namespace melotax::sample {

// Stands in for a running target with 4 KB of memory from 0x8000 to 0x8FFF. The fields are public,
// so a test sets the registers, frame or headings it wants the evaluator to see and reads back
// what was written.
class FakeTarget : public EvalEnvironment {
 public:
  static constexpr uint32_t kBase = 0x8000, kSize = 0x1000;

  FakeTarget() { memory.fill(0); }

  bool ReadTarget(uint32_t address, uint8_t* out, uint32_t count) override {
    // The lower bound is tested first, so the subtraction can't wrap. A read of 4 bytes at 0x8FFE
    // gives 0xFFE + 4 = 0x1002, more than 0x1000, and is refused whole, leaving out untouched.
    if (address < kBase || address - kBase + count > kSize) return false;
    std::memcpy(out, &memory[address - kBase], count);
    return true;
  }
  bool WriteTarget(uint32_t address, const uint8_t* data, uint32_t count) override {
    if (address < kBase || address - kBase + count > kSize) return false;
    std::memcpy(&memory[address - kBase], data, count);
    return true;
  }
  // Registers past the 35 in the array read as 0, and writes to them are dropped.
  uint32_t ReadRegister(unsigned n) override { return n < registers.size() ? registers[n] : 0; }
  void WriteRegister(unsigned n, uint32_t value) override {
    if (n < registers.size()) registers[n] = value;
  }
  unsigned Radix() override { return radix; }
  uint16_t LastErrorCode() override { return lastError; }
  uint32_t TargetRunState() override { return runState; }
  std::optional<uint32_t> FrameArgumentWord(unsigned n) override {
    if (n >= arguments.size()) return std::nullopt;
    return arguments[n];
  }
  std::optional<uint32_t> FindFunctionHeading(const std::string& file, uint32_t fromLine,
                                              std::string_view name) override {
    auto it = headings.find(std::string(name));
    if (it == headings.end() || it->second > fromLine || fromLine - it->second > 40) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> CodeWindowFile() override { return codeWindowFile; }
  // Gives the same frame for whatever code address is asked, so each function appears active until
  // a test clears framesAvailable.
  std::optional<ActiveFrame> FindActiveFrame(uint32_t codeAddress) override {
    if (!framesAvailable) return std::nullopt;
    return ActiveFrame{codeAddress, frameBase, parameterSlots, argumentCount};
  }

  // The Put and Get helpers use little-endian order and index memory directly, without the range
  // check of ReadTarget, so the address must lie in the window. 300 is 0x12C and is stored as 2C
  // 01 00 00.
  void Put32(uint32_t address, uint32_t value) {
    for (int i = 0; i < 4; ++i) memory[address - kBase + i] = uint8_t(value >> (8 * i));
  }
  void Put16(uint32_t address, uint16_t value) {
    memory[address - kBase] = uint8_t(value);
    memory[address - kBase + 1] = uint8_t(value >> 8);
  }
  void Put8(uint32_t address, uint8_t value) { memory[address - kBase] = value; }
  uint32_t Get32(uint32_t address) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(memory[address - kBase + i]) << (8 * i);
    return v;
  }

  std::array<uint8_t, kSize> memory;
  std::array<uint32_t, 35> registers{};
  unsigned radix = 16;
  uint16_t lastError = 0;
  uint32_t runState = 0;
  std::vector<uint32_t> arguments;
  std::map<std::string, uint32_t> headings;
  bool framesAvailable = true;
  std::optional<std::string> codeWindowFile;  // none: the first file of the program
  // Inside the fake memory, so frame variables can be read: one at offset 8 is at 0x8808.
  uint32_t frameBase = 0x8800;
  bool parameterSlots = false;
  uint32_t argumentCount = 0;
};

// Addresses of the sample globals.
enum : uint32_t {
  // The data addresses lie in the fake memory. kMain and kFunc lie outside it, in the code range
  // set by SampleProgram, so reading target memory at a function's address fails.
  kGi = 0x8000,
  kGc = 0x8004,
  kGs = 0x8006,
  kGu = 0x8008,
  kArr = 0x8010,
  kGp = 0x8020,
  kGq = 0x8024,
  kPt = 0x8030,
  kPp = 0x8038,
  kFl = 0x8040,
  kTm = 0x8044,
  kGf = 0x8048,
  kGd = 0x8050,
  kStr = 0x8060,
  kText = 0x8070,
  kStatic = 0x8080,
  kMain = 0x1000,
  kFunc = 0x1100
};

// Fills the two fields the samples don't use with 0.
inline ScopeRecord Scope(uint16_t kind, uint32_t value, TypeIndex type, uint32_t length, NameHandle name) {
  return ScopeRecord{kind, value, type, length, 0, name, 0};
}

// Owns both the symbols and the target, so it has to outlive an Evaluator built on them.
struct SampleProgram {
  SymbolDb db{8};
  FakeTarget target;
  TypeIndex pointType = 0, myIntType = 0, flagsType = 0, arrayType = 0, intPointer = 0, pointPointer = 0,
            functionType = 0;

  // The types come first because the globals and scopes store their indices, which are 0 until
  // BuildTypes has run. The symbol index is sorted after the last global is added.
  SampleProgram() {
    db.settings.underscoreRule = true;
    db.settings.codeRangeStart = 0x1000;
    db.settings.codeRangeLength = 0x1000;
    BuildTypes();
    BuildGlobals();
    BuildScopes();
    BuildLines();
    db.SortSymbolIndex();
    target.registers[32] = kMain + 0x10;  // PC inside main
  }

  // Stores a descriptor under a newly reserved index and returns that index for use in later
  // descriptors.
  TypeIndex Reader(const std::string& descriptor) {
    TypeIndex t = db.types.ReserveIndex();
    db.types.SetDescriptor(t, db.pool.AddString(descriptor));
    return t;
  }

  void BuildTypes() {
    // A structure gives its size in bits and its member count, then its name, the types of its
    // members in order, and last a name and position for each member. Two ints of 4 bytes make 64
    // bits.
    std::string d{char(desc::kStruct), char(64), char(2)};
    AppendNameField(d, "point");
    AppendTypeRef(d, BasicType(kInt));
    AppendTypeRef(d, BasicType(kInt));
    uint8_t field[8];
    AppendNameField(d, "x");
    // EncodeNumberField fills the buffer and returns how many bytes it used, so just those are
    // appended. The offsets 0 and 4 are in bytes, unlike the size.
    d.append(reinterpret_cast<char*>(field), EncodeNumberField(field, 0));
    AppendNameField(d, "y");
    d.append(reinterpret_cast<char*>(field), EncodeNumberField(field, 4));
    pointType = Reader(d);

    std::string f{char(desc::kStruct), char(32), char(2)};
    AppendNameField(f, "flags");
    AppendTypeRef(f, BasicType(kShort));
    AppendTypeRef(f, BasicType(kUInt));
    AppendNameField(f, "lo");
    // In place of a byte offset a bit field gives its width and then its first bit: lo takes bits
    // 0 to 2 and hi bits 3 to 7. The braces build the string from single characters, so the zero
    // byte is kept and doesn't end it.
    f += std::string{char(desc::kBitField), char(3), char(0)};
    AppendNameField(f, "hi");
    f += std::string{char(desc::kBitField), char(5), char(3)};
    flagsType = Reader(f);

    std::string td;
    AppendTypeRef(td, BasicType(kInt));
    // Reserves indices until the low seven bits are 4, 5 or 6, so an index of 0x84 would do and
    // 0x87 would not. The indices passed over stay reserved without a descriptor.
    do {
      myIntType = db.types.ReserveIndex();
    } while ((myIntType & 0x7F) < 4 || (myIntType & 0x7F) > 6);
    db.types.SetDescriptor(myIntType, db.pool.AddString(td));

    std::string a{char(desc::kArray), char(128)};  // 16 bytes
    AppendTypeRef(a, BasicType(kInt));
    arrayType = Reader(a);
    std::string p{char(desc::kPointer), 's'};
    AppendTypeRef(p, BasicType(kInt));
    intPointer = Reader(p);
    std::string pp{char(desc::kPointer), 's'};
    AppendTypeRef(pp, pointType);
    pointPointer = Reader(pp);
    std::string fn{char(desc::kFunction), char(128)};
    AppendTypeRef(fn, BasicType(kInt));
    functionType = Reader(fn);
  }

  void Global(const char* name, uint32_t address, TypeIndex type) { db.globals.Add(name, address, type); }

  void BuildGlobals() {
    Global("gi", kGi, BasicType(kInt));
    target.Put32(kGi, 300);
    Global("gc", kGc, BasicType(kChar));
    target.Put8(kGc, 'A');
    Global("gs", kGs, BasicType(kShort));
    // 0xFFFE is -2 when read as a signed short, so a read that fails to extend the sign would show
    // 65534.
    target.Put16(kGs, 0xFFFE);
    Global("gu", kGu, BasicType(kUInt));
    target.Put32(kGu, 0xFFFFFFF0);
    Global("arr", kArr, arrayType);
    // The elements become 10, 20, 30 and 40.
    for (uint32_t i = 0; i < 4; ++i) target.Put32(kArr + 4 * i, 10 * (i + 1));
    Global("gp", kGp, intPointer);
    target.Put32(kGp, kArr);
    Global("gq", kGq, intPointer);
    // gq points at arr[2] and gp at arr[0]: 8 bytes apart, which is 2 elements of int.
    target.Put32(kGq, kArr + 8);
    Global("pt", kPt, pointType);
    target.Put32(kPt, 5);
    target.Put32(kPt + 4, 7);
    Global("pp", kPp, pointPointer);
    target.Put32(kPp, kPt);
    Global("fl", kFl, flagsType);
    target.Put32(kFl, 0x7 | (0x15 << 3));  // lo = -1 (3 bits), hi = 21
    Global("tm", kTm, myIntType);
    target.Put32(kTm, uint32_t(-5));
    Global("gf", kGf, BasicType(kFloat));
    Global("gd", kGd, BasicType(kDouble));
    Global("str", kStr, BasicPointerType(kChar));
    target.Put32(kStr, kText);
    // Copies three bytes so that the terminating zero comes along.
    std::memcpy(&target.memory[kText - FakeTarget::kBase], "hi", 3);
    Global("main", kMain, functionType);
    Global("func", kFunc, functionType);
    // These two globals have no type, and the second has a name with characters that are also
    // operators.
    Global("untyped", 0x8090, kNoType);
    Global("tmpl<int>", 0x8100, kNoType);
  }

  NameHandle Name(const char* name) { return PoolAddName(db.pool, name); }

  // The order of the records is the nesting: each block stays open until its own kBlockEnd, and
  // the variables in between belong to it. The numbers at the line ends are record indices, and
  // AddRange below relies on 17, so a record inserted earlier means changing that call too.
  void BuildScopes() {
    ScopeTable& s = db.scopes;
    s.AddRecord(Scope(kUnitScope, 0x1000, 0, 0x1000, Name("main.c")));                  // 0
    s.AddRecord(Scope(kStaticVariable, kStatic, BasicType(kInt), 0, Name("counter")));  // 1
    s.AddRecord(Scope(kBlockScope, kMain, 0, 0x100, Name("main")));                     // 2
    s.AddRecord(Scope(kFrameVariable, 8, BasicType(kInt), 0, Name("x")));               // 3
    s.AddRecord(Scope(kRegisterVariable, 16, BasicType(kInt), 0, Name("r")));           // 4
    s.AddRecord(Scope(kFrameVariable, 16, intPointer, 0, Name("lp")));                  // 5
    s.AddRecord(Scope(kBlockScope, kMain + 0x40, 0, 0x40, Name("")));                   // 6
    // Hides main's x inside the inner block, from 0x1040 to 0x107F. There x is the short 222,
    // while at the initial PC of 0x1010 it is the int 111.
    s.AddRecord(Scope(kFrameVariable, 12, BasicType(kShort), 0, Name("x")));            // 7
    s.AddRecord(Scope(kBlockEnd, 0, 0, 0, 0));                                          // 8
    s.AddRecord(Scope(kBlockEnd, 0, 0, 0, 0));                                          // 9
    s.AddRecord(Scope(kBlockScope, kFunc, 0, 0x100, Name("func")));                     // 10
    s.AddRecord(Scope(kRegisterVariable, 2, BasicType(kInt), 0, Name("p0")));           // 11
    // p0, p1, p3 and p4 all name register 2, so the register alone doesn't tell these parameters
    // apart; they differ in name, type or place in the list.
    s.AddRecord(Scope(kRegisterVariable, 2, BasicType(kChar), 0, Name("p1")));          // 12
    s.AddRecord(Scope(kFrameVariable, 0, BasicType(kDouble), 0, Name("p2")));           // 13
    s.AddRecord(Scope(kRegisterVariable, 2, BasicType(kInt), 0, Name("p3")));           // 14
    s.AddRecord(Scope(kRegisterVariable, 2, BasicType(kShort), 0, Name("p4")));         // 15
    s.AddRecord(Scope(kBlockEnd, 0, 0, 0, 0));                                          // 16
    s.AddRecord(Scope(kBlockScope, 0x1200, 0, 0x10, Name("split")));                    // 17
    // Gives the block split a second range by its start and end. The record itself covers 0x1200
    // with a length of 0x10, so the code between the two ranges is not part of the block.
    s.AddRange(17, 0x1300, 0x1310);
    s.AddRecord(Scope(kFrameVariable, 4, BasicType(kInt), 0, Name("inSplit")));  // 18
    s.AddRecord(Scope(kBlockEnd, 0, 0, 0, 0));                                   // 19
    target.Put32(0x8800 + 8, 111);                                               // main's x
    target.Put16(0x8800 + 12, 222);                                              // the inner x
    target.Put32(0x8800 + 16, kArr + 4);                                         // lp
    target.registers[16] = 0x1234;
    target.Put32(kStatic, 99);
  }

  void BuildLines() {
    db.modules.AddModule("main.c", nullptr);
    db.modules.AddLine(10, kMain);
    db.modules.AddLine(11, kMain + 8);
    db.modules.AddLine(12, kMain + 0x10);
    db.modules.AddLine(30, kFunc + 4);
    db.modules.AddLine(31, kFunc + 8);
    db.modules.CloseModule();
    target.headings["func"] = 29;
  }
};

}  // namespace melotax::sample
