// The loader's behaviour on small hand-made programs: what is written where,
// which symbols and PC result, and how DWARF entries become scopes and types.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "symbols/readers/base_tables.h"
#include "symbols/readers/object_file.h"
#include "tests/symbols/dwarf_fixture.h"

namespace melotax::testing {
namespace {

// A loadable program with three kinds of section: 1300 bytes of allocated code, a .bss with a size
// but no bytes, and a .comment without the allocation flag, which must not reach the target. Tests
// can still change the returned writer before they call Build.
ElfWriter SmallElf(bool little) {
  ElfWriter elf(little);
  elf.Add({".text", 1, 6, 0x80001000, Bytes(1300, 0x11)});
  elf.Add({".bss", 8, 3, 0x80003000, {}, 256});
  elf.Add({".comment", 1, 0, 0, Bytes(20, 0x22)});
  return elf;
}

TEST(ElfLoader, WritesAllocatedSectionsInPiecesAndNothingForBss) {
  LoadRun run;
  run.Load(SmallElf(true).Build(), true);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  // 1300 bytes in pieces of at most 512: 512 + 512 + 276.
  EXPECT_EQ(run.target.pieceSizes, (std::vector<uint32_t>{512, 512, 276}));
  EXPECT_EQ(run.target.memory.size(), 1300u);
  EXPECT_EQ(run.target.memory.at(0x80001000 + 1299), 0x11);
  EXPECT_TRUE(run.target.pcSet);
  EXPECT_EQ(run.target.pc, 0x80001000u);  // the .text address when no start symbol exists
  // Progress may stand still but must not go back.
  EXPECT_TRUE(std::is_sorted(run.progress.shown.begin(), run.progress.shown.end()));
  EXPECT_GT(run.progress.shown.back(), 50);  // the load command shows the final 100
}

TEST(ElfLoader, ByteOrderMustMatchTheTarget) {
  // All four combinations run, and only the two equal pairs may load.
  for (bool fileLittle : {true, false}) {
    for (bool targetLittle : {true, false}) {
      LoadRun run;
      run.Load(SmallElf(fileLittle).Build(), targetLittle);
      if (fileLittle == targetLittle) {
        EXPECT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
      } else {
        EXPECT_EQ(run.result.code, kLoadBadFormat);
        EXPECT_NE(LoadDetailText(run.result, false).find("endian"), std::string::npos)
            << LoadDetailText(run.result, false);
        // The check has to come before the first write, or a refused file would leave the target's
        // memory partly changed.
        EXPECT_EQ(run.target.writes, 0u);
      }
    }
  }
}

TEST(ElfLoader, RefusesClassesMachinesAndTypesItCannotLoad) {
  // Each row departs in one field from the loadable values of class 1, machine 8 and type 2, and
  // the message must name that field's problem: class 2 is 64-bit, machine 3 is not MIPS, and
  // types 1 and 3 are relocatable and shared files.
  struct Case {
    uint8_t elfClass;
    uint16_t machine, type;
    const char* says;
  } cases[] = {{2, 8, 2, "32-bit"}, {1, 3, 2, "MIPS"}, {1, 8, 1, "executable"}, {1, 8, 3, "executable"}};
  for (const Case& c : cases) {
    ElfWriter elf = SmallElf(true);
    elf.elfClass = c.elfClass;
    elf.machine = c.machine;
    elf.type = c.type;
    LoadRun run;
    run.Load(elf.Build(), true);
    EXPECT_EQ(run.result.code, kLoadBadFormat);
    EXPECT_NE(LoadDetailText(run.result, false).find(c.says), std::string::npos) << LoadDetailText(run.result, false);
    EXPECT_EQ(run.target.writes, 0u);
  }
}

TEST(ElfLoader, StartSymbolsAreTriedInOrderAndLocalsStayLocal) {
  ElfWriter elf = SmallElf(false);
  // The third value is the ELF binding: 0 local, 1 global, 2 weak.
  elf.Symbols(
      {{"_start", 0x80001010, 1}, {"__start", 0x80001020, 1}, {"hidden", 0x80001030, 0}, {"maybe", 0x80001040, 2}});
  LoadRun run;
  run.Load(elf.Build(), false);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  // __start wins although _start comes first in the table, so the loader's own order decides and
  // not that of the symbols. The three globals counted next are the two start symbols and the weak
  // "maybe".
  EXPECT_EQ(run.target.pc, 0x80001020u);
  EXPECT_EQ(run.db.globals.Count(), 3u);
  EXPECT_EQ(run.db.globals.Find("hidden", NameMatchMode::AsStored), 0u);
  EXPECT_NE(run.db.globals.Find("maybe", NameMatchMode::AsStored), 0u);
}

TEST(ElfLoader, ProgramWithoutTextOrStartKeepsThePc) {
  ElfWriter elf(true);
  // There is a section to write, but neither a .text nor a start symbol from which a PC could be
  // taken.
  elf.Add({".data", 1, 3, 0x80002000, Bytes(8, 1)});
  LoadRun run;
  run.Load(elf.Build(), true);
  ASSERT_TRUE(run.result.Ok());
  EXPECT_FALSE(run.target.pcSet);
}

TEST(ElfLoader, CodeOnlyLoadWritesAndSetsThePcButLeavesTheSymbols) {
  ElfWriter elf = SmallElf(true);
  elf.Symbols({{"_start", 0x80001008, 1}});
  LoadRun run;
  // Put in before the load to show that existing symbols survive when no new ones are read.
  run.db.globals.Add("kept", 0x1234, 0);
  run.Load(elf.Build(), true, false);
  ASSERT_TRUE(run.result.Ok());
  EXPECT_EQ(run.target.memory.size(), 1300u);
  EXPECT_EQ(run.db.globals.Count(), 1u);
  EXPECT_EQ(run.target.pc, 0x80001000u);  // no start symbol in the database
}

TEST(ElfLoader, CancelStopsEveryWriteAtOnce) {
  LoadRun run;
  // The request takes effect before the first section byte is sent, so memory and PC both stay as
  // they were.
  run.progress.cancelAfter = 1;
  run.Load(SmallElf(true).Build(), true);
  EXPECT_TRUE(run.cancelled);
  EXPECT_EQ(run.target.writes, 0u);
  EXPECT_FALSE(run.target.pcSet);
}

TEST(ElfLoader, RefusedTargetWriteEndsTheLoad) {
  LoadRun run;
  // 0x80001200 is 512 bytes into .text, the start of the second piece, and the message must give
  // that address.
  run.target.refuseFrom = 0x80001200;
  run.Load(SmallElf(true).Build(), true);
  EXPECT_EQ(run.result.code, kLoadBadFormat);
  EXPECT_NE(LoadDetailText(run.result, false).find("80001200"), std::string::npos) << LoadDetailText(run.result, false);
}

TEST(ElfLoader, ToolchainCwWritesProgramSegmentsToo) {
  ElfWriter elf = SmallElf(true);
  // The values are file offset, virtual address, physical address, size in the file and size in
  // memory. No section covers this range, so the 16 bytes can only come from the segment.
  elf.segments.push_back({52, 0x80005000, 0x80005000, 16, 16});
  LoadRun run;
  run.Load(elf.Build(), true, true, kToolchainCw);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  EXPECT_EQ(run.target.memory.count(0x80005000 + 15), 1u);
  EXPECT_EQ(run.target.memory.size(), 1300u + 16u);
}

TEST(ElfLoader, ToolchainGnuMapsSegmentsToPhysicalAddresses) {
  ElfWriter elf(true);
  elf.Add({".text", 1, 6, 0x00400000, Bytes(8, 1)});
  // .text starts where the segment's virtual range does, so it moves to the physical start
  // 0xBFC00000. The PC has to move with it, because it must point at the code where it was really
  // written.
  elf.segments.push_back({52, 0x00400000, 0xBFC00000, 8, 0x1000});
  LoadRun run;
  run.Load(elf.Build(), true, true, kToolchainGnu);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  EXPECT_EQ(run.target.memory.count(0xBFC00000), 1u);
  EXPECT_EQ(run.target.memory.count(0x00400000), 0u);
  EXPECT_EQ(run.target.pc, 0xBFC00000u);
}

TEST(ElfLoader, ToolchainGnuRelocatesInitialisedDataAndStopsAtTheDebugSection) {
  ElfWriter elf(true);
  elf.Add({".text", 1, 6, 0x80001000, Bytes(8, 1)});
  elf.Add({".data", 1, 3, 0x80100000, Bytes(8, 2)});
  elf.Add({".debug", 1, 0, 0, Bytes(4, 0)});
  elf.Add({".late", 1, 2, 0x80200000, Bytes(8, 3)});
  // __data and __edata enclose .data, and __erdata is where its initial contents go: the byte for
  // 0x80100000 is written at 0x80008000 and the last one at 0x80008007.
  elf.Symbols(
      {{"__xfer", 0x80001004, 1}, {"__data", 0x80100000, 1}, {"__edata", 0x80100008, 1}, {"__erdata", 0x80008000, 1}});
  Bytes program = elf.Build();
  LoadRun run;
  run.Load(program, true, true, kToolchainGnu);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  EXPECT_EQ(run.target.memory.count(0x80008000 + 7), 1u);  // .data at its load address
  EXPECT_EQ(run.target.memory.count(0x80100000), 0u);
  EXPECT_EQ(run.target.memory.count(0x80200000), 0u);  // after .debug nothing is written
  // Eight bytes of .text and eight of .data; .late would make it 24.
  EXPECT_EQ(run.target.memory.size(), 16u);
}

TEST(ElfLoader, OtherDebugFormatsGoToTheirReaders) {
  // Each row gives a toolchain, the debug sections present and the readers that must run, in the
  // order of their calls. An empty last list means that none of the stub readers may be called.
  struct Case {
    uint8_t toolchain;
    std::vector<std::string> sections;
    std::vector<std::string> called;
  } cases[] = {
      {kToolchainNone, {".debug", ".line"}, {"dwarf1"}},
      {kToolchainGnu, {".debug", ".debug_srcinfo", ".debug_sfnames"}, {"dwarf1", "srcinfo"}},
      {kToolchainD, {".debug_srcinfo"}, {}},
      {kToolchainVdebug, {".vdebug", ".vline"}, {"vdebug", "vlines"}},
      {kToolchainNone, {".debug", ".debug_info", ".debug_abbrev"}, {}},  // DWARF 2 wins
  };
  for (const Case& c : cases) {
    ElfWriter elf(true);
    elf.Add({".text", 1, 6, 0x80001000, Bytes(8, 0)});
    // The sections can be empty because the stub readers only record their call. .debug_abbrev
    // gets one zero byte, the end mark of an abbreviation table, since no stub stands in for DWARF
    // 2.
    for (const std::string& name : c.sections) elf.Add({name, 1, 0, 0, Bytes(name == ".debug_abbrev" ? 1 : 0, 0)});
    std::vector<std::string> called;
    // Makes a reader that notes its own name. The list is captured by reference and so must
    // outlive the load; the name is copied, since the parameter is gone when note returns.
    auto note = [&called](const char* what) {
      return [&called, what](LoadContext&, const ObjectFile&, const ElfSections&, UnitDirectories&) {
        called.push_back(what);
      };
    };
    LoadRun run;
    run.readers.elf.dwarf1Info = note("dwarf1");
    run.readers.elf.vdebugInfo = note("vdebug");
    run.readers.elf.vdebugLines = note("vlines");
    run.readers.elf.srcInfoLines = note("srcinfo");
    run.Load(elf.Build(), true, true, c.toolchain);
    EXPECT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
    EXPECT_EQ(called, c.called) << c.sections.front();
  }
}

TEST(ElfLoader, AFailingDebugReaderEndsTheLoadWithItsCode) {
  ElfWriter elf(true);
  elf.Add({".text", 1, 6, 0x80001000, Bytes(8, 0)});
  elf.Add({".debug", 1, 0, 0, Bytes(4, 0)});
  LoadRun run;
  // Acts as a reader that runs out of room. Its failure must come out as the result of the load,
  // and the PC must still be unset then, so it may be set only after the debug information has
  // been read.
  run.readers.elf.dwarf1Info = [](LoadContext&, const ObjectFile&, const ElfSections&, UnitDirectories&) {
    FailFull(LoadDetail::NoRoomScopes);
  };
  run.Load(elf.Build(), true);
  EXPECT_EQ(run.result.code, kLoadAreaFull);
  EXPECT_FALSE(run.target.pcSet);
}

TEST(LoadDispatch, OtherFilesGoToTheCoffReaderAndStartAtStart) {
  LoadRun run;
  std::vector<uint8_t> seen;
  // The stub keeps the bytes it gets and adds the start symbol itself, which shows that the search
  // for the start address runs after the reader returns.
  run.readers.coff = [&seen](LoadContext& ctx, const std::string&, std::vector<uint8_t> bytes, bool symbols) {
    seen = bytes;
    EXPECT_TRUE(symbols);
    ctx.db.globals.Add("__start", 0xA0001000, 0);
    return LoadResult{};
  };
  // The first bytes are not the ELF mark 0x7F 'E' 'L' 'F', so the file goes to the other reader,
  // with its contents unchanged.
  run.Load(Bytes{0x01, 0x60, 0, 3}, true);
  EXPECT_TRUE(run.result.Ok());
  EXPECT_EQ(seen, (Bytes{0x01, 0x60, 0, 3}));
  EXPECT_EQ(run.db.settings.debugFormat, 0);
  EXPECT_EQ(run.target.pc, 0xA0001000u);
}

TEST(LoadProgressPercent, SmallAndEmptyFilesReachAHundred) {
  // An empty file counts as finished, which also avoids dividing by a size of zero.
  EXPECT_EQ(LoadProgress::Percent(0, 0), 100);
  EXPECT_EQ(LoadProgress::Percent(50, 50), 100);
  EXPECT_EQ(LoadProgress::Percent(25, 50), 50);
  EXPECT_EQ(LoadProgress::Percent(500, 1000), 50);
  EXPECT_EQ(LoadProgress::Percent(1000, 1000), 100);
}

TEST(LoadDispatch, EmptyAndForeignFilesAreRefusedWithoutHarm) {
  // No bytes at all, fewer than a file mark needs, an ELF mark with a wrong first byte, and zeros
  // of more than a header's length.
  for (Bytes bytes : {Bytes{}, Bytes{1, 2}, Bytes{0, 'E', 'L', 'F'}, Bytes(64, 0)}) {
    LoadRun run;
    run.Load(bytes, true);
    EXPECT_EQ(run.result.code, kLoadBadFormat);
    EXPECT_FALSE(LoadDetailText(run.result, false).empty());
  }
  SymbolDb db;
  FakeLoadTarget target;
  LoadContext ctx(db, target);
  // A file that cannot be opened has its own code, apart from one whose contents are refused.
  EXPECT_EQ(LoadObjectFile(ctx, "/nonexistent/prog.out", true).code, kLoadCannotOpen);
}

// ---- DWARF entries ----

void Unit(DwarfParts& d) {
  // Abbreviation 1, the compile unit, is declared with children. A test therefore numbers its own
  // abbreviations from 2 on and normally closes the unit with a zero after its entries.
  d.Abbrev(1, dwc::kCompileUnit, true,
           {{dwc::kName, dwc::kString}, {dwc::kLowPc, dwc::kAddr}, {dwc::kHighPc, dwc::kAddr}});
  // The range is 0x40 bytes long, the same as the 64 bytes of .text that MakeDwarfProgram adds.
  d.entries.Uleb(1).Str("unit.c").U32(0x80001000).U32(0x80001040);
}

TEST(Dwarf2Reader, ForwardMemberTypeAndNestedStructureAreComplete) {
  for (bool little : {true, false}) {
    LoadRun run;
    run.Load(MakeDwarfProgram(
                 little,
                 [](DwarfParts& d) {
                   Unit(d);
                   d.Abbrev(2, dwc::kStructure, true, {{dwc::kName, dwc::kString}, {dwc::kByteSize, dwc::kData1}});
                   d.Abbrev(
                       3, dwc::kMember, false,
                       {{dwc::kName, dwc::kString}, {dwc::kType, dwc::kRef4}, {dwc::kMemberLocation, dwc::kBlock1}});
                   d.Abbrev(4, dwc::kBaseType, false, {{dwc::kByteSize, dwc::kData1}, {dwc::kEncoding, dwc::kData1}});
                   uint32_t later = d.NextOffset() + 100;  // patched below
                   size_t refAt = 0;
                   d.entries.Uleb(2).Str("outer").U8(12);
                   d.entries.Uleb(3).Str("first");
                   // References to the int type are written before its offset is known. Each place
                   // is kept as a position in the entries buffer and filled in once the type has
                   // been written.
                   refAt = d.entries.Size();
                   // The location is a block of two bytes: 0x23 adds an unsigned constant to the
                   // structure's address, here 0.
                   d.entries.U32(later).U8(2).U8(0x23).U8(0);
                   d.entries.Uleb(2).Str("inner").U8(4);  // defined inside outer
                   d.entries.Uleb(3).Str("x");
                   size_t refAt2 = d.entries.Size();
                   d.entries.U32(0).U8(2).U8(0x23).U8(0);
                   d.entries.U8(0);  // end of inner
                   d.entries.Uleb(3).Str("second");
                   size_t refAt3 = d.entries.Size();
                   d.entries.U32(0).U8(2).U8(0x23).U8(8);
                   d.entries.U8(0);  // end of outer
                   // Must be taken just before the entry is written. It counts from the start of
                   // the unit and so includes the 11 header bytes, unlike the buffer positions
                   // used for patching.
                   uint32_t intOffset = d.NextOffset();
                   d.entries.Uleb(4).U8(4).U8(5);
                   d.entries.U8(0);  // end of unit
                   d.entries.PatchU32(refAt, intOffset);
                   d.entries.PatchU32(refAt2, intOffset);
                   d.entries.PatchU32(refAt3, intOffset);
                 }),
             little);
    ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
    StructLayout outer = run.db.types.Layout(run.db.types.FindStructTag("outer"));
    ASSERT_TRUE(outer.valid);
    // "inner" is defined between the two members but is not a member itself, so it must not be
    // counted here.
    ASSERT_EQ(outer.members.size(), 2u);
    EXPECT_EQ(outer.members[1].name, "second");
    EXPECT_EQ(outer.members[1].offset, 8u);
    EXPECT_EQ(run.db.types.SizeOf(outer.members[0].type), 4u);  // the forward reference was filled
    EXPECT_EQ(run.db.types.Resolve(outer.members[0].type), BasicType(kInt));
    StructLayout inner = run.db.types.Layout(run.db.types.FindStructTag("inner"));
    ASSERT_TRUE(inner.valid);
    EXPECT_EQ(inner.members.size(), 1u);
  }
}

TEST(Dwarf2Reader, FunctionWithoutLowPcAddsNoSymbolOrScope) {
  LoadRun run;
  run.Load(
      MakeDwarfProgram(true,
                       [](DwarfParts& d) {
                         Unit(d);
                         // Without low_pc in its abbreviation, "declared" is only a declaration;
                         // the next abbreviation describes a function with code.
                         d.Abbrev(2, dwc::kSubprogram, false, {{dwc::kName, dwc::kString}});
                         d.Abbrev(3, dwc::kSubprogram, true,
                                  {{dwc::kName, dwc::kString}, {dwc::kLowPc, dwc::kAddr}, {dwc::kHighPc, dwc::kAddr}});
                         d.Abbrev(4, dwc::kVariable, false, {{dwc::kName, dwc::kStrp}, {dwc::kLocation, dwc::kBlock1}});
                         // "unused" takes seven bytes with its final zero, so "local" starts at
                         // offset 7, the value by which the variable refers to its name.
                         d.str.Str("unused").Str("local");
                         d.entries.Uleb(2).Str("declared");
                         d.entries.Uleb(3).Str("defined").U32(0x80001010).U32(0x80001020);
                         d.entries.Uleb(4).U32(7).U8(2).U8(0x91).U8(0x70);  // fbreg -16, its name through .debug_str
                         // The first zero ends the function's children, the second the unit's.
                         d.entries.U8(0).U8(0);
                       }),
      true);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  const ScopeTable& s = run.db.scopes;
  ASSERT_EQ(s.Count(), 5u);  // unit, static function "defined", its block, its variable, block end
  EXPECT_EQ(s.Record(0).kind, kUnitScope);
  EXPECT_EQ(s.RecordName(1), "defined");
  EXPECT_EQ(s.Record(2).kind, kBlockScope);
  // The length is 0x80001020 - 0x80001010, as high_pc is the first address past the function.
  EXPECT_EQ(s.Record(2).rangeLength, 0x10u);
  EXPECT_EQ(s.RecordName(3), "local");
  EXPECT_EQ(s.Record(3).kind, kFrameVariable);
  EXPECT_EQ(int32_t(s.Record(3).value), -16);
  EXPECT_EQ(s.Record(4).kind, kBlockEnd);
}

TEST(Dwarf2Reader, AUnitInsideAnOpenFunctionClosesItFirst) {
  LoadRun run;
  run.Load(MakeDwarfProgram(
               true,
               [](DwarfParts& d) {
                 Unit(d);
                 d.Abbrev(2, dwc::kSubprogram, true,
                          {{dwc::kName, dwc::kString}, {dwc::kLowPc, dwc::kAddr}, {dwc::kHighPc, dwc::kAddr}});
                 d.Abbrev(3, dwc::kVariable, false, {{dwc::kName, dwc::kString}, {dwc::kLocation, dwc::kBlock1}});
                 d.entries.Uleb(2).Str("outer").U32(0x80001000).U32(0x80001010);
                 d.entries.Uleb(3).Str("a").U8(2).U8(0x91).U8(4);
                 // Uses abbreviation 1 again while "outer" and the first unit are still open, so
                 // by the entries alone the new unit is nested in both.
                 d.entries.Uleb(1).Str("second.c").U32(0x80001020).U32(0x80001040);  // no terminators before it
                 d.entries.Uleb(2).Str("inner").U32(0x80001020).U32(0x80001030);
                 // Nothing is closed at the end either, yet the block of "inner" must get its end
                 // record.
                 d.entries.Uleb(3).Str("b").U8(2).U8(0x91).U8(8);
               }),
           true);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  std::vector<std::string> names;
  // A function appears twice, as a static variable of its unit and as a block, and an empty name
  // is a block end. The one before "second.c" shows that "outer" was closed before the new unit
  // was recorded.
  for (uint32_t i = 0; i < run.db.scopes.Count(); ++i) names.push_back(run.db.scopes.RecordName(i));
  EXPECT_EQ(names,
            (std::vector<std::string>{"unit.c", "outer", "outer", "a", "", "second.c", "inner", "inner", "b", ""}));
}

TEST(Dwarf2Reader, AStructureTooLargeToDescribeKeepsTheMembersThatFit) {
  LoadRun run;
  run.Load(MakeDwarfProgram(
               true,
               [](DwarfParts& d) {
                 Unit(d);
                 d.Abbrev(2, dwc::kStructure, true, {{dwc::kName, dwc::kString}, {dwc::kByteSize, dwc::kData4}});
                 d.Abbrev(3, dwc::kMember, false, {{dwc::kName, dwc::kString}, {dwc::kMemberLocation, dwc::kBlock1}});
                 d.entries.Uleb(2).Str("huge").U32(4 * 3000);
                 for (uint32_t i = 0; i < 3000; ++i) {
                   // The length of the encoded offset varies: up to 124 it fits in one byte, from
                   // 128 on it takes two. The block's length is therefore measured for each
                   // member.
                   ByteWriter location(true);
                   location.U8(0x23).Uleb(4 * i);
                   d.entries.Uleb(3).Str("member_with_a_long_name_" + std::to_string(i));
                   d.entries.U8(uint32_t(location.Size())).Raw(location.bytes);
                 }
                 d.entries.U8(0).U8(0);
               }),
           true);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  StructLayout layout = run.db.types.Layout(run.db.types.FindStructTag("huge"));
  ASSERT_TRUE(layout.valid);
  // The bounds are wide because the exact number depends on the room a descriptor has. They show
  // that a good part of the members was kept and that some were dropped.
  EXPECT_GT(layout.members.size(), 500u);
  EXPECT_LT(layout.members.size(), 3000u);
  // With n members kept, the last one has offset 4 * (n - 1) if they are the first n without a
  // gap, so the members dropped are those at the end.
  EXPECT_EQ(layout.members.back().offset, 4 * (layout.members.size() - 1));
}

TEST(Dwarf2Reader, BitFieldPositionsCountFromTheStorageUnitsTop) {
  LoadRun run;
  run.Load(MakeDwarfProgram(
               true,
               [](DwarfParts& d) {
                 Unit(d);
                 d.Abbrev(2, dwc::kStructure, true, {{dwc::kName, dwc::kString}, {dwc::kByteSize, dwc::kData1}});
                 d.Abbrev(3, dwc::kMember, false,
                          {{dwc::kName, dwc::kString},
                           {dwc::kByteSize, dwc::kData1},
                           {dwc::kBitSize, dwc::kData1},
                           {dwc::kBitOffset, dwc::kData1},
                           {dwc::kMemberLocation, dwc::kBlock1}});
                 d.entries.Uleb(2).Str("bits").U8(4);
                 // The numbers after the name are byte size, bit size and bit offset, then the
                 // location. Counted from the lowest bit the position is 32 - 28 - 3 = 1.
                 d.entries.Uleb(3).Str("a").U8(4).U8(3).U8(28).U8(2).U8(0x23).U8(0);  // int a:3 at bit 1
                 // Here the storage unit is a single byte, so the position is 8 - 5 - 2 = 1 and
                 // the member keeps that byte's own offset, 2.
                 d.entries.Uleb(3).Str("b").U8(1).U8(2).U8(5).U8(2).U8(0x23).U8(2);   // char b:2 at bit 1 of byte 2
                 d.entries.U8(0).U8(0);
               }),
           true);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  StructLayout layout = run.db.types.Layout(run.db.types.FindStructTag("bits"));
  ASSERT_EQ(layout.members.size(), 2u);
  // The length stands above the low byte and the position in it, which gives 0x301 here and 0x201
  // for the next member.
  EXPECT_EQ(layout.members[0].bitField, (3 << 8) | 1);
  EXPECT_EQ(layout.members[1].bitField, (2 << 8) | 1);
  EXPECT_EQ(layout.members[1].offset, 2u);
}

TEST(Dwarf2Reader, LineProgramsOfVersionsTwoAndThreeAndNewerOpcodes) {
  // The opcode base is the first special opcode, so 10 leaves the nine standard opcodes of version
  // 2 and 13 the twelve of version 3. 14 adds one that the reader does not know and has to skip by
  // the argument count in the header.
  for (uint8_t opcodeBase : {10, 13, 14}) {
    LoadRun run;
    run.Load(
        MakeDwarfProgram(
            false,
            [&](DwarfParts& d) {
              d.Abbrev(1, dwc::kCompileUnit, false, {{dwc::kName, dwc::kString}, {dwc::kStmtList, dwc::kData4}});
              d.entries.Uleb(1).Str("unit.c").U32(0);
              ByteWriter body(false);
              // A zero begins an extended opcode and its length follows: one byte for the opcode
              // and four for the address make 5.
              body.U8(0).Uleb(5).U8(2).U32(0x80001000);     // set_address
              body.U8(1);                                   // copy: line 1
              if (opcodeBase == 14) body.U8(13).Uleb(300);  // an unknown standard opcode and its argument
              // The line goes from 1 to 1 + 9 = 10. The address advances by 2 instructions of 4
              // bytes each, the minimum length that LineProgram puts in the header.
              body.U8(3).Sleb(9).U8(2).Uleb(2).U8(1);       // line 10 at +8
              // Less the opcode base this is 19. 19 / 14 gives 1 instruction of 4 bytes, and the
              // remainder 5 plus the line base -5 leaves the line unchanged.
              body.U8(opcodeBase + 5 + 14 * 1);             // special: +4 bytes, line +0 -> 10 kept once
              body.U8(2).Uleb(1).U8(0).Uleb(1).U8(1);       // end_sequence at +16: no row
              // The list {1} gives opcode 13 its one argument and is read only when the opcode
              // base is 14.
              d.line.Raw(LineProgram(false, opcodeBase == 10 ? 2 : 3, 14, opcodeBase, {"unit.c"}, body.bytes, {1}));
            }),
        false);
    ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false) << " opcode base " << int(opcodeBase);
    ASSERT_EQ(run.db.modules.Count(), 1u);
    run.db.SortSymbolIndex();
    auto first = run.db.modules.AddressToLine(0x80001000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->line, 1u);
    EXPECT_EQ(first->fileName, "UNIT.C");
    auto tenth = run.db.modules.AddressToLine(0x80001008);
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->line, 10u);
    EXPECT_FALSE(run.db.modules.AddressToLine(0x80001010));  // the end of the sequence
    EXPECT_EQ(run.stepMode, 2);
  }
}

