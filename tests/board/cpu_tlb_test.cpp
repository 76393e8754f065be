// The TLB: translation, refill/invalid/modified exceptions, mapped code,
// ASIDs, TLBP/TLBR, and the monitor's side-effect-free translate().
#include "tests/board/cpu_fixture.h"

using namespace mips;
using board::StopInfo;
namespace cp0 = board::cp0;

namespace {

// The tests fill TLB entries of an interpreted CPU and check both views of them: translate(),
// which answers without touching CP0, and real instructions, which hit, miss or fault. SetUp()
// installs three entries and a vector hook; access() then builds a short program around one load
// or store and runs it. A Break stop means the access went through, an Exception stop means it
// faulted, and the hook has noted the vector. Later tests replace entries from outside or with
// TLBWI to show that the next access sees the change.
constexpr uint64_t kValid = 2, kDirty = 4, kGlobal = 1;
// Builds an EntryLo word: the page frame number sits above six flag bits. lo(0x102000, kValid |
// kGlobal) gives 0x102 << 6 | 3 = 0x4083.
uint64_t lo(uint32_t paddr, uint64_t flags) { return (paddr >> 12) << 6 | flags; }

class TlbTest : public ::testing::Test {
 protected:
  // The braces hold PageMask, EntryHi, EntryLo0 and EntryLo1. An entry ignores the ASID only if
  // both halves carry the global bit, so even the invalid odd page of entry 0 has it.
  void SetUp() override {
    // 0x00400000: even page -> 0x100000 (valid, dirty), odd page invalid.
    f.cpu.setTlbEntry(0, {0, 0x00400000, lo(0x100000, kValid | kDirty | kGlobal), lo(0x101000, kGlobal)});
    // 0x00402000: even page -> 0x102000, clean.
    f.cpu.setTlbEntry(1, {0, 0x00402000, lo(0x102000, kValid | kGlobal), lo(0x103000, kValid | kGlobal)});
    // 0x00600000, ASID 5 only, 16 KB pages.
    f.cpu.setTlbEntry(2, {0x6000, 0x00600005, lo(0x200000, kValid | kDirty), lo(0x204000, kValid | kDirty)});
    // Answering false says that no handler is installed, so the run stops with the exception while
    // the vector it asked for stays in `vector`.
    f.cpu.setVectorInstalled([this](uint32_t v) {
      vector = v;
      return false;
    });
  }
  // LUI and ORI build the address in t0, so `insn` must use t0 as its base. The BREAK is reached
  // only when the access succeeds.
  StopInfo access(uint32_t insn, uint32_t vaddr) {
    f.code({lui(t0, static_cast<int32_t>(vaddr >> 16)), ori(t0, t0, vaddr & 0xFFFF), insn, brk(1)});
    f.setPc(CpuFixture::kCode);
    return f.cpu.run(10);
  }
  CpuFixture f;
  // Not cleared between accesses: it keeps the last vector asked for.
  uint32_t vector = 0;
};

TEST_F(TlbTest, TranslateWithoutSideEffects) {
  struct Case {
    uint64_t vaddr;
    bool write;
    std::optional<uint32_t> paddr;
  };
  const Case cases[] = {
      {0x00400010, false, 0x100010},
      {0x00400010, true, 0x100010},
      {0x00401000, false, std::nullopt},  // invalid
      {0x00402004, false, 0x102004},
      {0x00402004, true, std::nullopt},              // clean page
      {0x00500000, false, std::nullopt},             // no entry
      {0xFFFFFFFF80001234ull, true, 0x1234},         // kseg0
      {0xFFFFFFFFA0001234ull, true, 0x1234},         // kseg1
      {0x00600000, false, std::nullopt},             // other ASID
      {0x0000000080000000ull, false, std::nullopt},  // not a 32-bit address
  };
  // Failed lookups must leave BadVAddr alone; the last line of the test compares against this
  // value.
  const uint64_t badBefore = f.cpu.cp0(cp0::BadVAddr);
  for (const Case& c : cases) EXPECT_EQ(f.cpu.translate(c.vaddr, c.write), c.paddr) << std::hex << c.vaddr;
  // The low byte of EntryHi is the current ASID; 5 makes entry 2 match.
  f.cpu.cp0Write(cp0::EntryHi, 5);
  // With 16 KB pages bit 14 picks the half: 0x606000 has it set, so the result is 0x204000 plus
  // the offset 0x2000.
  EXPECT_EQ(f.cpu.translate(0x00606000, false), 0x206000u);  // odd 16 KB page
  EXPECT_EQ(f.cpu.cp0(cp0::BadVAddr), badBefore);
}

TEST_F(TlbTest, ExceptionsAndTheirVectors) {
  struct Case {
    uint32_t insn;
    uint32_t vaddr;
    uint32_t code;
    uint32_t vector;
  };
  // The codes are Cause.ExcCode values: 1 modified, 2 TLB load, 3 TLB store. An address without a
  // matching entry uses the refill vector; a match that is invalid or clean uses the general one.
  const Case cases[] = {
      {lw(t1, 0, t0), 0x00500010, 2, 0x80000000},  // refill on load
      {sw(t1, 0, t0), 0x00500010, 3, 0x80000000},  // refill on store
      {lw(t1, 0, t0), 0x00401010, 2, 0x80000180},  // invalid
      {sw(t1, 0, t0), 0x00402010, 1, 0x80000180},  // modified
  };
  // The cases share one CPU, so a stop must not leave EXL set, or the second refill would go to
  // the general vector.
  for (const Case& c : cases) {
    const StopInfo s = access(c.insn, c.vaddr);
    EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(vector, c.vector);
    EXPECT_EQ(f.cpu.cp0(cp0::BadVAddr), c.vaddr);
    // EntryHi gets the address of the page pair, ready for a TLBWR: 0x00401010 becomes 0x00400000.
    // The left mask drops the ASID but keeps bit 12, which must be zero.
    EXPECT_EQ(f.cpu.cp0(cp0::EntryHi) & ~0xFFFull, c.vaddr & ~0x1FFFu);
    // Context holds the pair number from bit 4 up: 0x00500010 >> 13 is 0x280, stored as 0x2800.
    EXPECT_EQ(f.cpu.cp0(cp0::Context) & 0x7FFFF0, (c.vaddr >> 13) << 4);
  }
}

TEST_F(TlbTest, RefillWithExlSetUsesTheGeneralVector) {
  // Bit 1 of Status is EXL.
  f.cpu.cp0Write(cp0::Status, f.cpu.cp0(cp0::Status) | 2);
  access(lw(t1, 0, t0), 0x00500010);
  EXPECT_EQ(vector, 0x80000180u);
}

TEST_F(TlbTest, LoadsAndStoresGoThroughTheMapping) {
  f.mem.write32(0x100020, 0xCAFEF00D);
  const StopInfo s = access(lw(t1, 0x20, t0), 0x00400000);
  ASSERT_EQ(s.kind, StopInfo::Kind::Break);
  // LW sign-extends into the 64-bit register.
  EXPECT_EQ(f.cpu.gpr(t1), 0xFFFFFFFFCAFEF00Dull);
}

TEST_F(TlbTest, RemappingIsSeenByTheNextAccess) {
  f.mem.write32(0x100020, 1);
  f.mem.write32(0x300020, 2);
  ASSERT_EQ(access(lw(t1, 0x20, t0), 0x00400000).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t1), 1u);
  // Same virtual page, new frame: a translation remembered from the first access would still read
  // 1.
  f.cpu.setTlbEntry(0, {0, 0x00400000, lo(0x300000, kValid | kDirty | kGlobal), 0});
  ASSERT_EQ(access(lw(t1, 0x20, t0), 0x00400000).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t1), 2u);
  // A program's TLBWI dropping the mapping makes the same load miss.
  f.cpu.cp0Write(cp0::Index, 0);
  f.cpu.cp0Write(cp0::EntryHi, 0x00400000);
  f.cpu.cp0Write(cp0::EntryLo0, 0);
  f.cpu.cp0Write(cp0::EntryLo1, 0);
  // The first load must hit, so that the TLBWI has a mapping in use to drop. The second load is
  // word 3, hence the stop at 0x8001000C.
  f.code({lui(t0, 0x0040), lw(t1, 0x20, t0), tlbwi(), lw(t1, 0x20, t0), brk(1)});
  f.setPc(CpuFixture::kCode);
  const StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  EXPECT_EQ(s.pc, 0xFFFFFFFF8001000Cull);
}

