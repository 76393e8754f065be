/*
 * Checks the type table of a SymbolDb, which keeps a derived type as an index with a descriptor
 * string, and ParseTypeName, which turns the text of a cast into such an index. The tests build
 * descriptors by hand with the Append and Encode helpers and enter them through NewEntry, or
 * through ReserveIndex followed by SetDescriptor. They then ask the table for size, name, cast
 * text, layout or compatibility. A hand-built descriptor has to follow the field order the table
 * reads, since it is plain bytes without field labels. Tests that need a database create a fresh
 * one, so indexes and tags do not carry over.
 */
#include <gtest/gtest.h>

#include "symbols/database/symbol_db.h"

namespace melotax {
namespace {

// Writes a struct descriptor: kind, size, member count, tag, then all member types, and only after
// them the name and offset pairs. That split is why the members are walked twice. The count is a
// single byte, so the list must stay short enough to fit it.
std::string StructDescriptor(
    std::string_view tag, uint32_t size,
    std::initializer_list<std::pair<std::string_view, std::pair<TypeIndex, uint32_t>>> members) {
  std::string d{char(desc::kStruct)};
  uint8_t field[8];
  d.append(reinterpret_cast<char*>(field), EncodeSizeField(field, size));
  d.push_back(char(members.size()));
  AppendNameField(d, tag);
  for (auto& m : members) AppendTypeRef(d, m.second.first);
  for (auto& m : members) {
    AppendNameField(d, m.first);
    // Offsets go through EncodeNumberField as plain bytes, whereas the total size uses
    // EncodeSizeField, which stores bits.
    d.append(reinterpret_cast<char*>(field), EncodeNumberField(field, m.second.second));
  }
  return d;
}

// The name column ends in a blank for a plain type and in '*' for a pointer, because TypeName
// returns text that a variable name can follow directly.
struct SizeCase {
  TypeIndex type;
  uint32_t size;
  const char* name;
};

class BasicSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BasicSizes, SizeAndName) {
  SymbolDb db;
  EXPECT_EQ(db.types.SizeOf(GetParam().type), GetParam().size);
  EXPECT_EQ(db.types.TypeName(GetParam().type), GetParam().name);
}

// void and kNoType both have size 0, but only kNoType has an empty name. A pointer takes 4 bytes
// whatever it points to, so double * is 4 while double is 8.
INSTANTIATE_TEST_SUITE_P(
    Table, BasicSizes,
    ::testing::Values(SizeCase{BasicType(kChar), 1, "char "}, SizeCase{BasicType(kShort), 2, "short "},
                      SizeCase{BasicType(kInt), 4, "int "}, SizeCase{BasicType(kUChar), 1, "uchar "},
                      SizeCase{BasicType(kUShort), 2, "ushort "}, SizeCase{BasicType(kUInt), 4, "uint "},
                      SizeCase{BasicType(kFloat), 4, "float "}, SizeCase{BasicType(kDouble), 8, "double "},
                      SizeCase{BasicType(kBool), 1, "bool "}, SizeCase{BasicType(kVoid), 0, "void "},
                      SizeCase{BasicType(kLong64), 8, "long long "},
                      SizeCase{BasicType(kULong64), 8, "unsigned long long "},
                      SizeCase{BasicPointerType(kChar), 4, "char *"},
                      SizeCase{BasicPointerType(kDouble), 4, "double *"}, SizeCase{kNoType, 0, ""}));

// Sizes are stored in bits. 12 bytes are 96 bits and fit the single byte itself; 40 bytes are 320
// bits, or 0x140, written as a 133 prefix with the low byte first; 8192 bytes are 65536 bits and
// need the 134 prefix with four bytes. Plain numbers are not scaled, and their prefixes 136, 137
// and 144 announce one, two and four bytes, so 255 and 256 lie on either side of a change in
// length.
TEST(Types, SizeFieldEncodings) {
  uint8_t out[8];
  ASSERT_EQ(EncodeSizeField(out, 12), 1u);
  EXPECT_EQ(out[0], 96);
  ASSERT_EQ(EncodeSizeField(out, 40), 3u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{133, 0x40, 0x01}));
  ASSERT_EQ(EncodeSizeField(out, 8192), 5u);
  EXPECT_EQ(out[0], 134);
  EXPECT_EQ(EncodeNumberField(out, 255), 2u);
  EXPECT_EQ(out[0], 136);
  EXPECT_EQ(EncodeNumberField(out, 256), 3u);
  EXPECT_EQ(out[0], 137);
  EXPECT_EQ(EncodeNumberField(out, 65536), 5u);
  EXPECT_EQ(out[0], 144);
}

