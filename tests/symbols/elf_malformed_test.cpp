// Malformed programs end the load with the format error and a message, and
// never crash, hang or write outside their buffers.
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "tests/support/program_paths.h"
#include "tests/symbols/dwarf_fixture.h"

namespace melotax::testing {
namespace {

// The fill function writes the fault into otherwise ordinary parts, and the test looks for the
// says text anywhere in the load message. That ties a failure to its intended reason and not just
// to the error code.
struct MalformedCase {
  const char* name;
  std::function<void(DwarfParts&)> fill;
  const char* says;  // part of the message
};

// Takes abbreviation code 1 for the unit, so the cases number their own abbreviations from 2.
// Cases that put their fault in the line program pass false for children, since their unit holds
// no further entries.
void UnitHeader(DwarfParts& d, bool children = true) {
  d.Abbrev(1, dwc::kCompileUnit, children, {{dwc::kName, dwc::kString}});
  d.entries.Uleb(1).Str("bad.c");
}

// An entry using this abbreviation must give the byte size first and the encoding second, one byte
// each.
void IntType(DwarfParts& d, uint32_t code) {
  d.Abbrev(code, dwc::kBaseType, false, {{dwc::kByteSize, dwc::kData1}, {dwc::kEncoding, dwc::kData1}});
}

const MalformedCase kCases[] = {
    {"UndefinedAbbreviation",
     [](DwarfParts& d) {
       UnitHeader(d);
       // Code 9 has no abbreviation, so the reader cannot know which attributes follow.
       d.entries.Uleb(9);
     },
     "abbreviation number 9"},
    {"UnknownForm",
     [](DwarfParts& d) {
       UnitHeader(d);
       // The form is 0x30, which the message reports in decimal as 48.
       d.Abbrev(2, dwc::kVariable, false, {{dwc::kName, 0x30}});
       d.entries.Uleb(2).U8(0);
     },
     "form 48"},
    {"FormZero",
     [](DwarfParts& d) {
       UnitHeader(d);
       // Only a pair of zeros ends an attribute list. A real name with form 0 is therefore a fault
       // and not the end, and the type attribute after it shows that the list goes on.
       d.Abbrev(2, dwc::kVariable, false, {{dwc::kName, 0}, {dwc::kType, dwc::kRef4}});
       d.entries.Uleb(2);
     },
     "form 0"},
    {"ReservedAttribute",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kVariable, false, {{0x50, dwc::kData1}});
       d.entries.Uleb(2).U8(1);
     },
     "attribute number 80"},
    {"EntryCutByTheUnitEnd",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kVariable, false, {{dwc::kName, dwc::kString}});
       d.entries.Uleb(2).U8('x');  // no terminator before the unit ends
     },
     "terminator"},
    {"StringOffsetBeyondDebugStr",
     [](DwarfParts& d) {
       UnitHeader(d);
       // The string section holds just two bytes, "a" and its terminator, so offset 4000 lies far
       // beyond it.
       d.str.Str("a");
       d.Abbrev(2, dwc::kVariable, false, {{dwc::kName, dwc::kStrp}});
       d.entries.Uleb(2).U32(4000);
     },
     ".debug_str"},
    {"StrpWithoutDebugStr",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kVariable, false, {{dwc::kName, dwc::kStrp}});
       // Nothing was put in d.str, so even offset 0 has no string to point at.
       d.entries.Uleb(2).U32(0);
     },
     ".debug_str"},
    {"TypeReferenceOutsideTheUnit",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kTypedef, false, {{dwc::kType, dwc::kRef4}});
       d.entries.Uleb(2).U32(0x7FFFFFFF);
     },
     "outside its compilation unit"},
    {"UnknownBaseTypeEncoding",
     [](DwarfParts& d) {
       UnitHeader(d);
       IntType(d, 2);
       // The size of 4 is ordinary; the encoding 0x20, or 32 in decimal, is the fault.
       d.entries.Uleb(2).U8(4).U8(0x20);
     },
     "encoding 32"},
    {"UnsupportedLocationOperation",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kVariable, false, {{dwc::kName, dwc::kString}, {dwc::kLocation, dwc::kBlock1}});
       d.entries.Uleb(2).Str("v").U8(1).U8(0x06);
     },
     "0x06"},
    {"LocationBlockPastTheUnit",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kVariable, false, {{dwc::kName, dwc::kString}, {dwc::kLocation, dwc::kBlock1}});
       // The block claims 200 bytes but only one is written after its length.
       d.entries.Uleb(2).Str("v").U8(200).U8(0x91);
     },
     "runs past"},
    {"BitFieldOutsideItsStorage",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kStructure, true, {{dwc::kName, dwc::kString}, {dwc::kByteSize, dwc::kData1}});
       d.Abbrev(3, dwc::kMember, false,
                {{dwc::kName, dwc::kString},
                 {dwc::kByteSize, dwc::kData1},
                 {dwc::kBitSize, dwc::kData1},
                 {dwc::kBitOffset, dwc::kData1}});
       // The member has a storage unit of 1 byte, 8 bits, yet asks for 6 bits at bit offset 5, and
       // 5 + 6 = 11. The structure's own 4 bytes would have room, so the check must use the
       // member's size. The two zeros close the child lists of the structure and the unit.
       d.entries.Uleb(2).Str("s").U8(4).Uleb(3).Str("m").U8(1).U8(6).U8(5).U8(0).U8(0);
     },
     "storage unit"},
    {"CircularTypedefs",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kTypedef, false, {{dwc::kType, dwc::kRef4}});
       uint32_t first = d.NextOffset();
       // Each typedef entry takes 5 bytes, one for the code and four for the reference, so first +
       // 5 is the offset of the second entry. The second points back to the first, closing the
       // circle.
       d.entries.Uleb(2).U32(first + 5);
       d.entries.Uleb(2).U32(first);
     },
     "refers to itself"},
    {"ArrayOfItself",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kArray, true, {{dwc::kType, dwc::kRef4}});
       d.Abbrev(3, dwc::kSubrange, false, {{dwc::kUpperBound, dwc::kData1}});
       uint32_t self = d.NextOffset();
       // The element type is the array's own offset, so its size could never be worked out. The
       // final zero ends the array's list of subranges.
       d.entries.Uleb(2).U32(self).Uleb(3).U8(3).U8(0);
     },
     "refers to itself"},
    {"DeclarationsReferringToEachOther",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kVariable, false, {{0x47, dwc::kRef4}});
       uint32_t first = d.NextOffset();
       // Same 5-byte step as in the circular typedefs, but here variables refer to each other
       // through attribute 0x47, and the message expected is a different one.
       d.entries.Uleb(2).U32(first + 5);
       d.entries.Uleb(2).U32(first);
     },
     "circle"},
    {"TooManyNestedStructures",
     [](DwarfParts& d) {
       UnitHeader(d);
       d.Abbrev(2, dwc::kStructure, true, {{dwc::kByteSize, dwc::kData1}});
       // Every structure has children and none is closed, so each one lies inside the one before,
       // 40 deep.
       for (int i = 0; i < 40; ++i) d.entries.Uleb(2).U8(4);
     },
     "nested"},
    {"LineRangeZero",
     [](DwarfParts& d) {
       UnitHeader(d, false);
       // Special line opcodes divide by the line range, so a zero must be refused before the
       // program runs.
       d.line.Raw(LineProgram(d.little, 2, 0, 10, {"bad.c"}, {1}));
     },
     "line range of 0"},
    {"LineVersionFour",
     [](DwarfParts& d) {
       UnitHeader(d, false);
       d.line.Raw(LineProgram(d.little, 4, 14, 10, {"bad.c"}, {1}));
     },
     "version 4"},
    {"LineFileNotListed",
     [](DwarfParts& d) {
       UnitHeader(d, false);
       // Opcode 4 selects file 7 while the table lists one file; opcode 1 then emits a row that
       // would use it.
       d.line.Raw(LineProgram(d.little, 2, 14, 10, {"bad.c"}, {4, 7, 1}));
     },
     "file 7"},
    {"ExtendedLineOpcodePastTheProgram",
     [](DwarfParts& d) {
       UnitHeader(d, false);
       // A zero byte starts an extended opcode, and the next byte is its length. It claims 100
       // bytes where one is left.
       d.line.Raw(LineProgram(d.little, 2, 14, 10, {"bad.c"}, {0, 100, 2}));
     },
     "extended line opcode"},
    {"LineProgramLongerThanItsSection",
     [](DwarfParts& d) {
       UnitHeader(d, false);
       d.line.Raw(LineProgram(d.little, 2, 14, 10, {"bad.c"}, {1}));
       // Patching after the program is built changes the leading length field alone and leaves the
       // remaining bytes well formed.
       d.line.PatchU32(0, 5000);
     },
     "past the end of .debug_line"},
};

