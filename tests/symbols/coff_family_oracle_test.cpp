// The COFF and ECOFF files of the fixture builder read back by the GNU tools,
// and real programs that objcopy turned into ECOFF loaded like their ELF
// originals: the same bytes in target memory, the same symbols.
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "tests/support/program_paths.h"
#include "tests/symbols/binutils_oracle.h"
#include "tests/symbols/dwarf_fixture.h"
#include "tests/symbols/formats/coff_writer.h"
#include "tests/symbols/formats/ecoff_writer.h"
#include "tests/symbols/formats/gallery_program.h"
#include "tests/symbols/formats/scratch_files.h"

namespace melotax::testing::formats {
namespace {

using namespace gallery;

// One symbol of `objdump -t` on an ECOFF file, with the type line that follows it.
struct EcoffSymbol {
  bool external;
  uint32_t value;
  unsigned st, sc;
  std::string name, info;
};

// A multimap, because one name can stand for several symbols, told apart by their external flag
// and st. The st and sc columns are read as hex.
std::multimap<std::string, EcoffSymbol> EcoffSymbols(const std::string& path) {
  std::istringstream in(RunTool("mips-linux-gnu-objdump -t " + path));
  std::regex entry(R"(^\[\s*\d+\] ([el]) ([0-9a-f]+) st ([0-9a-f]+) sc ([0-9a-f]+) indx [0-9a-f]+\s+(.*)$)");
  std::multimap<std::string, EcoffSymbol> out;
  // Points at the symbol that a following indented line belongs to. Inserting into a multimap does
  // not move its elements, so the pointer stays valid.
  EcoffSymbol* last = nullptr;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) {
      EcoffSymbol s{m[1] == "e",
                    uint32_t(std::stoul(m[2], nullptr, 16)),
                    unsigned(std::stoul(m[3], nullptr, 16)),
                    unsigned(std::stoul(m[4], nullptr, 16)),
                    m[5],
                    ""};
      last = &out.emplace(s.name, s)->second;
    } else if (last && line.rfind("      ", 0) == 0) {
      // Lines indented by six blanks continue the symbol above. Their text is appended without the
      // indent, ready to compare with the expected type.
      last->info += line.substr(6);
    }
  }
  return out;
}

// The parameter is the byte order: true for little-endian.
class EcoffBuilderOracle : public ::testing::TestWithParam<bool> {};