// For a text that must be refused, the columns after parsed are ignored.
struct CastCase {
  const char* text;
  bool parsed;
  TypeIndex basic;  // expected basic index, 0 for a derived type
  const char* cast;
  uint32_t size;
};

class Casts : public ::testing::TestWithParam<CastCase> {};

TEST_P(Casts, ParseTypeName) {
  const CastCase& c = GetParam();
  SymbolDb db;
  // The struct is entered before parsing because a struct cast is looked up by its tag; "struct
  // nope" fails for want of such an entry.
  db.types.NewEntry(StructDescriptor("point", 8, {{"x", {BasicType(kInt), 0}}, {"y", {BasicType(kInt), 4}}}));
  CastParse r = ParseTypeName(db.types, c.text);
  ASSERT_EQ(r.status == CastParse::Parsed, c.parsed) << c.text;
  if (!c.parsed) return;
  // Derived types get their index at run time, so the index is compared only for basic types, and
  // the cast text and size identify the others.
  if (c.basic) {
    EXPECT_EQ(r.type, c.basic);
  }
  EXPECT_EQ(db.types.TypeCast(r.type), c.cast);
  EXPECT_EQ(db.types.SizeOf(r.type), c.size);
  // consumed counts the closing parenthesis too, so the remaining text starts right behind it.
  EXPECT_EQ(std::string_view(c.text).substr(r.consumed), "rest");
}

// Word order is free, as "short unsigned int" shows, and long is the same type as int. The array
// size multiplies out: "int *[2][0x3]" is 2 * 3 pointers of 4 bytes, 24 in all, and the
// hexadecimal bound is printed back as 3. An array needs a pointer before it here, so "int[3]" is
// refused, and so is "int" without its closing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Table, Casts,
    ::testing::Values(
        CastCase{"char)rest", true, 128, "(char )", 1}, CastCase{"unsigned char)rest", true, 132, "(uchar )", 1},
        CastCase{"double)rest", true, 137, "(double )", 8}, CastCase{"unsigned)rest", true, 134, "(uint )", 4},
        CastCase{"short)rest", true, 129, "(short )", 2}, CastCase{"unsigned short)rest", true, 133, "(ushort )", 2},
        CastCase{"short unsigned int)rest", true, 133, "(ushort )", 2}, CastCase{"long)rest", true, 130, "(int )", 4},
        CastCase{"unsigned long)rest", true, 134, "(uint )", 4}, CastCase{"signed char)rest", true, 128, "(char )", 1},
        CastCase{"char *)rest", true, 0, "(char *)", 4}, CastCase{"int **)rest", true, 0, "(int **)", 4},
        CastCase{"int *[3])rest", true, 0, "(int *[3])", 12},
        CastCase{"int *[2][0x3])rest", true, 0, "(int *[2][3])", 24},
        CastCase{"struct point *)rest", true, 0, "(struct point *)", 4},
        CastCase{"struct point)rest", true, 0, "(struct point )", 8}, CastCase{"int[3])rest", false, 0, "", 0},
        CastCase{"struct nope *)rest", false, 0, "", 0}, CastCase{"abc)rest", false, 0, "", 0},
        CastCase{"int", false, 0, "", 0}, CastCase{"unsigned float)rest", false, 0, "", 0}));

TEST(Types, FirstCastAfterAResetIs544AndArraysUseOneSizeByte) {
  SymbolDb db;
  CastParse r = ParseTypeName(db.types, "char *)");
  EXPECT_EQ(r.type, 544u);
  EXPECT_EQ(r.flags & 0x40, 0x40);
  CastParse a = ParseTypeName(db.types, "int *[3])");
  std::string_view d = db.types.Descriptor(a.type);
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(uint8_t(d[0]), desc::kArray);
  // Three pointers of 4 bytes make 12 bytes, stored as 96 bits.
  EXPECT_EQ(uint8_t(d[1]), 96);
}

TEST(Types, DwarfArraysCountElementsConsistently) {
  SymbolDb db;
  // The setting has to be in place before the parse, since it decides what the array's size field
  // means when the descriptor is written.
  db.settings.debugFormat = 1;
  CastParse a = ParseTypeName(db.types, "int *[3])");
  std::string_view d = db.types.Descriptor(a.type);
  // The same size field now holds the count times 8, not the byte size. ArrayCount and SizeOf must
  // read it by the same setting, which gives 3 elements and 3 * 4 = 12 bytes.
  EXPECT_EQ(uint8_t(d[1]), 24);  // three elements, as the DWARF readers store counts
  EXPECT_EQ(db.types.ArrayCount(a.type), 3u);
  EXPECT_EQ(db.types.SizeOf(a.type), 12u);
}

