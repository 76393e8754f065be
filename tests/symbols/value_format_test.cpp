// Values formatted by their C types over the sample program's fake memory.
#include "symbols/eval/value_format.h"

#include <cstring>

#include <gtest/gtest.h>

#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

using sample::FakeTarget;
using sample::SampleProgram;

// Objects added behind those of the sample program. kBig takes eight bytes, so kFlag follows it
// directly; keep them from overlapping when adding more.
constexpr uint32_t kColour = 0x80A0, kName = 0x80B0, kBig = 0x80C0, kFlag = 0x80C8;

// Adds an enum, a char array, a 64-bit integer and a bool to the sample program, and gives its
// float and double values that print exactly.
struct FormatFixture : SampleProgram {
  FormatFixture() {
    std::string e{char(desc::kEnum)};
    AppendTypeRef(e, BasicType(kChar));
    AppendNameField(e, "colour");
    // The values need not fit the char beneath: -1 is stored as a full 32-bit number and matches
    // only if the char is sign-extended on reading, and 70000 can never be read from this
    // variable.
    for (auto [name, value] : {std::pair{"RED", uint32_t(-1)}, {"GREEN", 5u}, {"BLUE", 70000u}}) {
      AppendNameField(e, name);
      uint8_t field[8];
      e.append(reinterpret_cast<char*>(field), EncodeNumberField(field, value));
    }
    Global("colour", kColour, Reader(e));
    target.Put8(kColour, 5);
    // The size field holds 32, four chars of 8 bits.
    std::string a{char(desc::kArray), char(32)};  // four chars
    AppendTypeRef(a, BasicType(kChar));
    Global("name", kName, Reader(a));
    // Copies "ab" with its terminator; the fourth char keeps what the fake memory held, and the
    // formatted array shows it as a second \0.
    std::memcpy(&target.memory[kName - FakeTarget::kBase], "ab", 3);
    Global("big", kBig, BasicType(kLong64));
    // The low word goes to the lower address, which together with the high word makes -2 in 64
    // bits. The double below is split the same way.
    target.Put32(kBig, 0xFFFFFFFE);
    target.Put32(kBig + 4, 0xFFFFFFFF);
    Global("flag", kFlag, BasicType(kBool));
    target.Put8(kFlag, 1);
    float f = 1.5f;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    target.Put32(sample::kGf, bits);
    double d = -2.25;
    uint64_t wide;
    std::memcpy(&wide, &d, 8);
    target.Put32(sample::kGd, uint32_t(wide));
    target.Put32(sample::kGd + 4, uint32_t(wide >> 32));
  }

  // Turns a global into an address record as the evaluator would pass it. The lookup result is not
  // checked, so the name must exist. This overload would hide the one of the base class that
  // defines globals, hence the using declaration after it.
  ValueRecord Global(const char* name) {
    uint32_t number = db.globals.Find(name, NameMatchMode::AsStored);
    const GlobalSymbol& g = db.globals.Record(number);
    return ValueRecord{kAddressLocation, 0, g.address, g.type, 0, 0, 0, 0};
  }
  using SampleProgram::Global;

  // A width of 200 keeps the ordinary cases from being cut short; only the row width test passes a
  // smaller one.
  std::string Format(const ValueRecord& v, FormatMode mode = FormatMode::Full, size_t width = 200) {
    StringTextSink sink(width);
    ValueFormatter formatter(db, target, access, sink);
    formatter.FormatValue(v, mode);
    return sink.Text();
  }
  std::string Format(const char* name, FormatMode mode = FormatMode::Full) { return Format(Global(name), mode); }

  // Refers to db and target of the base class, which are complete before this member is built.
  ValueAccess access{db, target};
};

struct FormatCase {
  const char* name;
  FormatMode mode;
  const char* text;
};
std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.name << '/' << int(c.mode); }

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, TextByTypeAndMode) {
  FormatFixture p;
  EXPECT_EQ(p.Format(GetParam().name, GetParam().mode), GetParam().text);
}

constexpr FormatMode kFull = FormatMode::Full, kCompact = FormatMode::Compact;