TEST_P(EcoffBuilderOracle, ObjdumpReadsTheSymbolsAndTypesOfTheModel) {
  bool little = GetParam();
  std::string path =
      WriteScratchFile(little ? "gallery-el.ecoff" : "gallery-eb.ecoff", WriteEcoff(GalleryProgram(little)));
  auto symbols = EcoffSymbols(path);
  // Picks the symbol by name, external flag and st together, as the name alone may fit several. A
  // missing one is reported and replaced by a blank symbol, so the comparisons after it still run.
  auto one = [&](const std::string& name, bool external, unsigned st) {
    for (auto [it, end] = symbols.equal_range(name); it != end; ++it)
      if (it->second.external == external && it->second.st == st) return it->second;
    ADD_FAILURE() << "objdump lists no " << (external ? "external " : "local ") << name << " of type " << st;
    return EcoffSymbol{};
  };
  struct Expected {
    const char* name;
    bool external;
    unsigned st, sc;
    uint32_t value;
    const char* info;  // how objdump prints its type or extent
  };
  // The bit fields share the 32-bit word at byte 24, bit 192. Little-endian counts from the low
  // end: flags at 192, mode three bits on at 195. Big-endian counts from the top: flags at 192 +
  // 32 - 3 = 221, mode five bits below at 216.
  uint32_t flagsBit = little ? 24 * 8 : 24 * 8 + 32 - 3, modeBit = little ? 24 * 8 + 3 : 24 * 8 + 32 - 3 - 5;
  // Struct members carry bit offsets: corner at byte 4 has 32, grid at byte 36 has 288. Negative
  // values, such as -24 for corners, are compared as unsigned 32-bit numbers. The block $Lb1 is
  // given relative to the start of its function. The End+1 and index numbers are positions in the
  // symbol table, so adding or moving a symbol in the model changes them.
  const Expected expected[] = {
      {"origin", true, 1, 2, kOrigin, "Type: struct shape { ifd = 0, index = 26 }"},
      {"counter", true, 1, 2, kCounter, "Type: int"},
      {"scale_factor", true, 1, 2, kScaleFactor, "Type: double"},
      {"_start", true, 1, 1, kStart, ""},
      {"area", false, 6, 1, kArea, "End+1 symbol: 55        Type:  int"},
      {"twice", false, 14, 1, kTwice, "End+1 symbol: 72        Type:  int"},
      {"shape", false, 7, 11, kShapeSize, "End+1 symbol: 38"},
      {"value", false, 27, 11, 4, "union; End+1 symbol: 19"},
      {"color", false, 28, 11, 4, "enum; End+1 symbol: 24"},
      {"blue", false, 9, 11, uint32_t(-2), ""},
      {"flags", false, 9, 8, flagsBit, "Type: unsigned int : 3"},
      {"mode", false, 9, 8, modeBit, "Type: unsigned int : 5"},
      {"corner", false, 9, 11, 4 * 8, "Type: array [2 {64 bits}] of struct point { ifd = 0, index = 11 }"},
      {"grid", false, 9, 11, 36 * 8, "Type: array [2 {96 bits}] of array [3 {32 bits}] of int"},
      {"next", false, 9, 11, 28 * 8, "Type: ptr to struct shape { ifd = 0, index = 26 }"},
      {"length_t", false, 10, 11, 0, "Type: int"},
      {"distance_t", false, 10, 11, 0, "Type: typedef"},
      {"corners", false, 4, 5, uint32_t(-24), "Type: ptr to ptr to int"},
      {"tmp", false, 4, 5, uint32_t(-16), "Type: int"},
      {"hi", false, 3, 5, 8, "Type: typedef"},
      {"x", false, 3, 4, 4, "Type: int"},
      {"hidden", false, 2, 2, kHidden, "Type: short"},
      {"calls", false, 2, 2, kCalls, "Type: int"},
      {"$Lb1", false, 7, 1, kAreaBlock - kArea, "End+1 symbol: 54"},
  };
  for (const Expected& e : expected) {
    EcoffSymbol s = one(e.name, e.external, e.st);
    EXPECT_EQ(s.sc, e.sc) << e.name;
    EXPECT_EQ(s.value, e.value) << e.name;
    EXPECT_EQ(s.info, e.info) << e.name;
  }
  // A file's End+1 is the index just past its own symbols, so gallery.c ends at 60 and util.c at
  // 73.
  EXPECT_EQ(one("gallery.c", false, 11).info, "End+1 symbol: 60");
  EXPECT_EQ(one("util.c", false, 11).info, "End+1 symbol: 73");
}

// One command gets the addresses of the whole model. With -f the tool answers each address with
// two lines, the function and then file:line, in the order given, so the expected text is built in
// the same loop as the arguments.
TEST_P(EcoffBuilderOracle, Addr2lineFindsEveryLineOfTheModel) {
  bool little = GetParam();
  Program p = GalleryProgram(little);
  std::string path = WriteScratchFile(little ? "lines-el.ecoff" : "lines-eb.ecoff", WriteEcoff(p));
  std::string addresses, expected;
  for (const SourceFile& f : p.files)
    for (const Function& fn : f.functions)
      for (const auto& [line, address] : fn.lines) {
        char text[32];
        std::snprintf(text, sizeof text, " 0x%08X", unsigned(address));
        addresses += text;
        expected += fn.name + "\n" + f.name + ":" + std::to_string(line) + "\n";
      }
  EXPECT_EQ(RunTool("mips-linux-gnu-addr2line -f -e " + path + addresses), expected);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, EcoffBuilderOracle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });

// The same symbol table in a COFF file of the byte order and magic the host's
// tools read.
TEST(CoffBuilderOracle, ObjdumpReadsTheSymbolsAuxiliaryEntriesAndLines) {
  Program p = GalleryProgram(true);
  std::string path = WriteScratchFile("gallery.coff", WriteCoff(p, {0x014C, false}));
  std::istringstream in(RunTool("i686-w64-mingw32-objdump -t " + path));
  std::regex entry(
      R"(^\[\s*(\d+)\]\(sec\s+(-?\d+)\)\(fl 0x[0-9a-f]+\)\(ty\s+([0-9a-f]+)\)\(scl\s+(\d+)\) \(nx (\d+)\) 0x([0-9a-f]+) (.*)$)");
  std::regex lineEntry(R"(^\s+(\d+) : ([0-9a-f]+)$)");
  // aux is the text of the symbol's AUX line, empty when it has none. lines holds the line number
  // and address pairs printed below a function.
  struct Entry {
    unsigned index, type, storageClass;
    uint32_t value;
    std::string aux;
    std::vector<std::pair<unsigned, uint32_t>> lines;
  };
  // A list for each name, since ".eos" closes each struct, union and enum and so appears several
  // times.
  std::map<std::string, std::vector<Entry>> entries;
  Entry* last = nullptr;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) {
      // Adding to a list can move its elements, but last is set anew in the same statement, so it
      // does not keep pointing at an old place.
      last = &entries[m[7]].emplace_back(Entry{unsigned(std::stoul(m[1])),
                                               unsigned(std::stoul(m[3], nullptr, 16)),
                                               unsigned(std::stoul(m[4])),
                                               uint32_t(std::stoul(m[6], nullptr, 16)),
                                               "",
                                               {}});
    } else if (last && line.rfind("AUX ", 0) == 0) {
      last->aux = line.substr(4);
    } else if (last && std::regex_match(line, m, lineEntry)) {
      last->lines.emplace_back(unsigned(std::stoul(m[1])), uint32_t(std::stoul(m[2], nullptr, 16)));
    }
  }
  // For names that must occur exactly once. A missing name is reported and gives a blank entry, so
  // the checks that follow do not read from an empty list.
  auto one = [&](const std::string& name) {
    EXPECT_EQ(entries[name].size(), 1u) << name;
    return entries[name].empty() ? Entry{} : entries[name].front();
  };
  Entry shape = one("shape"), point = one("point");
  EXPECT_EQ(shape.storageClass, 10u);
  EXPECT_EQ(entries[".eos"].size(), 4u);
  const Entry& shapeEnd = entries[".eos"].back();
  // endndx is the index just past the struct's end. The .eos symbol and its auxiliary entry take
  // one index each, so with .eos at 40 the value is 42. In return, tagndx of .eos leads back to
  // the struct.
  EXPECT_EQ(shape.aux, "lnno 0 size 0x44 tagndx 0 endndx " + std::to_string(shapeEnd.index + 2));
  EXPECT_EQ(shapeEnd.aux, "lnno 0 size 0x44 tagndx " + std::to_string(shape.index));
  struct Member {
    const char* name;
    unsigned type, storageClass;
    uint32_t value;
    std::string aux;
  };
  // Unlike in ECOFF, plain members hold byte offsets here (corner 4, next 28, grid 36), while bit
  // fields hold bit offsets, 192 and 195. The size in the auxiliary entry varies in the same way:
  // bytes for the arrays, 0x10 for corner and 0x18 for grid, but bits for the fields, 3 and 5. For
  // next it is the size of the struct pointed to.
  const Member members[] = {
      {"corner", 0x38, 8, 4, "lnno 0 size 0x10 tagndx " + std::to_string(point.index)},
      {"flags", 0x0E, 18, 24 * 8, "lnno 0 size 0x3 tagndx 0"},
      {"mode", 0x0E, 18, 24 * 8 + 3, "lnno 0 size 0x5 tagndx 0"},
      {"next", 0x18, 8, 28, "lnno 0 size 0x44 tagndx " + std::to_string(shape.index)},
      {"grid", 0xF4, 8, 36, "lnno 0 size 0x18 tagndx 0"},
      {"on_change", 0x94, 8, 60, ""},
      {"blue", 0x0B, 16, uint32_t(-2), ""},
  };
  for (const Member& m : members) {
    Entry e = one(m.name);
    EXPECT_EQ(e.type, m.type) << m.name;
    EXPECT_EQ(e.storageClass, m.storageClass) << m.name;
    EXPECT_EQ(e.value, m.value) << m.name;
    EXPECT_EQ(e.aux, m.aux) << m.name;
  }
  EXPECT_EQ(one("twice").storageClass, 3u);
  EXPECT_EQ(one("hidden").storageClass, 3u);
  // File symbols form a chain: the value of one is the index of the next file's symbol.
  EXPECT_EQ(one("util.c").index, one("gallery.c").value);
  // Each function's line numbers count from its first line.
  for (const SourceFile& f : p.files)
    for (const Function& fn : f.functions) {
      Entry e = one(fn.name);
      EXPECT_EQ(e.type, 0x24u) << fn.name;  // a function returning int
      std::vector<std::pair<unsigned, uint32_t>> expected;
      for (const auto& [line, address] : fn.lines) expected.emplace_back(line - fn.line + 1, address);
      EXPECT_EQ(e.lines, expected) << fn.name;
    }
}