TEST(Types, StructSizeFieldLayoutAndUnion) {
  SymbolDb db;
  TypeIndex s =
      db.types.NewEntry(StructDescriptor("big", 40, {{"a", {BasicType(kInt), 0}}, {"b", {BasicType(kChar), 4}}}));
  std::string_view d = db.types.Descriptor(s);
  // 40 bytes are 320 bits, 0x140, so the size takes the three-byte form and the member count moves
  // two bytes further back than in a small struct. The layout checks prove that the reader skips
  // the longer field correctly.
  EXPECT_EQ(uint8_t(d[1]), 133);
  EXPECT_EQ(uint8_t(d[2]), 0x40);
  EXPECT_EQ(uint8_t(d[3]), 0x01);
  EXPECT_EQ(db.types.SizeOf(s), 40u);
  StructLayout layout = db.types.Layout(s);
  ASSERT_TRUE(layout.valid);
  ASSERT_EQ(layout.members.size(), 2u);
  EXPECT_EQ(layout.members[1].name, "b");
  EXPECT_EQ(layout.members[1].offset, 4u);
  EXPECT_EQ(db.types.TypeName(s), "struct big ");
  TypeIndex u =
      db.types.NewEntry(StructDescriptor("u", 4, {{"i", {BasicType(kInt), 0}}, {"c", {BasicType(kChar), 0}}}));
  // The descriptor kind is the same kStruct as for big; the name becomes union because both
  // members lie at offset 0.
  EXPECT_EQ(db.types.TypeName(u), "union u ");
  EXPECT_EQ(db.types.FindStructTag("u"), u);
  // Index 0 means that no such tag exists.
  EXPECT_EQ(db.types.FindStructTag("nothing"), 0u);
}

// A derived type stored the way the debug readers store theirs.
TypeIndex ReaderType(SymbolDb& db, const std::string& descriptor, bool (*wanted)(TypeIndex) = nullptr) {
  // Indexes refused by wanted stay reserved without a descriptor, and the loop ends only when the
  // table hands out one that fits, so the condition must be reachable. The descriptor text is put
  // into the pool first, since the caller's string may be a temporary.
  TypeIndex type;
  do {
    type = db.types.ReserveIndex();
  } while (wanted && !wanted(type));
  db.types.SetDescriptor(type, db.pool.AddString(descriptor));
  return type;
}

TEST(Types, TypedefsResolveAndKeepSignedness) {
  SymbolDb db;
  std::string t;
  AppendTypeRef(t, BasicType(kInt));
  // An index whose low seven bits look like an unsigned basic type.
  TypeIndex myInt = ReaderType(db, t, [](TypeIndex i) { return (i & 0x7F) >= 4 && (i & 0x7F) <= 6; });
  // A typedef is a descriptor holding nothing but a type reference. The unsigned basic types end
  // in 4, 5 and 6 in their low seven bits, so a signedness test on the index itself would call
  // this int unsigned; it has to resolve the typedef first.
  EXPECT_EQ(db.types.Resolve(myInt), BasicType(kInt));
  EXPECT_FALSE(db.types.IsUnsigned(myInt));
  EXPECT_TRUE(db.types.IsUnsigned(BasicType(kUShort)));
  EXPECT_EQ(db.types.SizeOf(myInt), 4u);
  EXPECT_EQ(db.types.TypeName(myInt), "int ");
  EXPECT_EQ(db.types.Resolve(kPlainNumber), kNoType);
}

TEST(Types, CompatibilityIsStructural) {
  SymbolDb db;
  std::string pointerToInt{char(desc::kPointer), 's'};
  AppendTypeRef(pointerToInt, BasicType(kInt));
  std::string pointerToUInt{char(desc::kPointer), 's'};
  AppendTypeRef(pointerToUInt, BasicType(kUInt));
  TypeIndex p1 = ReaderType(db, pointerToInt), p2 = ReaderType(db, pointerToInt);
  TypeIndex p3 = ReaderType(db, pointerToUInt);
  // Two separate indexes are needed here, otherwise the next check would pass by comparing indexes
  // without reading the descriptors.
  ASSERT_NE(p1, p2);
  EXPECT_TRUE(db.types.Compatible(p1, p2));
  EXPECT_FALSE(db.types.Compatible(p1, p3));
  EXPECT_FALSE(db.types.Compatible(BasicType(kInt), BasicType(kUInt)));
  EXPECT_EQ(db.types.MakePointer(BasicType(kInt)), db.types.MakePointer(BasicType(kInt)));  // shared, not refilled
}

