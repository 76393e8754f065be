// The edge cases of the COFF, ECOFF, DWARF 1, VDEBUG and source-info readers:
// where sections go, line entries that share an address, packed line
// escapes, externals that are no symbols, type modifiers that are dropped,
// arrays of variable length, array parameters, and the source-info tables of
// the toolchains that write them.
#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "symbols/readers/coff_codes.h"
#include "symbols/readers/dwarf1_codes.h"
#include "tests/symbols/dwarf_fixture.h"
#include "tests/symbols/formats/coff_writer.h"
#include "tests/symbols/formats/dwarf1_writer.h"
#include "tests/symbols/formats/ecoff_writer.h"
#include "tests/symbols/formats/elf_program.h"
#include "tests/symbols/formats/fixture_locators.h"
#include "tests/symbols/formats/gallery_files.h"
#include "tests/symbols/formats/gallery_program.h"
#include "tests/symbols/formats/vdebug_writer.h"

namespace melotax::testing::formats {
namespace {

using namespace gallery;

// One function of its own in a program of the gallery's types.
Program OneFunction(bool little, const std::vector<std::pair<uint32_t, uint32_t>>& lines, uint32_t high) {
  // Keeps the gallery's types but replaces its source files, so the gallery's globals and
  // functions are gone. The function starts at the address of its first line entry, so lines must
  // not be empty; high is the address where it ends.
  Program p = GalleryProgram(little);
  Function f{"probe", true, kVoid, kArea, high, lines.front().first};
  f.lines = lines;
  p.files = {SourceFile{"probe.c", {}, {}, {f}}};
  return p;
}

TEST(CoffEdges, LowSectionsGoToTheirVirtualAddressOthersToTheirPhysical) {
  for (bool little : {false, true}) {
    Bytes file = WriteCoff(GalleryProgram(little));
    // The section headers follow a 20-byte file header and a 28-byte optional header, and each
    // takes 40 bytes: .text is at 48 and .data at 88. Within a header the physical address is at
    // offset 8 and the virtual one at 12.
    size_t text = 20 + 28, data = text + 40;
    PutU32(file, text + 8, 0xA0100000, little);   // physical address of .text, virtual stays in kseg0
    PutU32(file, data + 8, 0x00002000, little);   // .data: physical below 1 MB
    PutU32(file, data + 12, 0x00001000, little);  // ...and virtual too, where it goes
    LoadRun run;
    run.Load(file, little);
    ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
    // Each section is checked at both of its addresses, so a loader that wrote to the two of them
    // would fail as well.
    EXPECT_EQ(run.target.memory.count(0xA0100000), 1u);
    EXPECT_EQ(run.target.memory.count(kText), 0u);
    EXPECT_EQ(run.target.memory.count(0x00001000), 1u);
    EXPECT_EQ(run.target.memory.count(0x00002000), 0u);
    EXPECT_EQ(run.target.pieceSizes.front(), uint32_t(kTextEnd - kText));  // pieces of up to 2048 bytes
  }
}

TEST(CoffEdges, APointerToIntIsAPointerOverInt) {
  Program p = GalleryProgram(false);
  const TypeId intPointer = 14;
  ASSERT_EQ(p.types[size_t(intPointer)].kind, Type::Pointer);
  p.files[0].globals[1].type = intPointer;  // counter, now an int *
  Bytes file = WriteCoff(p);
  // The type is the 16-bit field at offset 14 of the symbol entry. Its low four bits hold the
  // basic type, 4 for int, and the next two hold the first derivation, 1 for a pointer: (1 << 4) |
  // 4 = 0x14.
  EXPECT_EQ(GetU16(file, CoffSymbolAt(file, false, "counter", coff::kExternal) + 14, false), 0x14);
  LoadRun run;
  run.Load(file, false);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  std::string_view d =
      run.db.types.Descriptor(run.db.globals.Record(run.db.globals.Find("counter", NameMatchMode::Default)).type);
  // The descriptor contains zero bytes, so the length has to be given; a plain literal would end
  // after four characters.
  EXPECT_EQ(d, std::string_view("zs\x83\x82\0\0\0", 7));
}

TEST(CoffEdges, OfTwoLinesAtOneAddressTheLaterStays) {
  Program p = OneFunction(true, {{10, kArea}, {11, kArea + 8}, {12, kArea + 8}, {13, kArea + 16}}, kArea + 32);
  LoadRun run;
  run.Load(WriteCoff(p), true);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  std::optional<AddressLine> line = run.db.modules.AddressToLine(kArea + 8);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->line, 12u);
  // The lookup moves on to the next recorded line, 12, which has the same address.
  EXPECT_EQ(run.db.modules.LineToAddress("PROBE.C", 11).address, kArea + 8);  // 11 has no code of its own
}

TEST(EcoffEdges, PackedLinesMoveByTheirDeltaOrTheEscapedOne) {
  // 30 for two instructions, 32 for two (0x21), then back to 16 (0x80 and the delta -16 in two bytes).
  Program p = OneFunction(false, {{30, kArea}, {32, kArea + 8}, {16, kArea + 16}}, kArea + 20);
  Bytes file = WriteEcoff(p);
  // The high four bits are the signed line delta and the low four the instruction count less one.
  // 0x01 is delta 0 for two instructions and 0x21 is delta 2 for two. 0x80 has the delta -8, which
  // marks an escape, so the real one follows with its high byte first: 0xFFF0 is -16, and 32 - 16
  // = 16.
  const uint8_t packed[] = {0x01, 0x21, 0x80, 0xFF, 0xF0};
  // The word at offset 12 of the symbolic header is the file offset of the packed lines.
  size_t lines = GetU32(file, EcoffHeaderAt(file, false) + 12, false);
  EXPECT_TRUE(std::equal(std::begin(packed), std::end(packed), file.begin() + long(lines)));
  LoadRun run;
  run.Load(file, false, true, kToolchainGnu);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  // kArea + 4 and kArea + 12 are second instructions of their lines, so they need the lookup that
  // accepts the nearest entry before an address.
  for (auto [address, line] : {std::pair{kArea + 4, 30u}, {kArea + 8, 32u}, {kArea + 12, 32u}, {kArea + 16, 16u}}) {
    std::optional<AddressLine> found = run.db.modules.AddressToLineText(address);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->line, line) << std::hex << address;
  }
}

