// Damaged COFF, ECOFF, DWARF 1 and VDEBUG files: counts past the file,
// offsets outside it, cyclic type references, unknown codes and cut files
// end the load with format code 2 (or 3 for a limit of the symbol area) and
// a message that names what was wrong; nothing is read outside the file.
#include <functional>

#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "symbols/readers/coff_codes.h"
#include "symbols/readers/dwarf1_codes.h"
#include "symbols/readers/vdebug_codes.h"
#include "tests/symbols/dwarf_fixture.h"
#include "tests/symbols/formats/coff_writer.h"
#include "tests/symbols/formats/dwarf1_writer.h"
#include "tests/symbols/formats/elf_program.h"
#include "tests/symbols/formats/fixture_locators.h"
#include "tests/symbols/formats/gallery_files.h"
#include "tests/symbols/formats/gallery_program.h"
#include "tests/symbols/formats/program_model.h"
#include "tests/symbols/formats/vdebug_writer.h"

namespace melotax::testing::formats {
namespace {

using Mutation = std::function<void(Bytes&, bool little)>;

// One way to spoil a whole file and the refusal it must cause. The message is matched as a part of
// the full text, so it should be specific enough to tell this refusal from others. An entry that
// leaves out the code expects kLoadBadFormat.
struct Damage {
  const char* name;
  Mutation apply;
  const char* message;  // a part of the reader's message
  LoadErrorCode code = kLoadBadFormat;
};

// Expects a file that is already damaged: d.apply is not called here, so callers that spoil
// sections before building the file can pass a null one. Code and message are both checked,
// because a load that stops early for another reason could still give the same code.
void ExpectRefused(const Damage& d, const Bytes& file, bool little, uint8_t toolchain) {
  LoadRun run;
  run.Load(file, little, true, toolchain);
  const std::string detail = LoadDetailText(run.result, false);
  EXPECT_EQ(run.result.code, d.code) << d.name << ": " << detail;
  EXPECT_NE(detail.find(d.message), std::string::npos) << d.name << ": " << detail;
}

std::string DamageName(const Damage& d, bool little) { return std::string(d.name) + (little ? " (little)" : " (big)"); }

// COFF.

const Damage kCoffDamage[] = {
    {"too many sections", [](Bytes& f, bool l) { PutU16(f, 2, 300, l); }, "names 300 sections"},
    {"short optional header", [](Bytes& f, bool l) { PutU16(f, 16, 20, l); }, "optional header is 20 bytes"},
    {"cut header", [](Bytes& f, bool) { f.resize(12); }, "the COFF file header lies outside the file"},
    {"symbol count past the file", [](Bytes& f, bool l) { PutU32(f, 12, 0x01000000, l); },
     "the COFF symbol table lies outside the file"},
    {"cut symbol table", [](Bytes& f, bool l) { f.resize(GetU32(f, 8, l) + 100); },
     "the COFF symbol table lies outside the file"},
    {"section contents outside", [](Bytes& f, bool l) { PutU32(f, 20 + 28 + 40 + 20, 0x7FFFFF00, l); },
     "the contents of section .data lie outside the file"},
    {"line numbers outside", [](Bytes& f, bool l) { PutU32(f, 20 + 28 + 28, 0x7FFFFF00, l); },
     "the line numbers of section .text lie outside the file"},
    {"auxiliary entries past the table",
     [](Bytes& f, bool l) { f[CoffSymbolAt(f, l, "_start", coff::kExternal) + 17] = 9; }, "run past the symbol table"},
    {"name outside the string table",
     [](Bytes& f, bool l) { PutU32(f, CoffSymbolAt(f, l, "scale_factor", coff::kExternal) + 4, 0x00FFFFFF, l); },
     "a symbol name lies outside its string table"},
    {"string table past the file",
     [](Bytes& f, bool l) { PutU32(f, GetU32(f, 8, l) + 18 * GetU32(f, 12, l), 0x7FFFFFFF, l); },
     "the string table runs past the end of the file"},
    {"tag index outside the table",
     [](Bytes& f, bool l) { PutU32(f, CoffSymbolAt(f, l, "corner", coff::kMemberOfStruct) + 18, 0x00FFFFFF, l); },
     "lies outside the symbol table"},
    {"tag index naming a function",
     [](Bytes& f, bool l) {
       // Tag references count symbol table entries, not bytes, so the file offset of area is
       // turned into an index first. The index is then inside the table, and the load has to fail
       // on the kind of symbol it finds there. The reference is the first word of the auxiliary
       // entry, right after the member's 18-byte symbol.
       uint32_t area = CoffSymbolIndex(f, l, CoffSymbolAt(f, l, "area", coff::kExternal));
       PutU32(f, CoffSymbolAt(f, l, "corner", coff::kMemberOfStruct) + 18, area, l);
     },
     "named as a structure tag, is not one"},
    {"tag without its end",
     [](Bytes& f, bool l) {
       // Entries are 18 bytes long. Counted from the tag they are the tag itself, its auxiliary
       // entry, x, y and .eos, so the .eos starts 18 * 4 = 72 bytes on, and its storage class is
       // byte 16 of the entry. Turning it into a member leaves the structure without a closing
       // entry.
       size_t point = CoffSymbolAt(f, l, "point", coff::kStructTag);
       f[point + 18 * 4 + 16] = coff::kMemberOfStruct;  // the .eos after x and y
     },
     "which is not a member"},
    {"block end index backwards",
     [](Bytes& f, bool l) {
       // From area the entries are the symbol, its auxiliary entry, .bf at 36 and the auxiliary
       // entry of .bf at 54, whose end index is 12 bytes in. Entry 1 lies before the .bf, so
       // following it would move the walk back over symbols it has already passed.
       size_t area = CoffSymbolAt(f, l, "area", coff::kExternal);
       f[area + 16] = 0;  // no function: the walk takes the .bf's end index
       PutU32(f, area + 36 + 18 + 12, 1, l);
     },
     "points backwards"},
    {"bit field wider than a word",
     [](Bytes& f, bool l) { PutU16(f, CoffSymbolAt(f, l, "flags", coff::kBitField) + 18 + 6, 40, l); },
     "bit field flags has a width of 40"},
    {"cut line numbers",
     [](Bytes& f, bool l) {
       // The section header of .text starts at 20 + 28, after the file header and the optional
       // header; its line count is at 34 and its line pointer at 28. At 6 bytes an entry, the 30
       // bytes kept hold 5 of the 65535 lines claimed. The pointer itself stays valid, so the
       // count has to be checked against the file's size.
       PutU16(f, 20 + 28 + 34, 0xFFFF, l);
       f.resize(GetU32(f, 20 + 28 + 28, l) + 30);
     },
     "the line numbers of section .text lie outside the file"},
};

// The parameter is the byte order of the file, true for little-endian.
class CoffDamage : public ::testing::TestWithParam<bool> {};

TEST_P(CoffDamage, EndsTheLoadWithAMessage) {
  for (const Damage& d : kCoffDamage) {
    SCOPED_TRACE(DamageName(d, GetParam()));
    // The file is built anew for each entry, so one damage can't hide or cause the refusal
    // expected of the next.
    Bytes f = GalleryFile(Format::Coff, GetParam());
    d.apply(f, GetParam());
    ExpectRefused(d, f, GetParam(), kToolchainNone);
  }
}

// ECOFF.

const Damage kEcoffDamage[] = {
    {"local symbols past the file", [](Bytes& f, bool l) { PutU32(f, EcoffHeaderAt(f, l) + 32, 0x00FFFFFF, l); },
     "the table of local symbols lies outside the file"},
    {"cut symbolic header", [](Bytes& f, bool l) { f.resize(EcoffHeaderAt(f, l) + 40); },
     "the ECOFF symbolic header lies outside the file"},
    {"file symbols past the table", [](Bytes& f, bool l) { PutU32(f, EcoffFileAt(f, l, 1) + 20, 1000, l); },
     "file descriptor 1 names entries past the table of local symbols"},
    {"name outside the strings",
     [](Bytes& f, bool l) { PutU32(f, EcoffLocalAt(f, l, "area", ecoff::kProcedure), 0x00FFFFFF, l); },
     "a symbol name lies outside its string table"},
    {"type past the auxiliary entries",
     [](Bytes& f, bool l) {
       // The symbol's word at offset 8 holds a 20-bit index beside 12 bits of other fields. The
       // index is in the upper bits in little-endian files and in the lower bits in big-endian
       // ones. The masks keep the other 12 bits, so the symbol is still a parameter and just its
       // auxiliary index, now 0xFFFF0, is out of range.
       size_t at = EcoffLocalAt(f, l, "s", ecoff::kParameter) + 8;
       uint32_t word = GetU32(f, at, l);
       PutU32(f, at, l ? (word & 0xFFF) | 0xFFFF0u << 12 : (word & 0xFFF00000u) | 0xFFFF0u, l);
     },
     "a type lies past the"},
    {"type naming a missing file",
     [](Bytes& f, bool l) {
       // The auxiliary word after the type's own word names the type's definition by a 12-bit file
       // number and a 20-bit symbol index. The file number is in the low bits for little-endian
       // and in the high bits for big-endian. Here it becomes file 7, symbol 26.
       size_t at = EcoffLocalAt(f, l, "s", ecoff::kParameter) + 8;
       uint32_t word = GetU32(f, at, l);
       uint32_t aux = l ? word >> 12 : word & 0xFFFFF;
       PutU32(f, EcoffAuxAt(f, l, 0, aux + 1), l ? 7u | 26u << 12 : 7u << 20 | 26u, l);
     },
     "a type names file 7, which does not exist"},
    {"type naming a symbol past its file",
     [](Bytes& f, bool l) {
       // Same word as in the entry above, but with a file that exists. File 0 passes the file
       // check, so the load must fail on symbol 5000.
       size_t at = EcoffLocalAt(f, l, "s", ecoff::kParameter) + 8;
       uint32_t word = GetU32(f, at, l);
       uint32_t aux = l ? word >> 12 : word & 0xFFFFF;
       PutU32(f, EcoffAuxAt(f, l, 0, aux + 1), l ? 0u | 5000u << 12 : 5000u, l);
     },
     "a type names symbol 5000 of file 0"},
    {"definition without its end",
     [](Bytes& f, bool l) {
       // For a block symbol the 20-bit index tells where its definition ends. An end of 4000 is
       // past the symbols of the file, while the low or high 12 bits that make it a block stay as
       // they were.
       size_t at = EcoffLocalAt(f, l, "shape", ecoff::kBlock) + 8;
       uint32_t word = GetU32(f, at, l);
       PutU32(f, at, l ? (word & 0xFFF) | 4000u << 12 : (word & 0xFFF00000u) | 4000u, l);
     },
     "definition shape (symbol 16) has no end inside its file"},
    {"typedef naming itself",
     [](Bytes& f, bool l) {
       // Local symbols are 12 bytes each, so the distance from the start of their table, read from
       // the header at 36, gives the index: 360 bytes in would be symbol 30. The type word then
       // says typedef, with the basic type starting at bit 2 or bit 24 by byte order, and the next
       // word names that same symbol in file 0. Resolving it would go round for good without a
       // check for cycles.
       size_t symbol = EcoffLocalAt(f, l, "length_t", ecoff::kTypedef);
       uint32_t self = uint32_t(symbol - GetU32(f, EcoffHeaderAt(f, l) + 36, l)) / 12;
       uint32_t word = GetU32(f, symbol + 8, l);
       uint32_t aux = l ? word >> 12 : word & 0xFFFFF;
       PutU32(f, EcoffAuxAt(f, l, 0, aux), l ? 15u << 2 : 15u << 24, l);   // a typedef...
       PutU32(f, EcoffAuxAt(f, l, 0, aux + 1), l ? self << 12 : self, l);  // ...of itself
     },
     "a type refers to itself through its own definition"},
    {"procedure lines outside the file's",
     [](Bytes& f, bool l) {
       // Header word 28 is the file offset of the procedure descriptors. Word 48 of the first
       // descriptor is where its line numbers start, here moved far past those of its file.
       size_t h = EcoffHeaderAt(f, l);
       PutU32(f, GetU32(f, h + 28, l) + 48, 0x00FFFFFF, l);
     },
     "lie past the file's line numbers"},
    {"external naming a missing file",
     [](Bytes& f, bool l) {
       // Header word 92 is the file offset of the external symbols, and the two bytes at 2 in the
       // first of them are its file index. With 2 descriptors the valid indices are 0 and 1.
       size_t h = EcoffHeaderAt(f, l);
       PutU16(f, GetU32(f, h + 92, l) + 2, 9, l);
     },
     "file index 9 lies outside the 2 file descriptors"},
    {"too many files",
     [](Bytes& f, bool l) {
       // The table of 40000 descriptors is placed at offset 0, and the file grows by 40000 * 72 =
       // 2880000 bytes so that it fits. Without the growth the load would stop at the check for
       // tables outside the file and never reach the limit of 32768. As a limit is hit, the
       // expected code is kLoadAreaFull.
       size_t h = EcoffHeaderAt(f, l);
       PutU32(f, h + 72, 40000, l);
       PutU32(f, h + 76, 0, l);
       f.resize(f.size() + 40000 * 72);
     },
     "more than 32768 file descriptors", kLoadAreaFull},
};

class EcoffDamage : public ::testing::TestWithParam<bool> {};

TEST_P(EcoffDamage, EndsTheLoadWithAMessage) {
  for (const Damage& d : kEcoffDamage) {
    SCOPED_TRACE(DamageName(d, GetParam()));
    Bytes f = GalleryFile(Format::Ecoff, GetParam());
    d.apply(f, GetParam());
    ExpectRefused(d, f, GetParam(), kToolchainGnu);
  }
}

// DWARF 1 and VDEBUG: damage to the debug sections of an ELF program.

using SectionMutation = std::function<void(Bytes& info, Bytes& lines, bool little)>;

// Damage to debug sections before they are put into an ELF file, so the offsets count from the
// start of a section and the ELF headers stay intact. There is no code field: the tests turn each
// entry into a Damage, which then expects kLoadBadFormat.
struct SectionDamage {
  const char* name;
  SectionMutation apply;
  const char* message;
};

const SectionDamage kDwarf1Damage[] = {
    {"entry past the section", [](Bytes& d, Bytes&, bool l) { PutU32(d, 0, 0x8000, l); },
     "runs past the end of .debug"},
    {"entry of two bytes",
     [](Bytes& d, Bytes&, bool l) { PutU32(d, Dwarf1EntryAt(d, l, dwarf1::tag::kMember, "x"), 2, l); },
     "has a length of 2"},
    {"unknown form",
     [](Bytes& d, Bytes&, bool l) {
       // The two bytes before a value hold the attribute, whose low four bits are the form. 0x0039
       // therefore asks for form 9, and a value of unknown form has no known length to skip.
       PutU16(d, Dwarf1ValueAt(d, l, Dwarf1EntryAt(d, l, dwarf1::tag::kStructure, "point"), dwarf1::at::kName) - 2,
              0x0039, l);
     },
     "has the unknown form 9"},
    {"unknown location atom",
     [](Bytes& d, Bytes&, bool l) {
       // The location is a block that starts with a two-byte length, so its first operation is at
       // offset 2.
       d[Dwarf1ValueAt(d, l, Dwarf1EntryAt(d, l, dwarf1::tag::kLocalVariable, "tmp"), dwarf1::at::kLocation) + 2] = 9;
     },
     "location operation 9 cannot be evaluated"},
    {"type outside the section",
     [](Bytes& d, Bytes&, bool l) {
       PutU32(d, Dwarf1ValueAt(d, l, Dwarf1EntryAt(d, l, dwarf1::tag::kMember, "corner"), dwarf1::at::kUserDefType),
              0x00FFFFFF, l);
     },
     "points outside .debug"},
    {"unknown subscript format",
     [](Bytes& d, Bytes&, bool l) {
       d[Dwarf1ValueAt(d, l, Dwarf1EntryAt(d, l, dwarf1::tag::kArray, ""), dwarf1::at::kSubscrData) + 2] = 5;
     },
     "subscript format 5 cannot be read"},
    {"array indexed by a char",
     [](Bytes& d, Bytes&, bool l) {
       // After the two-byte block length comes the format byte at 2, and then the index type in
       // bytes 3 and 4. Type 3 is the number the message reports.
       PutU16(d, Dwarf1ValueAt(d, l, Dwarf1EntryAt(d, l, dwarf1::tag::kArray, ""), dwarf1::at::kSubscrData) + 3, 3, l);
     },
     "indexed by fundamental type 3"},
    {"typedef naming itself",
     [](Bytes& d, Bytes&, bool l) {
       // References are offsets from the start of .debug, so writing the entry's own offset makes
       // the typedef its own target.
       size_t entry = Dwarf1EntryAt(d, l, dwarf1::tag::kTypedef, "distance_t");
       PutU32(d, Dwarf1ValueAt(d, l, entry, dwarf1::at::kUserDefType), uint32_t(entry), l);
     },
     "a type refers to itself through its own definition"},
    {"line table outside .line",
     [](Bytes& d, Bytes&, bool l) {
       PutU32(d, Dwarf1ValueAt(d, l, Dwarf1EntryAt(d, l, dwarf1::tag::kCompileUnit, "util.c"), dwarf1::at::kStmtList),
              0x7FFF, l);
     },
     "lies outside .line"},
    {"line table past .line", [](Bytes&, Bytes& lines, bool l) { PutU32(lines, 0, 0xFFFF, l); },
     "of .line has a length of 65535"},
    {"bit field outside its unit",
     [](Bytes& d, Bytes&, bool l) {
       PutU16(d, Dwarf1ValueAt(d, l, Dwarf1EntryAt(d, l, dwarf1::tag::kMember, "mode"), dwarf1::at::kBitOffset), 30, l);
     },
     "a bit field lies outside its storage unit"},
    {"cut section", [](Bytes& d, Bytes&, bool) { d.resize(d.size() / 2); }, "runs past the end of .debug"},
};

class Dwarf1Damage : public ::testing::TestWithParam<bool> {};

TEST_P(Dwarf1Damage, EndsTheLoadWithAMessage) {
  bool little = GetParam();
  // The program doesn't change and is built once, but the sections are written again for each
  // damage because the mutations alter them in place.
  Program p = GalleryProgram(little);
  for (const SectionDamage& d : kDwarf1Damage) {
    SCOPED_TRACE(std::string(d.name));
    Dwarf1Sections s = WriteDwarf1(p);
    d.apply(s.debug, s.line, little);
    // The damage is already in the sections, so the Damage passed on carries a null mutation.
    // WriteElf has to come after d.apply, or the file would hold the undamaged bytes.
    ExpectRefused({d.name, nullptr, d.message}, WriteElf(p, {{".debug", 1, 0, 0, s.debug}, {".line", 1, 0, 0, s.line}}),
                  little, kToolchainNone);
  }
}

// These mutations write with a fixed little-endian order, even for the big-endian program, because
// the records keep one byte order. Bytes 2 and 3 of a record are its length.
const SectionDamage kVdebugDamage[] = {
    {"record of two bytes", [](Bytes& r, Bytes&, bool) { PutU16(r, 2, 2, true); }, "has a length of 2"},
    {"record past the section", [](Bytes& r, Bytes&, bool) { PutU16(r, 2, 0xFFFF, true); }, "has a length of 65535"},
    {"unknown attribute", [](Bytes& r, Bytes&, bool) { PutU16(r, 6, 45, true); }, "has the unknown attribute 45"},
    {"attribute past its record", [](Bytes& r, Bytes&, bool) { PutU16(r, 2, 9, true); },
     "attribute 15 runs past the end of the record at offset 0"},
    {"name outside .vdbstrtab", [](Bytes& r, Bytes&, bool) { PutU32(r, 8, 0x00FFFFFF, true); },
     "lies outside .vdbstrtab"},
    {"cut section", [](Bytes& r, Bytes&, bool) { r.resize(r.size() - 3); }, "runs past the end of .vdebug"},
};

class VdebugDamage : public ::testing::TestWithParam<bool> {};

TEST_P(VdebugDamage, EndsTheLoadWithAMessage) {
  bool little = GetParam();
  Program p = GalleryProgram(little);
  // Takes the damage as a function over the whole VdebugSections, because some cases need the
  // strings to find a record by name or change the lines. The sections are written afresh on each
  // call, damaged, and then wrapped in an ELF file.
  auto load = [&](const SectionDamage& d, const std::function<void(VdebugSections&)>& damage) {
    SCOPED_TRACE(std::string(d.name));
    VdebugSections v = WriteVdebug(p);
    damage(v);
    ExpectRefused(
        {d.name, nullptr, d.message},
        WriteElf(p,
                 {{".vdebug", 1, 0, 0, v.records}, {".vdbstrtab", 3, 0, 0, v.strings}, {".vline", 1, 0, 0, v.lines}}),
        little, kToolchainVdebug);
  };
  // The table's mutations take just records and lines, so a small function adapts them to what
  // load expects.
  for (const SectionDamage& d : kVdebugDamage) load(d, [&](VdebugSections& v) { d.apply(v.records, v.lines, little); });
  load({"type outside the section", nullptr, "outside .vdebug"}, [](VdebugSections& v) {
    size_t corner = VdebugRecordAt(v.records, v.strings, vdebug::kMember, "corner");
    PutU32(v.records, VdebugValueAt(v.records, corner, vdebug::kTypeOf), 0x00FFFFFF, true);
  });
  load({"definition holding another record", nullptr, "holds a record of kind 3"}, [](VdebugSections& v) {
    // The search for the closing record runs on a copy that starts at point, so it finds the first
    // end after that structure and not one of an earlier definition. The result counts from the
    // start of the copy; point + end turns it back into an offset in the section. The two bytes
    // there are the record's kind, which becomes 3.
    size_t point = VdebugRecordAt(v.records, v.strings, vdebug::kStructure, "point");
    size_t end =
        VdebugRecordAt(Bytes(v.records.begin() + long(point), v.records.end()), v.strings, vdebug::kDefinitionEnd, "");
    PutU16(v.records, point + end, 3, true);
  });
  load({"alias naming itself", nullptr, "a type refers to itself"}, [](VdebugSections& v) {
    // Type references are offsets into .vdebug, so the alias's own offset makes it refer to
    // itself.
    size_t alias = VdebugRecordAt(v.records, v.strings, vdebug::kTypeAlias, "distance_t");
    PutU32(v.records, VdebugValueAt(v.records, alias, vdebug::kTypeOf), uint32_t(alias), true);
  });
  load({"lines of an unknown address", nullptr, "which no source file holds"},
       [](VdebugSections& v) { PutU32(v.lines, 4, 0x12345678, true); });
  load({"too many open blocks", nullptr, "more than 256 blocks are open"}, [](VdebugSections& v) {
    // The new records go in just before the function's end, where that function's block is still
    // open and nothing closes them before the limit of 256 is passed.
    size_t end = VdebugRecordAt(v.records, v.strings, vdebug::kFunctionEnd, "");  // the end of the first function
    Bytes opens;
    // Each record is 6 bytes: a two-byte kind, the length 6 with its low byte first, and two zero
    // bytes in place of attributes. 260 of them exceed the limit whether or not the enclosing
    // function counts as an open block.
    for (int i = 0; i < 260; ++i) opens.insert(opens.end(), {vdebug::kBlockBegin, 0, 6, 0, 0, 0});
    v.records.insert(v.records.begin() + long(end), opens.begin(), opens.end());
  });
}

// The suites share the prefix ByteOrders but differ in fixture, so the full test names stay
// distinct, such as ByteOrders/Dwarf1Damage.EndsTheLoadWithAMessage/Little.
INSTANTIATE_TEST_SUITE_P(ByteOrders, Dwarf1Damage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });
INSTANTIATE_TEST_SUITE_P(ByteOrders, VdebugDamage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });
INSTANTIATE_TEST_SUITE_P(ByteOrders, CoffDamage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });
INSTANTIATE_TEST_SUITE_P(ByteOrders, EcoffDamage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });

}  // namespace
}  // namespace melotax::testing::formats
