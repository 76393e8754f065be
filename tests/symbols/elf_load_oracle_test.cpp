// Real compiler output loaded and compared, entry by entry, with what
// readelf and objdump say about the same file.
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "symbols/readers/load_object.h"
#include "tests/support/program_paths.h"
#include "tests/symbols/binutils_oracle.h"
#include "tests/symbols/fake_load_target.h"

namespace melotax::testing {
namespace {

// One test program and the byte order it is wanted in. The same flag picks the file and, in SetUp,
// the target's byte order, so the two cannot disagree.
struct ProgramCase {
  const char* program;
  bool little;
  std::string path() const { return test::MipsProgram(program, little); }
};

// Splits at the last slash of either kind and returns a path without one unchanged: "src/demo.c"
// gives "demo.c".
std::string Tail(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cast to uint8_t keeps a character above 127 from reaching toupper as a negative value, for
// which its behaviour is undefined.
std::string Upper(std::string s) {
  for (char& c : s) c = char(toupper(uint8_t(c)));
  return s;
}

// Loads one program and parses readelf's dump of the same file, so that tests can walk the entries
// in info and look for their counterparts in db. Scope handles here are a record's index plus one,
// which leaves 0 for "not found".
class ProgramLoadTest : public ::testing::TestWithParam<ProgramCase> {
 protected:
  static constexpr const char* kReadelf = "mips-linux-gnu-readelf";

  void SetUp() override {
    const ProgramCase& p = GetParam();
    // The byte order has to be set before the load, because the loader refuses a file whose order
    // differs from the target's.
    db.settings.targetLittleEndian = p.little;
    LoadContext ctx(db, target);
    result = LoadObjectFile(ctx, p.path(), true);
    // A fatal failure here also keeps the test body from running, so the tests can use db and info
    // without checking the load again.
    ASSERT_TRUE(result.Ok()) << LoadDetailText(result, false);
    db.SortSymbolIndex();
    info = std::make_unique<OracleInfo>(RunTool(std::string(kReadelf) + " --debug-dump=info " + p.path()));
    ASSERT_FALSE(info->Dies().empty());
  }

  // The block record of a function or lexical block starting at low.
  uint32_t BlockAt(uint32_t low, const std::string& name) const {
    // The scan takes the first block at this address. A name tells a function's block from others
    // that start with it; an empty name accepts whatever block starts there, as lexical blocks are
    // looked up by address alone.
    for (uint32_t i = 0; i < db.scopes.Count(); ++i) {
      const ScopeRecord& r = db.scopes.Record(i);
      if (r.kind == kBlockScope && r.value == low && (name.empty() || db.scopes.RecordName(i) == name)) return i + 1;
    }
    return 0;
  }

  // The variables that belong directly to a scope record (unit or block).
  std::vector<uint32_t> VariablesOf(uint32_t scope) const {
    std::vector<uint32_t> out;
    // A handle is one more than its record's index, so starting at the handle itself lands on the
    // record after the scope: handle 5 names record 4, and reading starts at record 5. The run
    // ends at the first record that is not a variable, which leaves out the variables of nested
    // blocks.
    for (uint32_t i = scope; i < db.scopes.Count(); ++i) {
      uint16_t kind = db.scopes.Record(i).kind;
      // This needs the variable kinds to be consecutive numbers from kStaticVariable to
      // kFixedVariable.
      if (kind < kStaticVariable || kind > kFixedVariable) break;
      out.push_back(i);
    }
    return out;
  }

  // The scope record that holds the variables declared directly in a DIE's parent.
  uint32_t ScopeOf(const OracleDie& die) const {
    // Units are found by name, other parents by their start address. A parent without low_pc gives
    // 0, which the callers assert against.
    const OracleDie* parent = die.parent;
    if (parent->tag == "compile_unit") {
      std::string unit = parent->Name();
      for (uint32_t i = 0; i < db.scopes.Count(); ++i)
        if (db.scopes.Record(i).kind == kUnitScope && db.scopes.RecordName(i) == unit) return i + 1;
      return 0;
    }
    auto low = parent->Number("low_pc");
    return low ? BlockAt(*low, parent->tag == "subprogram" ? parent->Name() : "") : 0;
  }

  // The test is for a prefix, so "reg16" is a register, while names such as "fbreg" or "breg29"
  // only contain "reg" and fall through to the frame kind.
  uint16_t ExpectedKind(const std::string& op) const {
    if (op == "addr") return kStaticVariable;
    if (op.rfind("reg", 0) == 0) return kRegisterVariable;
    return kFrameVariable;
  }

  // "reg16" carries its register number in the name and gives 16. Other operations give their
  // operand, where a negative frame offset wraps: -16 becomes 0xFFFFFFF0, the form in which the
  // record's value is compared.
  uint32_t ExpectedValue(const std::string& op, int64_t operand) const {
    if (op.rfind("reg", 0) == 0 && op.size() > 3) return uint32_t(std::stoul(op.substr(3)));
    return uint32_t(operand);
  }

  SymbolDb db;
  FakeLoadTarget target;
  LoadResult result;
  std::unique_ptr<OracleInfo> info;
};

// Takes the section table from readelf and the contents from the file itself, then compares them
// byte by byte with what the loader wrote to the fake target.
TEST_P(ProgramLoadTest, AllocatedSectionsAreWrittenAndThePcIsAtTheStart) {
  const std::string path = GetParam().path();
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream sections(RunTool(std::string(kReadelf) + " -S -W " + path));
  // The groups are name, type, address, file offset, size and flags. Flags may be empty, and lines
  // that do not fit, such as the headings, are skipped by the loop.
  static const std::regex row(R"(\]\s+(\S+)\s+(\S+)\s+([0-9a-f]{8}) ([0-9a-f]{6}) ([0-9a-f]{6}) \S+\s+(\S*)\s)");
  std::string line;
  std::smatch m;
  size_t written = 0, checkedNobits = 0;
  while (std::getline(sections, line)) {
    if (!std::regex_search(line, m, row)) continue;
    std::string type = m[2], flags = m[6];
    uint32_t address = std::stoul(m[3], nullptr, 16), offset = std::stoul(m[4], nullptr, 16),
             size = std::stoul(m[5], nullptr, 16);
    if (flags.find('A') == std::string::npos) continue;
    // Allocated sections of types other than PROGBITS are not added to written, so the size
    // comparison after the loop also demands that the loader left them alone.
    if (type == "PROGBITS") {
      for (uint32_t i = 0; i < size; ++i) {
        auto it = target.memory.find(address + i);
        ASSERT_NE(it, target.memory.end()) << m[1] << " +" << i;
        ASSERT_EQ(it->second, bytes[offset + i]) << m[1] << " +" << i;
      }
      written += size;
    } else if (type == "NOBITS") {
      for (uint32_t i = 0; i < size; ++i) EXPECT_EQ(target.memory.count(address + i), 0u);
      ++checkedNobits;
    }
  }
  EXPECT_GT(written, 0u);
  EXPECT_EQ(target.memory.size(), written);  // nothing else was written
  for (uint32_t piece : target.pieceSizes) EXPECT_LE(piece, 512u);

  uint32_t start = 0;
  ASSERT_TRUE(db.globals.LookupAddress("_start", start));
  EXPECT_TRUE(target.pcSet);
  EXPECT_EQ(target.pc, start);
}

// Looks up each non-local symbol by its exact name and then compares the totals, so that a local
// symbol taken in by mistake shows up as a surplus.
TEST_P(ProgramLoadTest, GlobalSymbolsAreObjdumpsGlobalAndWeakSymbols) {
  auto symbols = ParseObjdumpSymbols(RunTool(std::string("mips-linux-gnu-objdump -t ") + GetParam().path()));
  size_t globals = 0;
  for (const OracleSymbol& s : symbols) {
    uint32_t record = db.globals.Find(s.name, NameMatchMode::AsStored);
    if (s.binding == 'l') {
      // A local symbol becomes a global only when another file has a global of that name.
      continue;
    }
    ++globals;
    ASSERT_NE(record, 0u) << s.name;
    EXPECT_EQ(db.globals.Record(record).address, s.address) << s.name;
  }
  EXPECT_GT(globals, 5u);
  EXPECT_EQ(db.globals.Count(), globals);
}

TEST_P(ProgramLoadTest, EveryFunctionHasItsBlockAndItsType) {
  size_t functions = 0;
  for (const auto& die : info->Dies()) {
    // A subprogram entry without low_pc is a declaration or has no code of its own, so no block is
    // to be expected.
    if (die->tag != "subprogram" || !die->Has("low_pc")) continue;
    ++functions;
    std::string name = die->Name();
    // high_pc is used as an address, the first one past the function, so the length is the
    // difference: 0x80001010 to 0x80001020 is 0x10 bytes.
    uint32_t low = *die->Number("low_pc"), high = *die->Number("high_pc");
    uint32_t block = BlockAt(low, name);
    ASSERT_NE(block, 0u) << name;
    EXPECT_EQ(db.scopes.Record(block - 1).rangeLength, high - low) << name;

    // A function found among the globals is checked there. Otherwise it is a static one and stands
    // among the unit's own variables, where name and start address must both agree.
    uint32_t global = db.globals.Find(name, NameMatchMode::AsStored);
    TypeIndex type = kNoType;
    if (global) {
      EXPECT_EQ(db.globals.Record(global).address, low) << name;
      type = db.globals.Record(global).type;
    } else {
      uint32_t unit = ScopeOf(*die);
      ASSERT_NE(unit, 0u) << name;
      for (uint32_t v : VariablesOf(unit))
        if (db.scopes.RecordName(v) == name && db.scopes.Record(v).value == low) type = db.scopes.Record(v).type;
    }
    ASSERT_EQ(db.types.KindOf(type), desc::kFunction) << name;
    // A void function has no type attribute and skips this comparison. The cursor starts at
    // position 2 of the descriptor, where the reference to the returned type is read.
    if (auto result = die->Ref("type")) {
      std::string_view d = db.types.Descriptor(type);
      DescriptorCursor c(d, 2);
      TypeIndex returned = kNoType;
      ASSERT_TRUE(c.TypeRef(returned));
      EXPECT_EQ(db.types.SizeOf(returned), info->TypeSize(*result)) << name;
    }
  }
  // Guards against passing with hardly a function checked, should the dump be empty or misread.
  EXPECT_GT(functions, 3u);
}

// Externally visible entries are checked in the global table, the others in the scope that
// encloses them. The second part then counts the variables of those scopes to catch additions.
TEST_P(ProgramLoadTest, EveryVariableAndParameterLiesWhereTheDebugInformationSays) {
  std::map<uint32_t, size_t> expectedPerScope;
  size_t checked = 0;
  for (const auto& die : info->Dies()) {
    if ((die->tag != "variable" && die->tag != "formal_parameter") || !die->Has("location")) continue;
    auto location = die->Location("location");
    ASSERT_TRUE(location) << die->Name();
    auto [op, operand] = *location;
    // A definition that completes a declaration takes its name, type and linkage.
    const OracleDie* decl = die->Has("declaration_ref") ? info->At(*die->Ref("declaration_ref")) : die.get();
    // An attribute comes from the defining entry if it has one and else from the declaration.
    // Without a declaration decl is the entry itself, so the fallback needs no special case.
    std::string name = die->Name().empty() ? decl->Name() : die->Name();
    std::optional<uint32_t> size;
    if (auto type = die->Has("type") ? die->Ref("type") : decl->Ref("type")) size = info->TypeSize(*type);
    ++checked;
    if (die->Has("external") || decl->Has("external")) {
      uint32_t global = db.globals.Find(name, NameMatchMode::AsStored);
      ASSERT_NE(global, 0u) << name;
      EXPECT_EQ(db.globals.Record(global).address, uint32_t(operand)) << name;
      if (size) {
        EXPECT_EQ(db.types.SizeOf(db.globals.Record(global).type), *size) << name;
      }
      continue;
    }
    uint32_t scope = ScopeOf(*die);
    ASSERT_NE(scope, 0u) << name;
    ++expectedPerScope[scope];
    bool found = false;
    // Does not stop at the first hit: each record of this name in the scope must have the expected
    // kind, value and size.
    for (uint32_t v : VariablesOf(scope)) {
      const ScopeRecord& r = db.scopes.Record(v);
      if (db.scopes.RecordName(v) != name) continue;
      found = true;
      EXPECT_EQ(r.kind, ExpectedKind(op)) << name;
      EXPECT_EQ(r.value, ExpectedValue(op, operand)) << name;
      if (size) {
        EXPECT_EQ(db.types.SizeOf(r.type), *size) << name;
      }
    }
    EXPECT_TRUE(found) << name << " in scope " << scope;
  }
  EXPECT_GT(checked, 10u);
  // Nothing more than the debug information holds (static functions also sit in the unit).
  for (const auto& [scope, count] : expectedPerScope) {
    size_t variables = 0;
    for (uint32_t v : VariablesOf(scope))
      if (db.types.KindOf(db.scopes.Record(v).type) != desc::kFunction) ++variables;
    EXPECT_EQ(variables, count) << "scope " << scope;
  }
}

TEST_P(ProgramLoadTest, StructureMembersHaveTheirOffsetsAndBitPositions) {
  size_t structures = 0;
  for (const auto& die : info->Dies()) {
    // Entries without byte_size are incomplete, and unnamed ones cannot be looked up by tag.
    if ((die->tag != "structure_type" && die->tag != "union_type") || !die->Has("byte_size") || die->Name().empty())
      continue;
    ++structures;
    StructLayout layout = db.types.Layout(db.types.FindStructTag(die->Name()));
    ASSERT_TRUE(layout.valid) << die->Name();
    EXPECT_EQ(layout.size, *die->Number("byte_size"));
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(layout.members.size(), die->children.size()) << die->Name();
    for (size_t i = 0; i < layout.members.size(); ++i) {
      const OracleDie& m = *die->children[i];
      const MemberInfo& got = layout.members[i];
      EXPECT_EQ(got.name, m.Name());
      // Starts at 0 because a union's members may carry no location at all. Otherwise the offset
      // comes as the operand of a location expression or as a plain constant.
      uint32_t offset = 0;
      if (auto loc = m.Location("data_member_location"))
        offset = uint32_t(loc->second);
      else if (auto n = m.Number("data_member_location"))
        offset = *n;
      EXPECT_EQ(got.offset, offset) << die->Name() << "." << got.name;
      // Fields of 32 bits or more that fill whole bytes are expected as ordinary members, so they
      // go to the size comparison instead.
      if (auto bits = m.Number("bit_size"); bits && !(*bits % 8 == 0 && *bits >= 32)) {
        uint32_t unit = m.Number("byte_size").value_or(4) * 8;
        // bit_offset counts from the top of the storage unit, the stored position from its lowest
        // bit. A 3-bit field at bit_offset 28 of a 4-byte unit lies at 32 - 28 - 3 = 1, and
        // bitField packs the length above the low byte and the position into it: 0x301.
        uint32_t position = unit - *m.Number("bit_offset") - *bits;
        EXPECT_EQ(got.place, MemberInfo::Place::BitField) << got.name;
        EXPECT_EQ(got.bitField >> 8, *bits) << got.name;
        EXPECT_EQ(got.bitField & 0xFF, position) << got.name;
      } else if (auto type = m.Ref("type")) {
        EXPECT_EQ(db.types.SizeOf(got.type), info->TypeSize(*type)) << die->Name() << "." << got.name;
      }
    }
  }
  EXPECT_GT(structures, 1u);
}

TEST_P(ProgramLoadTest, EnumeratorsKeepTheirValues) {
  for (const auto& die : info->Dies()) {
    if (die->tag != "enumeration_type" || die->children.empty()) continue;
    // The enumeration's type is the one its first variable or member refers to; find it by its tag.
    TypeIndex type = kNoType;
    // Derived types are searched by the descriptor's first byte and the tag. If several match, the
    // last one is used.
    for (uint32_t t = kFirstDerivedType; t < kFirstDerivedType + db.types.DerivedCount(); ++t) {
      std::string_view d = db.types.Descriptor(t);
      if (d.empty() || uint8_t(d[0]) != desc::kEnum) continue;
      DescriptorCursor c(d, 1);
      TypeIndex underlying;
      std::string tag;
      // The underlying type is read only to move the cursor past it, since the tag follows.
      c.TypeRef(underlying);
      if (c.Name(tag) && tag == die->Name()) type = t;
    }
    ASSERT_NE(type, kNoType) << die->Name();
    for (const OracleDie* e : die->children) {
      std::string name;
      // The lookup goes from value to name, and the cast gives negative enumerators back their
      // sign.
      ASSERT_TRUE(db.types.EnumName(type, int32_t(*e->Number("const_value")), name)) << e->Name();
      EXPECT_EQ(name, e->Name());
    }
  }
}

// First each address must give its line and file, then each line an address. Rows overridden at
// their address are left out of both directions, since the table can give only one line for an
// address.
TEST_P(ProgramLoadTest, EveryLineRowMapsBothWays) {
  auto rows = ParseDecodedLines(RunTool(std::string(kReadelf) + " --debug-dump=decodedline " + GetParam().path()));
  ASSERT_GT(rows.size(), 20u);
  std::map<uint32_t, OracleLine> byAddress;  // the last row of an address wins
  for (const OracleLine& row : rows) byAddress[row.address] = row;
  for (const auto& [address, row] : byAddress) {
    auto got = db.modules.AddressToLineText(address);
    ASSERT_TRUE(got) << std::hex << address;
    EXPECT_EQ(got->line, row.line) << std::hex << address;
    // The module table gives names in upper case and without directories, so readelf's name is
    // brought to that form.
    EXPECT_EQ(got->fileName, Upper(Tail(row.file))) << std::hex << address;
  }
  std::set<std::pair<std::string, uint32_t>> lines;
  for (const auto& [address, row] : byAddress) lines.insert({row.file, row.line});
  for (const auto& [file, line] : lines) {
    LineAddress got = db.modules.LineToAddress(Upper(Tail(file)), line);
    ASSERT_EQ(got.status, LineAddress::Found) << file << ":" << line;
    EXPECT_EQ(got.line, line) << file;
    // The address returned need not be the first of its line: it passes if the row that won there
    // has the same line. The count check comes first because operator[] would insert an empty row
    // for an unknown address.
    ASSERT_TRUE(byAddress.count(got.address)) << file << ":" << line;
    EXPECT_EQ(byAddress[got.address].line, line) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramLoadTest,
                         ::testing::Values(ProgramCase{"demo", false}, ProgramCase{"demo", true},
                                           ProgramCase{"shapes", false}, ProgramCase{"shapes", true}),
                         [](const ::testing::TestParamInfo<ProgramCase>& p) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ from each other, so a name such as "demo.elf" would become
                           // "demo_elf".
                           std::string name = Tail(p.param.path());
                           for (char& c : name)
                             if (!isalnum(uint8_t(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace melotax::testing