TEST(EcoffEdges, AnExternalOfStorageClassFiveIsNoSymbol) {
  for (bool little : {false, true}) {
    Bytes file = WriteEcoff(GalleryProgram(little));
    // The storage class is a five-bit field in the symbol's third word. It lies above the six bits
    // of the symbol type, so it starts at bit 6 in a little-endian file and at bit 21 in a
    // big-endian one.
    auto setAbsolute = [&](size_t symbol) {
      uint32_t word = GetU32(file, symbol + 8, little);
      word = little ? (word & ~(0x1Fu << 6)) | 5u << 6 : (word & ~(0x1Fu << 21)) | 5u << 21;
      PutU32(file, symbol + 8, word, little);
    };
    // counter is recorded twice, among the local symbols and among the externals. Both records are
    // changed, or the file would contradict itself.
    setAbsolute(EcoffLocalAt(file, little, "counter", ecoff::kGlobal));
    size_t h = EcoffHeaderAt(file, little);
    size_t externals = GetU32(file, h + 92, little);
    // An external entry has 16 bytes, and its symbol starts after the first four.
    setAbsolute(externals + 16 * 1 + 4);  // the second external: counter, in file 0
    LoadRun run;
    run.Load(file, little, true, kToolchainGnu);
    ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
    uint32_t address = 0;
    EXPECT_FALSE(run.db.globals.FindAddress("counter", address));
    // origin is left untouched and must still be found, which shows that the reader skipped one
    // symbol and not the whole table.
    EXPECT_TRUE(run.db.globals.FindAddress("origin", address));
  }
}