// Full gives decimal with hexadecimal in brackets, the latter as wide as the type: the short -2 is
// 0xfffe. Compact drops the 0x and follows the radix, so 300 becomes 12c. '*' leads the address of
// a plain pointer, while '@' leads that of an array, a struct or a pointer to a struct. The enum
// has two blanks before its number in Full and one in Compact.
INSTANTIATE_TEST_SUITE_P(
    EveryTypeClass, Formatting,
    ::testing::Values(FormatCase{"gi", kFull, "300 (0x12c)"}, FormatCase{"gc", kFull, "'A'     65 (0x41)"},
                      FormatCase{"gs", kFull, "-2 (0xfffe)"}, FormatCase{"gu", kFull, "4294967280 (0xfffffff0)"},
                      FormatCase{"tm", kFull, "-5 (0xfffffffb)"}, FormatCase{"flag", kFull, "true"},
                      FormatCase{"gf", kFull, "1.5"}, FormatCase{"gd", kFull, "-2.25"},
                      FormatCase{"big", kFull, "-2 (0xfffffffffffffffe)"}, FormatCase{"colour", kFull, "GREEN  (5)"},
                      FormatCase{"colour", kCompact, "GREEN (5)"}, FormatCase{"gp", kFull, "*00008010"},
                      FormatCase{"pp", kFull, "@00008030"}, FormatCase{"str", kFull, "*00008070 \"hi\""},
                      FormatCase{"arr", kFull, "@00008010 {10 (0xa),20 (0x14),30 (0x1e),40 (0x28)}"},
                      FormatCase{"arr", kCompact, "@00008010 {a,14,1e,28}"},
                      FormatCase{"pt", kFull, "@00008030 {x=5 (0x5),y=7 (0x7)}"},
                      FormatCase{"pt", kCompact, "@00008030 {x=5,y=7}"},
                      FormatCase{"fl", kFull, "@00008040 {lo=-1 (0xffff),hi=21 (0x15)}"},
                      FormatCase{"name", kFull, "@000080B0 \"ab\\0\\0\""}, FormatCase{"main", kFull, "fnction @1000"},
                      FormatCase{"gi", kCompact, "12c"}, FormatCase{"gs", kCompact, "fffe"},
                      FormatCase{"gc", kCompact, "41"}));

TEST(ValueFormat, SignedCharShowsItsEscapeAndNegativeValue) {
  FormatFixture p;
  p.target.Put8(sample::kGc, 0xFF);
  // 0xFF is the signed char -1, yet its hexadecimal form stays one byte wide.
  EXPECT_EQ(p.Format("gc"), "'\\xff'  -1 (0xff)");
}

TEST(ValueFormat, EnumValueWithoutNameShowsTheNumberOnly) {
  FormatFixture p;
  p.target.Put8(kColour, 0xFF);  // RED, read sign-extended from its char
  EXPECT_EQ(p.Format("colour"), "RED  (-1)");
  p.target.Put8(kColour, 9);
  // The blank that separates name and number remains when no name is found.
  EXPECT_EQ(p.Format("colour"), " (9)");
}

TEST(ValueFormat, NullCharPointerHasNoString) {
  FormatFixture p;
  p.target.Put32(sample::kStr, 0);
  // Address 0 gets no quote at all, unlike an unreadable address, which still shows the opening
  // one.
  EXPECT_EQ(p.Format("str"), "*00000000");
}

TEST(ValueFormat, DecimalRadixInCompactForm) {
  FormatFixture p;
  // Radix 10 makes the compact form signed for the short, while the unsigned value stays positive.
  p.target.radix = 10;
  EXPECT_EQ(p.Format("gs", kCompact), "-2");
  EXPECT_EQ(p.Format("gu", kCompact), "4294967280");
}

TEST(ValueFormat, LongValuesStopAtTheRowWidth) {
  FormatFixture p;
  std::string text = p.Format(p.Global("arr"), kFull, 20);
  // The width is checked between elements, not inside them. After the first element the row is
  // still within 20 characters, so the second is written whole and the brace closed, which makes
  // 30 characters in all.
  EXPECT_EQ(text, "@00008010 {10 (0xa),20 (0x14)}");
}

TEST(ValueFormat, TargetStringsKeepDoubleByteCharactersWhole) {
  FormatFixture p;
  // 0x82 0xA0 is a complete double-byte character and passes through untouched. The second 0x82 is
  // followed by a blank, which cannot be its trail byte, so it is escaped alone and the blank
  // survives. A quote inside the string is not escaped.
  const uint8_t bytes[] = {0x82, 0xA0, '"', 0x82, ' ', '\n', 0};
  std::memcpy(&p.target.memory[sample::kText - FakeTarget::kBase], bytes, sizeof bytes);
  EXPECT_EQ(p.Format("str"), "*00008070 \"\x82\xa0\"\\x82 \\n\"");
}