TEST(Types, EnumsAndFunctions) {
  SymbolDb db;
  // An enum descriptor is the kind, the underlying type and the tag, followed by name and value
  // pairs up to the end of the string, with no count in front.
  std::string e{char(desc::kEnum)};
  AppendTypeRef(e, BasicType(kUChar));
  AppendNameField(e, "colour");
  uint8_t field[8];
  AppendNameField(e, "red");
  e.append(reinterpret_cast<char*>(field), EncodeNumberField(field, 0));
  AppendNameField(e, "blue");
  e.append(reinterpret_cast<char*>(field), EncodeNumberField(field, 300));
  TypeIndex en = db.types.NewEntry(e);
  // The size comes from the underlying uchar, not from the values: 300 needs a three-byte number
  // field, yet the enum still occupies 1 byte.
  EXPECT_EQ(db.types.SizeOf(en), 1u);
  EXPECT_EQ(db.types.TypeName(en), "enum colour ");
  std::string name;
  EXPECT_TRUE(db.types.EnumName(en, 300, name));
  EXPECT_EQ(name, "blue");
  EXPECT_FALSE(db.types.EnumName(en, 7, name));

  std::string f{char(desc::kFunction), char(128)};
  AppendTypeRef(f, BasicType(kInt));
  TypeIndex fn = db.types.NewEntry(f);
  EXPECT_EQ(db.types.SizeOf(fn), 0u);
  EXPECT_EQ(db.types.TypeCast(fn), "(int )()");
}

// Each type as C writes it: declarators wrap pointers that get a suffix, and
// a struct whose members all lie at offset 0 stays a struct once a reader
// noted it as one.
TEST(Types, NamesAreWrittenAsCDeclaresThem) {
  SymbolDb db;
  TypeIndex row = db.types.MakeArray(BasicType(kInt), 4);
  TypeIndex toRow = db.types.MakePointer(row);
  // A suffix such as [4] binds tighter than '*', so a pointer to an array gets parentheses while
  // the array of pointers on the next line does without.
  EXPECT_EQ(db.types.TypeCast(toRow), "(int (*)[4])");
  EXPECT_EQ(db.types.TypeCast(db.types.MakeArray(db.types.MakePointer(BasicType(kInt)), 3)), "(int *[3])");
  EXPECT_EQ(db.types.TypeCast(db.types.MakePointer(BasicType(kVoid))), "(void *)");
  std::string f{char(desc::kFunction), char(128)};
  AppendTypeRef(f, BasicType(kInt));
  TypeIndex function = db.types.NewEntry(f);
  EXPECT_EQ(db.types.TypeCast(db.types.MakePointer(function)), "(int (*)())");
  TypeIndex toPointers = db.types.MakePointer(db.types.MakeArray(db.types.MakePointer(BasicType(kChar)), 2));
  EXPECT_EQ(db.types.TypeCast(toPointers), "(char *(*)[2])");

  TypeIndex bits = db.types.NewEntry(
      StructDescriptor("bits", 4, {{"flag", {BasicType(kUInt), 0}}, {"mode", {BasicType(kUInt), 0}}}));
  EXPECT_EQ(db.types.TypeName(bits), "union bits ");  // nothing said: the layout decides
  // The note outranks the layout, and it changes the name of the existing index without a new
  // descriptor.
  db.types.NoteAggregateKind(bits, false);
  EXPECT_EQ(db.types.TypeName(bits), "struct bits ");
}

TEST(Types, SymbolAreaFullGivesDerivedTypesNoSize) {
  SymbolDb db;
  TypeIndex p = db.types.MakePointer(BasicType(kInt));
  // The pointer is made before the flag is set and would otherwise have size 4. Basic types keep
  // their size because they are not stored as derived descriptors.
  db.settings.symbolAreaFull = true;
  EXPECT_EQ(db.types.SizeOf(p), 0u);
  EXPECT_EQ(db.types.SizeOf(BasicType(kInt)), 4u);
}

}  // namespace
}  // namespace melotax