TEST_F(TlbTest, CodeRunsFromAMappedPage) {
  // 0x80100000 is the kseg0 alias of physical 0x100000, which entry 0 maps at 0x00400000.
  f.put(0x80100000, {addiu(t1, zero, 42), brk(2)});
  f.setPc(0x00400000);
  const StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_EQ(s.pc, 0x00400004u);
  EXPECT_EQ(f.cpu.gpr(t1), 42u);
}

TEST_F(TlbTest, ProbeReadAndWriteIndexed) {
  f.cpu.cp0Write(cp0::EntryHi, 0x00402000);
  f.code({tlbp(), brk(1)});
  f.cpu.run(10);
  EXPECT_EQ(f.cpu.cp0(cp0::Index), 1u);
  f.cpu.cp0Write(cp0::EntryHi, 0x00700000);
  f.setPc(CpuFixture::kCode);
  f.cpu.run(10);
  // Bit 31 of Index reports that the probe found no match.
  EXPECT_NE(f.cpu.cp0(cp0::Index) & 0x80000000u, 0u);

  f.cpu.cp0Write(cp0::Index, 2);
  f.code({tlbr(), brk(1)});
  f.setPc(CpuFixture::kCode);
  f.cpu.run(10);
  EXPECT_EQ(f.cpu.cp0(cp0::PageMask), 0x6000u);
  EXPECT_EQ(f.cpu.cp0(cp0::EntryHi), 0x00600005u);
  EXPECT_EQ(f.cpu.cp0(cp0::EntryLo0), lo(0x200000, kValid | kDirty));

  // Rewrite entry 2 as global and see the mapping from any ASID.
  f.cpu.cp0Write(cp0::EntryLo0, lo(0x300000, kValid | kGlobal));
  // PageMask, EntryHi and Index still hold what the TLBR step left, so the TLBWI changes just the
  // two halves of entry 2.
  f.cpu.cp0Write(cp0::EntryLo1, lo(0x304000, kValid | kGlobal));
  f.code({tlbwi(), brk(1)});
  f.setPc(CpuFixture::kCode);
  f.cpu.run(10);
  EXPECT_EQ(f.cpu.translate(0x00600010, false), 0x300010u);
  EXPECT_EQ(f.cpu.tlbEntry(2).entryHi, 0x00600005u);
}

}  // namespace