TEST(ValueFormat, UnreadableValuesShowQuestionMarks) {
  FormatFixture p;
  // 0x100 lies outside the fake memory, so the value itself cannot be read. In the next case the
  // pointer can be read but its target cannot, which leaves the address and a lone opening quote.
  EXPECT_EQ(p.Format(ValueRecord{kAddressLocation, 0, 0x100, BasicType(kInt), 0, 0, 0, 0}), "????");
  p.target.Put32(sample::kStr, 0x100);  // points outside the memory
  EXPECT_EQ(p.Format("str"), "*00000100 \"");
}

TEST(ValueFormat, EscapedCharacters) {
  // Single bytes 0xA0 and 0xDF pass through raw, while 0xE0 is escaped, so the upper edge of the
  // raw range is covered from both sides.
  const std::pair<uint8_t, const char*> cases[] = {{'A', "A"},     {'\\', "\\\\"}, {7, "\\a"},      {10, "\\n"},
                                                   {13, "\\r"},    {0, "\\0"},     {0x1B, "\\x1b"}, {0x7F, "\\x7f"},
                                                   {0xA0, "\xa0"}, {0xDF, "\xdf"}, {0xE0, "\\xe0"}};
  for (auto [c, text] : cases) EXPECT_EQ(EscapedChar(c), text) << int(c);
}

TEST(ValueFormat, DecimalWithoutLeadingZeros) {
  // Room for the five digits of 65535 and the terminator; the returned length leaves the
  // terminator out.
  char text[8];
  for (auto [value, digits] : {std::pair<uint16_t, const char*>{0, "0"}, {7, "7"}, {1200, "1200"}, {65535, "65535"}}) {
    EXPECT_EQ(FormatDecimal(text, value), int(std::strlen(digits)));
    EXPECT_STREQ(text, digits);
  }
}

// Load mode leaves its result in loadedKind and loadedValue and prints nothing, as the empty sink
// at the end confirms. The short is widened with its sign, so 0xfffe arrives as -2 in 32 bits.
// Using one formatter throughout also shows that a struct sets the kind back to Nothing after a
// pointer was loaded.
TEST(ValueFormat, LoadModeFetchesScalarsAndPointers) {
  FormatFixture p;
  StringTextSink sink;
  ValueFormatter formatter(p.db, p.target, p.access, sink);
  formatter.FormatValue(p.Global("gs"), FormatMode::Load);
  EXPECT_EQ(formatter.loadedKind, LoadedKind::Value);
  EXPECT_EQ(formatter.loadedValue, uint32_t(-2));
  formatter.FormatValue(p.Global("gp"), FormatMode::Load);
  EXPECT_EQ(formatter.loadedKind, LoadedKind::Pointer);
  EXPECT_EQ(formatter.loadedValue, sample::kArr);
  formatter.FormatValue(p.Global("pt"), FormatMode::Load);
  EXPECT_EQ(formatter.loadedKind, LoadedKind::Nothing);
  formatter.FormatValue(p.Global("colour"), FormatMode::Load);
  EXPECT_EQ(formatter.loadedValue, 5u);
  EXPECT_EQ(sink.Text(), "");
}

TEST(ValueFormat, RecordsLocationAndShapeOfTheFirstValue) {
  FormatFixture p;
  StringTextSink sink;
  ValueFormatter formatter(p.db, p.target, p.access, sink);
  formatter.FormatValue(p.Global("pt"), FormatMode::Full);
  ASSERT_TRUE(formatter.lastLocation);
  EXPECT_FALSE(formatter.lastLocation->inRegister);
  EXPECT_EQ(formatter.lastLocation->address, sample::kPt);
  EXPECT_EQ(formatter.lastShape.kind, kShapeStruct);
  EXPECT_EQ(formatter.lastShape.count, 2u);

  // The notes describe the first value formatted since they were cleared, so they are cleared
  // before the next value; otherwise those of pt would remain.
  formatter.ClearNotes();
  formatter.FormatValue(p.Global("arr"), FormatMode::Full);
  EXPECT_EQ(formatter.lastShape.kind, kShapeArray);
  EXPECT_EQ(formatter.lastShape.elementSize, 4u);
  EXPECT_EQ(formatter.lastShape.totalSize, 16u);

  formatter.ClearNotes();
  formatter.FormatValue(p.Global("str"), FormatMode::Full);
  EXPECT_EQ(formatter.lastShape.kind, kShapeBasicPointer);
  EXPECT_EQ(formatter.lastShape.count, 2u);  // the length of "hi"
  EXPECT_EQ(formatter.lastShape.value.location, sample::kText);

  formatter.ClearNotes();
  // In a register record the third field is the register number instead of an address.
  formatter.FormatValue(ValueRecord{kRegisterLocation, 0, 16, BasicType(kInt), 0, 0, 0, 0}, FormatMode::Full);
  EXPECT_TRUE(formatter.lastLocation->inRegister);
  EXPECT_EQ(formatter.lastLocation->registerNumber, 16u);
}