class MalformedDwarf : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedDwarf, EndsWithTheFormatErrorAndItsReason) {
  // Both byte orders run, since each fault must be found whichever way the fields are read.
  for (bool little : {true, false}) {
    LoadRun run;
    run.Load(MakeDwarfProgram(little, GetParam().fill), little);
    EXPECT_EQ(run.result.code, kLoadBadFormat) << LoadDetailText(run.result, false);
    EXPECT_NE(LoadDetailText(run.result, false).find(GetParam().says), std::string::npos)
        << LoadDetailText(run.result, false);
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Fixtures, MalformedDwarf, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MalformedCase>& p) { return p.param.name; });

TEST(MalformedDwarfUnit, HeaderFaultsAreRefused) {
  struct Case {
    uint32_t length;
    uint16_t version;
    uint32_t abbrevOffset;
    uint8_t addressSize;
    const char* says;
  } cases[] = {{0xFFFFFFFF, 2, 0, 4, "64-bit"},
               {4000, 2, 0, 4, "past the end"},
               {7, 5, 0, 4, "version 5"},
               {7, 2, 0, 8, "address size 8"},
               {7, 2, 900, 4, "abbreviation table"}};
  for (const Case& c : cases) {
    ByteWriter info(true);
    info.U32(c.length).U16(c.version).U32(c.abbrevOffset).U8(c.addressSize);
    ElfWriter elf(true);
    elf.Add({".text", 1, 6, 0x80001000, Bytes(8, 0)});
    elf.Add({".debug_info", 1, 0, 0, info.bytes});
    // A single zero byte is an empty abbreviation table, so offset 900 falls outside it.
    elf.Add({".debug_abbrev", 1, 0, 0, Bytes{0}});
    LoadRun run;
    run.Load(elf.Build(), true);
    EXPECT_EQ(run.result.code, kLoadBadFormat) << c.says;
    EXPECT_NE(LoadDetailText(run.result, false).find(c.says), std::string::npos) << LoadDetailText(run.result, false);
  }
}