TEST(EcoffEdges, ProcedureAddressesFromTheFilesFirstProcedureReadLikeAbsoluteOnes) {
  LoadRun run;
  run.Load(WriteEcoff(GalleryProgram(true), {.absoluteProcedures = false}), true, true, kToolchainGnu);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  // A procedure from each of two source files is checked, because the offsets count from the first
  // procedure of the file they belong to.
  EXPECT_EQ(run.db.modules.LineToAddress("UTIL.C", 13).address, kTwice + 0x10);
  EXPECT_EQ(run.db.modules.LineToAddress("GALLERY.C", 26).address, kMain + 0x10);
}

TEST(Dwarf1Edges, AConstCharIsAPlainCharAndPointerModifiersMakePointers) {
  for (bool little : {false, true}) {
    Program p = GalleryProgram(little);
    Dwarf1Sections d = WriteDwarf1(p);
    size_t label = Dwarf1EntryAt(d.debug, little, dwarf1::tag::kGlobalVariable, "label");
    // The attribute's value is a block with a two-byte length in front, so the modifiers start two
    // bytes in.
    size_t modifiers = Dwarf1ValueAt(d.debug, little, label, dwarf1::at::kModFundType) + 2;
    ASSERT_EQ(d.debug[modifiers], dwarf1::mod::kPointerTo);
    d.debug[modifiers] = 3;  // const: char * becomes const char
    LoadRun run;
    run.Load(WriteElf(p, {{".debug", 1, 0, 0, d.debug}, {".line", 1, 0, 0, d.line}}), little);
    ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
    EXPECT_EQ(run.db.types.TypeCast(run.db.globals.Record(run.db.globals.Find("label", NameMatchMode::Default)).type),
              "(char )");
    // corners: two pointer modifiers over the fundamental type int.
    TypeIndex corners = kNoType;
    // corners is a local of area, so it is searched for among the scope records and not the
    // globals.
    for (uint32_t i = 0; i < run.db.scopes.Count(); ++i)
      if (run.db.scopes.RecordName(i) == "corners") corners = run.db.scopes.Record(i).type;
    // Two steps through PointerTarget must end at int, one for each modifier.
    TypeIndex inner = run.db.types.PointerTarget(corners);
    EXPECT_EQ(run.db.types.PointerTarget(inner), BasicType(kInt));
  }
}

TEST(Dwarf1Edges, AnArrayWithAVariableBoundIsAPointerToItsElement) {
  const bool little = false;
  // The entries are put together by hand. Each starts with its own length, written as 0 and
  // patched once the entry is complete, so the patches must follow the last attribute.
  ByteWriter debug(little);
  auto attribute16 = [&](uint16_t name, uint32_t v) { debug.U16(name).U16(v); };
  auto attribute32 = [&](uint16_t name, uint32_t v) { debug.U16(name).U32(v); };
  // A unit, an array whose high bound is an expression, and a variable of that array.
  debug.U32(0).U16(dwarf1::tag::kCompileUnit);
  // A placeholder: the unit's sibling offset is known only after all of its entries are written.
  attribute32(dwarf1::at::kSibling, 0);
  debug.U16(dwarf1::at::kName).Str("vla.c");
  debug.PatchU32(0, uint32_t(debug.Size()));
  size_t array = debug.Size();
  debug.U32(0).U16(dwarf1::tag::kArray);
  // The block length adds up the bytes written below: format 1, index type 2, low bound 4,
  // expression length 2, operator 1, then element format 1, attribute name 2 and type 2, which
  // makes 15. It has to change with them.
  debug.U16(dwarf1::at::kSubscrData).U16(1 + 2 + 4 + 2 + 1 + 1 + 2 + 2);
  debug.U8(dwarf1::subscript::kVariableHigh).U16(dwarf1::ft::kInteger).U32(0).U16(1).U8(dwarf1::op::kDeref4);
  debug.U8(dwarf1::subscript::kElementType);
  attribute16(dwarf1::at::kFundType, dwarf1::ft::kInteger);
  debug.PatchU32(array, uint32_t(debug.Size() - array));
  size_t variable = debug.Size();
  debug.U32(0).U16(dwarf1::tag::kGlobalVariable);
  debug.U16(dwarf1::at::kName).Str("vla");
  // The type is referred to by the offset of its entry in the section.
  attribute32(dwarf1::at::kUserDefType, uint32_t(array));
  // The location is five bytes long, one for the operator and four for the address.
  debug.U16(dwarf1::at::kLocation).U16(5).U8(dwarf1::op::kAddr).U32(kData);
  debug.PatchU32(variable, uint32_t(debug.Size() - variable));
  // The length 4 covers just the length word itself, so the entry has no tag.
  debug.U32(4);  // a padding entry ends the unit's entries
  // The sibling value lies at offset 8, after the length (4), the tag (2) and the attribute name
  // (2). It points past the padding entry, to the end of the unit.
  debug.PatchU32(6 + 2, uint32_t(debug.Size()));
  ElfWriter elf(little);
  elf.Add({".text", 1, 6, kText, Bytes(16, 0)});
  elf.Add({".debug", 1, 0, 0, debug.bytes});
  elf.Symbols({{"vla", kData, 1}});
  LoadRun run;
  run.Load(elf.Build(), little);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  EXPECT_EQ(run.db.types.TypeCast(run.db.globals.Record(run.db.globals.Find("vla", NameMatchMode::Default)).type),
            "(int *)");
}