TEST(ValueFormat, ShapesOfTypes) {
  FormatFixture p;
  const TypeTable& t = p.db.types;
  // A basic type is its own shape, and a typedef takes the shape of what it resolves to. A pointer
  // to a basic type keeps the low seven bits of its index and adds a flag for its target, while a
  // derived pointer has just the general pointer shape.
  EXPECT_EQ(ShapeOfValue(t, BasicType(kInt)), BasicType(kInt));
  EXPECT_EQ(ShapeOfValue(t, BasicPointerType(kChar)), (BasicPointerType(kChar) & 0x7F) | kShapeToChar);
  EXPECT_EQ(ShapeOfValue(t, p.intPointer), kShapePointer);
  EXPECT_EQ(ShapeOfValue(t, p.pointType), kShapeAggregate);
  EXPECT_EQ(ShapeOfValue(t, p.arrayType), kShapeAggregate);
  EXPECT_EQ(ShapeOfValue(t, p.functionType), kShapeFunction);
  EXPECT_EQ(ShapeOfValue(t, p.Global("colour").type), kShapeEnum);
  EXPECT_EQ(ShapeOfValue(t, p.myIntType), BasicType(kInt));
}

// A class deriving from struct point, with its own member and a static one.
struct ClassFixture : FormatFixture {
  // The object takes 12 bytes from 0x8200, so the static member at 0x8210 lies clear of it.
  static constexpr uint32_t kObject = 0x8200, kStaticCount = 0x8210;
  ClassFixture() {
    // 96 is the size in bits, 12 bytes, and 3 counts the base class, z and count. As in a struct,
    // the three type references come before the names, in the same order; kBaseRef marks the first
    // as a base class.
    std::string d{char(desc::kClass), char(96), char(3)};
    AppendNameField(d, "derived");
    AppendTypeRef(d, pointType, desc::kBaseRef);
    AppendTypeRef(d, BasicType(kInt));
    AppendTypeRef(d, BasicType(kInt));
    uint8_t field[8];
    AppendNameField(d, "point");
    d.append(reinterpret_cast<char*>(field), EncodeNumberField(field, 0));
    AppendNameField(d, "z");
    d.append(reinterpret_cast<char*>(field), EncodeNumberField(field, 8));
    AppendNameField(d, "count");
    // A static member has no offset. In its place stand a mark, the length 7 and the class name
    // "derived", from which the global name "derived::count" is formed.
    d += std::string{char(desc::kStatic), char(7)} + "derived";
    classType = Reader(d);
    target.Put32(kObject, 1);
    target.Put32(kObject + 4, 2);
    target.Put32(kObject + 8, 3);
    target.Put32(kStaticCount, 9);
  }
  ValueRecord Object() const { return ValueRecord{kAddressLocation, 0, kObject, classType, 0, 0, 0, 0}; }
  // Walks the entries by number from 0 until the result is anything but kMemberFound. A malformed
  // descriptor therefore ends the list just as its proper end does, and shows up only as missing
  // lines.
  std::vector<std::string> Members(FormatMode mode, bool oneLine) {
    std::vector<std::string> lines;
    MemberEntry entry;
    for (uint32_t n = 0; NextMemberEntry(db, access, Object(), n, entry) == kMemberFound; ++n) {
      StringTextSink sink;
      ValueFormatter formatter(db, target, access, sink);
      formatter.PrintMemberEntry(entry, mode, oneLine);
      lines.push_back(sink.Text());
    }
    return lines;
  }
  TypeIndex classType = 0;
};