struct Converted {
  const char* program;
  bool little;
  uint8_t toolchain;  // -XG names the format; without it the loader tells it by its symbolic header
};

class ObjcopyEcoff : public ::testing::TestWithParam<Converted> {};

TEST_P(ObjcopyEcoff, LoadsTheBytesAndSymbolsOfItsElfOriginal) {
  const Converted& c = GetParam();
  std::string elfPath = test::MipsProgram(c.program, c.little);
  // The empty file just reserves a scratch path; objcopy then writes its result over it.
  std::string ecoff = WriteScratchFile(std::string(c.program) + (c.little ? "-el" : "-eb") + ".ecoff", {});
  // Debug information is stripped, so the comparison is about the program's bytes and its symbol
  // table. The output format has to name the same byte order as the ELF file.
  RunTool(std::string("mips-linux-gnu-objcopy --strip-debug -O ") +
          (c.little ? "ecoff-littlemips " : "ecoff-bigmips ") + elfPath + " " + ecoff);
  LoadRun elf, converted;
  elf.Load(ReadFileBytes(elfPath), c.little);
  ASSERT_TRUE(elf.result.Ok()) << LoadDetailText(elf.result, false);
  converted.Load(ReadFileBytes(ecoff), c.little, true, c.toolchain);
  ASSERT_TRUE(converted.result.Ok()) << LoadDetailText(converted.result, false);

  // Comparing the whole memory maps catches bytes loaded in excess as well as wrong or absent
  // ones.
  EXPECT_EQ(converted.target.memory, elf.target.memory);
  EXPECT_EQ(converted.target.pc, elf.target.pc);
  // Every global of the ELF file, under its COFF name.
  GlobalSymbolTable& globals = elf.db.globals;
  for (uint32_t i = 1; i <= globals.Count(); ++i) {
    std::string name = UnpackName(elf.db.pool, globals.Record(i).name);
    uint32_t record = converted.db.globals.Find("_" + name, NameMatchMode::AsStored);
    ASSERT_NE(record, 0u) << name;
    EXPECT_EQ(converted.db.globals.Record(record).address, globals.Record(i).address) << name;
  }
  // The loop above shows that no ELF global is lost; the equal count shows that the loader adds
  // nothing beyond the externals objdump lists. The lower bound of 20 keeps an empty listing from
  // passing.
  size_t externals = 0;
  for (const auto& [name, symbol] : EcoffSymbols(ecoff)) externals += symbol.external;
  EXPECT_GT(externals, 20u);
  EXPECT_EQ(converted.db.globals.Count(), externals);
}

// Test names must be unique, and demo runs twice in each byte order, so the toolchain is part of
// the name: demoBigPlain and demoBigGnu.
INSTANTIATE_TEST_SUITE_P(
    Programs, ObjcopyEcoff,
    ::testing::Values(Converted{"demo", false, kToolchainNone}, Converted{"demo", true, kToolchainNone},
                      Converted{"demo", false, kToolchainGnu}, Converted{"demo", true, kToolchainGnu},
                      Converted{"shapes", false, kToolchainNone}, Converted{"shapes", true, kToolchainGnu}),
    [](const auto& info) {
      return std::string(info.param.program) + (info.param.little ? "Little" : "Big") +
             (info.param.toolchain == kToolchainGnu ? "Gnu" : "Plain");
    });

}  // namespace
}  // namespace melotax::testing::formats