// A base-table file with one prepared type (an int typedef) in pool page 2.
std::string WriteBaseTables(size_t cut = 0) {
  // A directory of each test's own: tests run side by side.
  std::string directory =
      ::testing::TempDir() + "melotax_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
  std::filesystem::create_directories(directory);
  // A 256-byte header, then one type page and one pool page of 32768 bytes each.
  Bytes file(256 + 2 * 32768, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    file[at] = uint8_t(v);
    file[at + 1] = uint8_t(v >> 8);
  };
  put16(0, 4);     // fill of the last type page
  put16(2, 1);     // one type page
  put16(4, 8192);  // slots per page
  put16(6, 1);     // one derived type (u32, high half 0)
  put16(10, 6);    // fill of the last pool page
  put16(12, 3);    // pool pages, two of them not in the file
  // The upper half holds the page number and the lower half the offset within the page, so this is
  // the start of page 2, the one pool page in the file.
  uint32_t handle = 2u << 16;
  // A page of 32768 bytes with 8192 slots has 4 bytes per slot; this fills the first slot, low
  // byte first.
  for (int i = 0; i < 4; ++i) file[256 + size_t(i)] = uint8_t(handle >> (8 * i));
  const uint8_t descriptor[] = {5, 131, 0x82, 0, 0, 0};  // prefix, then 131 + int
  // The pool page follows the type page, so its first byte is at 256 + 32768.
  std::copy(std::begin(descriptor), std::end(descriptor), file.begin() + 256 + 32768);
  // Takes bytes off the end while the header still promises both pages in full.
  file.resize(file.size() - cut);
  std::ofstream out(directory + kBaseTableFileName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return directory;
}

// Builds a unit whose variable gets its type from the base tables, through an entry that holds
// just an index into them. With the one type that WriteBaseTables prepares, index 512 is accepted
// and 514 refused.
void ProgramUsingBaseType(DwarfParts& d, uint32_t index) {
  d.Abbrev(1, dwc::kCompileUnit, true, {{dwc::kName, dwc::kString}});
  d.Abbrev(2, dwc::kVariable, false,
           {{dwc::kName, dwc::kString},
            {dwc::kType, dwc::kRef4},
            {dwc::kLocation, dwc::kBlock1},
            {dwc::kExternal, dwc::kFlag}});
  d.entries.Uleb(1).Str("unit.c");
  uint32_t base = d.NextOffset();
  // No abbreviation declares the code 0x1FFFFF, so the reader has to recognise it by itself and
  // take the four bytes after it as the index.
  d.entries.Uleb(0x1FFFFF).U32(index);
  // The five bytes of the location are opcode 3 and a four-byte address. The last byte marks the
  // variable as external, so the test looks for it among the globals.
  d.entries.Uleb(2).Str("counter").U32(base).U8(5).U8(3).U32(0x80002000).U8(1);
  d.entries.U8(0);
}

TEST(BaseTables, ProgramsReferToPreparedTypes) {
  std::string directory = WriteBaseTables();
  LoadRun run;
  run.baseTableDirectory = directory;
  run.Load(MakeDwarfProgram(true, [](DwarfParts& d) { ProgramUsingBaseType(d, 512); }), true);
  // Removed before the assertions, since a fatal one returns at once and would leave the directory
  // behind.
  std::filesystem::remove_all(directory);
  ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  uint32_t counter = run.db.globals.Find("counter", NameMatchMode::AsStored);
  ASSERT_NE(counter, 0u);
  // The prepared type is a typedef, which Resolve follows down to int.
  EXPECT_EQ(run.db.types.Resolve(run.db.globals.Record(counter).type), BasicType(kInt));
  EXPECT_GT(run.db.types.DerivedCount(), 1u);  // the program's own types follow the prepared one
}

TEST(BaseTables, ReferenceBeyondThemAndShortFilesAreRefused) {
  std::string directory = WriteBaseTables();
  LoadRun beyond;
  beyond.baseTableDirectory = directory;
  beyond.Load(MakeDwarfProgram(true, [](DwarfParts& d) { ProgramUsingBaseType(d, 514); }), true);
  EXPECT_EQ(beyond.result.code, kLoadBadFormat);
  EXPECT_NE(LoadDetailText(beyond.result, false).find("base tables"), std::string::npos)
      << LoadDetailText(beyond.result, false);

  // Writes to the same directory, as its name comes from the running test, and so replaces the
  // complete file.
  WriteBaseTables(100);
  LoadRun shortFile;
  shortFile.baseTableDirectory = directory;
  shortFile.Load(MakeDwarfProgram(true, [](DwarfParts& d) { ProgramUsingBaseType(d, 512); }), true);
  // Takes away only the file, so the next load finds the directory without any tables in it.
  std::remove((directory + kBaseTableFileName).c_str());
  EXPECT_EQ(shortFile.result.code, kLoadBadFormat);
  EXPECT_NE(LoadDetailText(shortFile.result, false).find("shorter"), std::string::npos)
      << LoadDetailText(shortFile.result, false);

  LoadRun missing;  // no file is no error, but then nothing may refer to the tables
  missing.baseTableDirectory = directory;
  missing.Load(MakeDwarfProgram(true, [](DwarfParts& d) { ProgramUsingBaseType(d, 512); }), true);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(missing.result.code, kLoadBadFormat);
  EXPECT_NE(LoadDetailText(missing.result, false).find("base tables"), std::string::npos)
      << LoadDetailText(missing.result, false);
}

TEST(BaseTables, PathComesFromTheSettingOrTheProgramsDirectory) {
  // A backslash is added where the setting does not already end in a separator or a drive's colon.
  // An empty setting gives the directory of the program itself.
  EXPECT_EQ(BaseTablePath("C:\\gcc", "x.elf"), std::string("C:\\gcc\\") + kBaseTableFileName);
  EXPECT_EQ(BaseTablePath("C:", "x.elf"), std::string("C:") + kBaseTableFileName);
  EXPECT_EQ(BaseTablePath("/opt/", "x.elf"), std::string("/opt/") + kBaseTableFileName);
  EXPECT_EQ(BaseTablePath("", "D:\\work\\x.elf"), std::string("D:\\work\\") + kBaseTableFileName);
}

}  // namespace
}  // namespace melotax::testing