TEST(MemberWalk, OwnMembersFirstThenTheBaseClasses) {
  ClassFixture p;
  EXPECT_EQ(p.Members(kCompact, true), (std::vector<std::string>{"z=3", "point::x=1", "point::y=2"}));
  // The two orders differ: the walk gives z before the members of the base, but the braces follow
  // the descriptor, where the base comes first.
  EXPECT_EQ(p.Format(p.Object(), kCompact), "@00008200 {point::x=1,point::y=2,z=3}");
  // The static member counts once its qualified global exists.
  p.db.globals.Add("derived::count", ClassFixture::kStaticCount, BasicType(kInt));
  // The new static member takes number 1, right after z, and shifts the base members back by one.
  EXPECT_EQ(p.Members(kFull, false),
            (std::vector<std::string>{"  (int )z = 3 (0x3)", "  (int )count = 9 (0x9)", "  (int )point::x = 1 (0x1)",
                                      "  (int )point::y = 2 (0x2)"}));
  EXPECT_EQ(p.Format(p.Object(), kCompact), "@00008200 {point::x=1,point::y=2,z=3,count=9}");
}

TEST(MemberWalk, MalformedDescriptorsAreReported) {
  ClassFixture p;
  MemberEntry entry;
  ValueRecord notStruct = p.Global("gi");
  EXPECT_EQ(NextMemberEntry(p.db, p.access, notStruct, 0, entry), kMemberMalformed);
  // Without the global for count the object has three entries, 0 to 2, so 3 is the first number
  // past the end. An int, by contrast, is refused as malformed at number 0.
  EXPECT_EQ(NextMemberEntry(p.db, p.access, p.Object(), 3, entry), kNoMember);
}

// Assignment by the destination's type, through the evaluator's store.
class SlotTarget : public FakeTarget {
 public:
  // Register 17 counts as saved on the stack at 0x8200; an empty result means that the register
  // itself still holds the value.
  std::optional<uint32_t> SavedRegisterSlot(unsigned n) override {
    if (n == 17) return 0x8200;
    return std::nullopt;
  }
};

TEST(Assignment, BitFieldKeepsTheOtherBitsOfItsWord) {
  FormatFixture p;
  // The fifth field packs the bit field as width 3 in the upper byte and position 0 in the lower
  // one.
  ValueRecord lo{kAddressLocation, 0, sample::kFl, BasicType(kShort), 3 << 8 | 0, 0, 0, 0};
  ASSERT_TRUE(p.access.AssignValue(lo, PureValue(5, BasicType(kInt))));
  // 5 is 101 in binary and replaces the old 111 of lo, while hi keeps 0x15 in the bits from 3 up.
  // Read back as a signed field of three bits, 101 is -3.
  EXPECT_EQ(p.target.Get32(sample::kFl), 5u | (0x15u << 3));
  EXPECT_EQ(lo.value, uint32_t(-3));  // a short field with its top bit set reads back negative
}

TEST(Assignment, SizesFollowTheType) {
  FormatFixture p;
  p.target.Put32(sample::kGc, 0x11223344);
  ValueRecord c = p.Global("gc");
  ASSERT_TRUE(p.access.AssignValue(c, PureValue(0x1FF, BasicType(kInt))));
  // 0x1FF is cut to the one byte of a char, so the three neighbouring bytes stay as they were and
  // the record reads back as -1.
  EXPECT_EQ(p.target.Get32(sample::kGc), 0x112233FFu);
  EXPECT_EQ(c.value, uint32_t(-1));
  ValueRecord pt = p.Global("pt");
  EXPECT_FALSE(p.access.AssignValue(pt, PureValue(1, BasicType(kInt))));  // aggregates are not assignable
}

TEST(Assignment, RegisterSavedByAnOuterFrameGoesToItsStackSlot) {
  SampleProgram p;
  SlotTarget target;
  // Big-endian order must be set before the store, since it decides which byte of the saved word
  // receives a char: the low one is at 0x8200 + 3.
  p.db.settings.targetLittleEndian = false;
  ValueAccess access(p.db, target);
  ValueRecord byte{kRegisterLocation, 0, 17, BasicType(kChar), 0, 0, 0, 0};
  ASSERT_TRUE(access.AssignValue(byte, PureValue(0x41, BasicType(kInt))));
  EXPECT_EQ(target.memory[0x8203 - FakeTarget::kBase], 0x41);  // the low byte of a big-endian word
  ValueRecord reg{kRegisterLocation, 0, 16, BasicType(kShort), 0, 0, 0, 0};
  target.registers[16] = 0xAAAA0000;
  ASSERT_TRUE(access.AssignValue(reg, PureValue(0x1234, BasicType(kInt))));
  // Register 16 has no stack slot, so the register itself is changed, and a short replaces its
  // lower half only.
  EXPECT_EQ(target.registers[16], 0xAAAA1234u);
}

}  // namespace
}  // namespace melotax