TEST(VdebugEdges, AnArrayParameterIsAPointerToItsElement) {
  Program p = GalleryProgram(true);
  TypeId intArray = 10;  // int [3]
  ASSERT_EQ(p.types[size_t(intArray)].kind, Type::Array);
  // Only the debug type changes here; the test needs clamp to be the first function of the second
  // file.
  p.files[1].functions[0].parameters[0].type = intArray;  // clamp's v
  VdebugSections v = WriteVdebug(p);
  LoadRun run;
  run.Load(
      WriteElf(p, {{".vdebug", 1, 0, 0, v.records}, {".vdbstrtab", 3, 0, 0, v.strings}, {".vline", 1, 0, 0, v.lines}}),
      true);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  // Without this flag the test would pass when no scope record is named v, because the loop would
  // check nothing.
  bool found = false;
  for (uint32_t i = 0; i < run.db.scopes.Count(); ++i) {
    if (run.db.scopes.RecordName(i) != "v") continue;
    EXPECT_EQ(run.db.types.TypeCast(run.db.scopes.Record(i).type), "(int *)");
    found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(run.db.settings.debugFormat, 2);  // selected by its .vdebug section, with no toolchain named
}

// The parameter is the toolchain that the source-info tables are written for and loaded with. Both
// byte orders run inside the test.
class SrcInfoLines : public ::testing::TestWithParam<uint8_t> {};

TEST_P(SrcInfoLines, SplitOneTableAmongTheSourceFiles) {
  for (bool little : {false, true}) {
    Program p = GalleryProgram(little);
    // The second argument selects toolchain D's form of the tables, so it must agree with the
    // toolchain given to Load below.
    SrcInfoSections s = WriteSrcInfo(p, GetParam() == kToolchainD);
    LoadRun run;
    run.Load(WriteElf(p, {{".line", 1, 0, 0, s.line},
                          {".debug_srcinfo", 1, 0, 0, s.srcinfo},
                          {".debug_sfnames", 1, 0, 0, s.sfnames}}),
             little, true, GetParam());
    ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
    EXPECT_EQ(run.stepMode, 2);
    // Lines of both files come from the one .line table, so each lookup also checks that an entry
    // was given to the right file. The search by address below checks the opposite direction.
    EXPECT_EQ(run.db.modules.LineToAddress("GALLERY.C", 14).address, kAreaBlock);
    EXPECT_EQ(run.db.modules.LineToAddress("UTIL.C", 9).address, kClamp + 0x50);
    std::optional<AddressLine> line = run.db.modules.AddressToLine(kTwice + 0x10);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->fileName, "UTIL.C");
    EXPECT_EQ(line->line, 13u);
  }
}

INSTANTIATE_TEST_SUITE_P(Toolchains, SrcInfoLines, ::testing::Values(kToolchainGnu, kToolchainD),
                         [](const auto& info) { return info.param == kToolchainGnu ? "Gnu" : "D"; });

}  // namespace
}  // namespace melotax::testing::formats