namespace {

TEST(CpuWideAddressing, SixtyFourBitSegments) {
  CpuFixture f;
  f.cpu.cp0Write(cp0::Status, f.cpu.cp0(cp0::Status) | 0x80);              // KX
  EXPECT_EQ(f.cpu.translate(0x9000000000001234ull, false), 0x1234u);       // xkphys
  EXPECT_EQ(f.cpu.translate(0xFFFFFFFF80001234ull, false), 0x1234u);       // ckseg0
  EXPECT_EQ(f.cpu.translate(0x4000000000000000ull, false), std::nullopt);  // xksseg, unmapped
  uint32_t asked = 0;
  f.cpu.setVectorInstalled([&](uint32_t v) {
    asked = v;
    return false;
  });
  // Set directly, since LUI and ORI cannot produce an address with bit 32 set.
  f.cpu.setGpr(t0, 0x0000000100000000ull);
  f.code({lw(t1, 0, t0), brk(1)});
  const StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.code, 2u);
  EXPECT_EQ(asked, 0x80000080u);  // the 64-bit refill vector
  EXPECT_EQ(f.cpu.cp0(cp0::BadVAddr), 0x0000000100000000ull);
  // The pair number again starts at bit 4: 0x100000000 >> 13 is 0x80000, stored as 0x800000.
  EXPECT_EQ(f.cpu.cp0(cp0::XContext) & 0x1FFFFFFF0ull, (0x0000000100000000ull >> 13) << 4);
}

}  // namespace