// A file that cannot be opened gives an empty result instead of an error.
Bytes DemoBytes() {
  std::ifstream in(test::MipsProgram("demo", true), std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MalformedElf, TruncatedFilesAreRefused) {
  Bytes demo = DemoBytes();
  // Stops here if the program could not be read, and makes sure that keeping 4096 bytes really
  // cuts something off.
  ASSERT_GT(demo.size(), 4096u);
  // The lengths sit around the layout's borders: 4 keeps the magic only, 51 is one byte short of
  // the 52-byte ELF header, and 52 is the header alone. The last ones cut just the tail.
  for (size_t keep : {size_t(4), size_t(51), size_t(52), size_t(60), size_t(4096), demo.size() / 2, demo.size() - 41,
                      demo.size() - 1}) {
    LoadRun run;
    run.Load(Bytes(demo.begin(), demo.begin() + long(keep)), true);
    EXPECT_EQ(run.result.code, kLoadBadFormat) << keep;
    EXPECT_FALSE(LoadDetailText(run.result, false).empty());
  }
}

TEST(MalformedElf, SectionTableFaultsAreRefused) {
  // Writes the low byte first, matching the little-endian demo whatever the host's order.
  auto patch32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  Bytes demo = DemoBytes();
  // Offset 32 of the ELF header holds the file offset of the section table. The top byte is
  // widened before its shift so that it cannot run into the sign bit of an int.
  uint32_t shoff = demo[32] | demo[33] << 8 | demo[34] << 16 | uint32_t(demo[35]) << 24;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
  } cases[] = {
      {"section table beyond the file", [&](Bytes& b) { patch32(b, 32, 0xFFFFFF00); }},
      {"name table index out of range", [&](Bytes& b) { b[50] = 0xFF; }},
      {"section contents beyond the file", [&](Bytes& b) { patch32(b, shoff + 40 + 20, 0x7FFFFFFF); }},
      {"section name beyond its table", [&](Bytes& b) { patch32(b, shoff + 40, 0x7FFFFFF0); }},
      {"unit length beyond .debug_info",
       [&](Bytes& b) {
         // Starts at 1 because section 0 is the null section. Byte 48 is the low byte of the
         // section count.
         for (uint32_t i = 1; i < uint32_t(b[48]); ++i) {
           size_t h = shoff + 40 * i;
           if ((b[h + 4] | b[h + 5] << 8 | b[h + 6] << 16 | uint32_t(b[h + 7]) << 24) != 0x7000001E) continue;
           uint32_t offset = b[h + 16] | b[h + 17] << 8 | b[h + 18] << 16 | uint32_t(b[h + 19]) << 24;
           // Bytes 4 and 5 are read as a version of 2 after a 4-byte length. No section name is
           // checked, so every section of this type that begins this way gets the huge length.
           if (offset + 4 < b.size() && b[offset + 4] == 2 && b[offset + 5] == 0) patch32(b, offset, 0x00FFFFFF);
         }
       }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so faults do not add up.
    Bytes b = demo;
    c.change(b);
    LoadRun run;
    run.Load(b, true);
    EXPECT_EQ(run.result.code, kLoadBadFormat) << c.name;
    EXPECT_FALSE(LoadDetailText(run.result, false).empty()) << c.name;
  }
}

// Random damage to a real program: whatever the result, the loader ends cleanly.
TEST(MalformedElf, RandomlyDamagedProgramsEndCleanly) {
  Bytes demo = DemoBytes();
  // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  std::mt19937 random(20261217);
  for (int round = 0; round < 300; ++round) {
    Bytes b = demo;
    // Between 1 and 16 writes per round; two may hit the same byte or leave its value as it was.
    int damage = 1 + int(random() % 16);
    for (int i = 0; i < damage; ++i) b[random() % b.size()] = uint8_t(random());
    LoadRun run;
    run.Load(b, true);
    // Success is allowed too, as the damage may land where the loader never looks.
    EXPECT_TRUE(run.result.code == kLoadOk || run.result.code == kLoadBadFormat || run.result.code == kLoadAreaFull);
  }
}

}  // namespace
}  // namespace melotax::testing
