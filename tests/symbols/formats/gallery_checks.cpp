/*
 * Compares a loaded symbol database with what the gallery program contains: global addresses, type
 * layouts, line tables and visible locals. The checks only use the database's own lookups, so the
 * same expectations serve whichever reader filled it. The literal offsets, names and line numbers
 * repeat those in GalleryProgram and must change together with it. ASSERT ends the current check
 * where later lines depend on the result, while EXPECT reports and goes on.
 */
#include "tests/symbols/formats/gallery_checks.h"

#include <gtest/gtest.h>

#include "tests/symbols/formats/gallery_program.h"

namespace melotax::testing::formats {

namespace {

using namespace gallery;

// Record 0 means not found. The failure is reported here and kNoType returned, so the calling
// check can continue.
TypeIndex GlobalType(SymbolDb& db, const char* name) {
  uint32_t record = db.globals.Find(name, NameMatchMode::Default);
  EXPECT_NE(record, 0u) << name;
  return record ? db.globals.Record(record).type : kNoType;
}

// Despite its name it reports an active frame for whatever pc is asked, so locals can be looked up
// without a running program.
struct NoFrames : FrameSource {
  std::optional<ActiveFrame> FindActiveFrame(uint32_t pc) override { return ActiveFrame{pc, 0x8007F000, false, 0}; }
};

}  // namespace

void CheckGalleryGlobals(SymbolDb& db) {
  struct Expected {
    const char* name;
    uint32_t address;
  };
  for (Expected e : {Expected{"area", kArea},
                     {"main", kMain},
                     {"clamp", kClamp},
                     {"origin", kOrigin},
                     {"counter", kCounter},
                     {"label", kLabel},
                     {"total", kTotal},
                     {"table", kTable},
                     {"scale_factor", kScaleFactor}}) {
    uint32_t address = 0;
    EXPECT_TRUE(db.globals.FindAddress(e.name, address)) << e.name;
    EXPECT_EQ(address, e.address) << e.name;
  }
  // Statics are no global symbols: the static function and the file statics are scopes of their files.
  EXPECT_EQ(db.scopes.Record(db.scopes.FindStaticByName("twice", kClamp)).value, kTwice);
  EXPECT_EQ(db.scopes.Record(db.scopes.FindStaticByName("calls", kClamp)).value, kCalls);
  EXPECT_EQ(db.scopes.Record(db.scopes.FindStaticByName("hidden", kMain)).value, kHidden);
  // hidden belongs to gallery.c, so a search from clamp's address in util.c must give 0.
  EXPECT_EQ(db.scopes.FindStaticByName("hidden", kClamp), 0u);
}

void CheckGalleryTypes(SymbolDb& db) {
  TypeTable& types = db.types;
  TypeIndex shape = types.Resolve(GlobalType(db, "origin"));
  EXPECT_EQ(types.TypeCast(shape), "(struct shape )");
  EXPECT_EQ(types.SizeOf(shape), kShapeSize);
  StructLayout layout = types.Layout(shape);
  ASSERT_TRUE(layout.valid);
  struct Expected {
    const char* name;
    uint32_t offset;
    uint16_t bitField;
    const char* cast;
    uint32_t size;
  };
  // bitField holds the width in the high byte and the first bit in the low one: mode is 5 << 8 | 3
  // = 0x503, five bits from bit 3, right after the three bits of flags. width is declared as
  // distance_t but must show as plain int, because casts look through typedefs.
  const Expected members[] = {
      {"color", 0, 0, "(enum color )", 4},    {"corner", 4, 0, "(struct point [2])", 16},
      {"v", 20, 0, "(union value )", 4},      {"flags", 24, 3 << 8 | 0, "(uint )", 4},
      {"mode", 24, 5 << 8 | 3, "(uint )", 4}, {"next", 28, 0, "(struct shape *)", 4},
      {"width", 32, 0, "(int )", 4},          {"grid", 36, 0, "(int [2][3])", 24},
      {"on_change", 60, 0, "(int (*)())", 4}, {"label", 64, 0, "(char *)", 4},
  };
  // The loop below indexes both lists with the same i, so a differing count has to stop the check
  // here.
  ASSERT_EQ(layout.members.size(), std::size(members));
  for (size_t i = 0; i < std::size(members); ++i) {
    const MemberInfo& m = layout.members[i];
    const Expected& e = members[i];
    EXPECT_EQ(m.name, e.name);
    EXPECT_EQ(m.offset, e.offset) << e.name;
    // A member that isn't a bit-field counts as 0, so flags or mode read as an ordinary member
    // fails too.
    EXPECT_EQ(m.place == MemberInfo::Place::BitField ? m.bitField : 0, e.bitField) << e.name;
    EXPECT_EQ(types.TypeCast(m.type), e.cast) << e.name;
    EXPECT_EQ(types.SizeOf(m.type), e.size) << e.name;
  }
  TypeIndex color = types.Resolve(layout.members[0].type);
  std::string name;
  EXPECT_TRUE(types.EnumName(color, 5, name));
  EXPECT_EQ(name, "green");
  // The enumerators aren't consecutive, and -2 shows that values keep their sign.
  EXPECT_TRUE(types.EnumName(color, -2, name));
  EXPECT_EQ(name, "blue");
  // corner is an array, so its element type has to be taken before there is a struct to lay out.
  StructLayout point = types.Layout(types.Resolve(types.ArrayElement(types.Resolve(layout.members[1].type))));
  ASSERT_EQ(point.members.size(), 2u);
  EXPECT_EQ(point.members[1].name, "y");
  EXPECT_EQ(point.members[1].offset, 4u);
  // A union: every member at offset 0.
  StructLayout value = types.Layout(types.Resolve(layout.members[2].type));
  ASSERT_EQ(value.members.size(), 2u);
  EXPECT_EQ(types.TypeName(types.Resolve(layout.members[2].type)), "union value ");
  EXPECT_EQ(types.TypeCast(value.members[1].type), "(char [4])");

  EXPECT_EQ(types.TypeCast(GlobalType(db, "label")), "(char *)");
  // total passes through two typedefs, distance_t and length_t, before it reaches int.
  EXPECT_EQ(types.TypeCast(GlobalType(db, "total")), "(int )");
  EXPECT_EQ(types.TypeCast(GlobalType(db, "table")), "(int [2][3])");
  EXPECT_EQ(types.SizeOf(GlobalType(db, "table")), 24u);
  EXPECT_EQ(types.TypeCast(GlobalType(db, "scale_factor")), "(double )");
  EXPECT_EQ(types.TypeCast(GlobalType(db, "counter")), "(int )");
  TypeIndex clamp = GlobalType(db, "clamp");
  EXPECT_EQ(types.KindOf(clamp), desc::kFunction);
  std::string_view d = types.Descriptor(clamp);
  // Bytes 7 and 8 are read next, so the descriptor must have at least nine.
  ASSERT_GE(d.size(), 9u);
  EXPECT_EQ(uint8_t(d[7]), 'd');
  EXPECT_EQ(uint8_t(d[8]), 3u);  // three parameters
}

void CheckGalleryLines(SymbolDb& db) {
  struct Expected {
    const char* file;
    uint32_t line, address;
  };
  // Each address is the start of its line's code, so the lookup must give the same pair in both
  // directions. The model names the files in lower case, the database in upper case.
  for (Expected e : {Expected{"GALLERY.C", 10, kArea},
                     {"GALLERY.C", 14, kAreaBlock},
                     {"GALLERY.C", 17, kAreaBlockEnd},
                     {"GALLERY.C", 26, kMain + 0x10},
                     {"UTIL.C", 6, kClamp + 0x10},
                     {"UTIL.C", 13, kTwice + 0x10}}) {
    LineAddress found = db.modules.LineToAddress(e.file, e.line);
    EXPECT_EQ(found.address, e.address) << e.file << ":" << e.line;
    std::optional<AddressLine> back = db.modules.AddressToLine(e.address);
    ASSERT_TRUE(back) << e.file << ":" << e.line;
    EXPECT_EQ(back->line, e.line);
    EXPECT_EQ(back->fileName, e.file);
  }
  // A line without code gives the next line that has some.
  EXPECT_EQ(db.modules.LineToAddress("GALLERY.C", 13).address, kAreaBlock);
  std::optional<AddressLine> within = db.modules.AddressToLineText(kArea + 0x44);
  ASSERT_TRUE(within);
  EXPECT_EQ(within->line, 15u);
}

void CheckGalleryScopes(SymbolDb& db) {
  NoFrames frames;
  ScopeTable& s = db.scopes;
  // A local that isn't found is reported with its pc and gives an empty record, so record 0 is
  // never read.
  auto local = [&](const char* name, uint32_t pc) {
    LocalHit hit = s.FindLocalByName(name, pc, frames);
    EXPECT_NE(hit.index, 0u) << name << " at " << std::hex << pc;
    return hit.index ? s.Record(hit.index) : ScopeRecord{};
  };
  // The block's own w hides the function's.
  EXPECT_EQ(db.types.TypeCast(local("w", kAreaBlock + 4).type), "(char )");
  // Frame offsets are kept unsigned, so -20 is stored as 0xFFFFFFEC and needs the cast back.
  EXPECT_EQ(int32_t(local("w", kAreaBlock + 4).value), -20);
  EXPECT_EQ(db.types.TypeCast(local("w", kArea + 8).type), "(int )");
  EXPECT_EQ(int32_t(local("w", kArea + 8).value), -8);
  // tmp exists in the inner block only: invisible before it, but visible from the block's very
  // first address.
  EXPECT_EQ(s.FindLocalByName("tmp", kArea + 8, frames).index, 0u);
  EXPECT_EQ(int32_t(local("tmp", kAreaBlock).value), -16);
  ScopeRecord sp = local("s", kArea + 8);
  EXPECT_EQ(sp.kind, kFrameVariable);
  EXPECT_EQ(db.types.TypeCast(sp.type), "(struct shape *)");
  EXPECT_EQ(db.types.TypeCast(local("corners", kArea).type), "(int **)");
  EXPECT_EQ(db.types.TypeCast(local("h", kArea).type), "(int )");
  ScopeRecord r = local("r", kMain + 4);
  EXPECT_EQ(r.kind, kRegisterVariable);
  // For a register variable the value is the register's number, not an offset.
  EXPECT_EQ(r.value, 16u);
  EXPECT_EQ(local("hi", kClamp + 0x10).value, 8u);
  // clamp has an r of its own, whereas p belongs to main and must not show up here.
  EXPECT_EQ(s.FindLocalByName("r", kClamp + 0x10, frames).index != 0, true);
  EXPECT_EQ(s.FindLocalByName("p", kClamp + 0x10, frames).index, 0u);
  // The function blocks and the nested one.
  uint32_t block = s.InnermostScopeOf(kAreaBlock + 8);
  ASSERT_NE(block, 0u);
  // Must be read before OuterScope, which moves the last range on to the enclosing function.
  EXPECT_EQ(s.LastScopeRange().start, kAreaBlock);
  EXPECT_EQ(s.LastScopeRange().length, kAreaBlockEnd - kAreaBlock);
  uint32_t function = s.OuterScope(block);
  ASSERT_NE(function, 0u);
  // OuterScope gives the function's outermost block; the record just before it is the function
  // itself and carries the name.
  EXPECT_EQ(s.RecordName(function - 1), "area");
  // area runs up to the start of main, so the range covers the whole function and not just the
  // code around the inner block.
  EXPECT_EQ(s.LastScopeRange().length, kMain - kArea);
}

}  // namespace melotax::testing::formats
