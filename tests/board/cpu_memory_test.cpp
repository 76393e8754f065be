// Loads and stores in both byte orders: extension, the unaligned
// left/right forms, doublewords, LL/SC, and bus errors.
#include <array>

#include "tests/board/cpu_fixture.h"

using namespace mips;
using board::StopInfo;

namespace {

constexpr uint32_t kData = 0x80020000;
// The physical side of the address that the programs build with lui(t0, 0x8002). Tests use it to
// fill and inspect RAM without going through CPU loads and stores.
constexpr uint32_t kDataPhys = 0x20000;

// The instruction is a finished word, built when the parameters are listed. The expected value is
// the low half of t1; the test sign-extends it.
struct Unaligned {
  bool bigEndian;
  uint32_t insn;  // uses t1, offset from t0
  uint32_t expected;
};

class UnalignedLoad : public ::testing::TestWithParam<Unaligned> {};

// The old register value has four distinct bytes, so each kept byte can be told apart. Big-endian
// LWL at offset 1 puts 11 22 33 on top and keeps DD, giving 0x112233DD. The upper half starts as
// all ones, so this result also shows that the merged word is sign-extended again.
TEST_P(UnalignedLoad, MergesIntoTheRegister) {
  const Unaligned& c = GetParam();
  CpuFixture f(c.bigEndian);
  const uint8_t bytes[4] = {0x00, 0x11, 0x22, 0x33};
  f.mem.writeBlock(kDataPhys, bytes, 4);
  f.code({lui(t0, 0x8002), c.insn, brk(1)});
  f.cpu.setGpr(t1, 0xFFFFFFFFAABBCCDDull);
  ASSERT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t1), static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(c.expected))));
}

// The byte orders mirror each other: the whole word is loaded by LWL at 0 and LWR at 3 in
// big-endian, and by LWL at 3 and LWR at 0 in little-endian.
INSTANTIATE_TEST_SUITE_P(
    Orders, UnalignedLoad,
    ::testing::Values(Unaligned{true, lwl(t1, 0, t0), 0x00112233}, Unaligned{true, lwl(t1, 1, t0), 0x112233DD},
                      Unaligned{true, lwl(t1, 2, t0), 0x2233CCDD}, Unaligned{true, lwl(t1, 3, t0), 0x33BBCCDD},
                      Unaligned{true, lwr(t1, 0, t0), 0xAABBCC00}, Unaligned{true, lwr(t1, 1, t0), 0xAABB0011},
                      Unaligned{true, lwr(t1, 2, t0), 0xAA001122}, Unaligned{true, lwr(t1, 3, t0), 0x00112233},
                      Unaligned{false, lwl(t1, 0, t0), 0x00BBCCDD}, Unaligned{false, lwl(t1, 1, t0), 0x1100CCDD},
                      Unaligned{false, lwl(t1, 2, t0), 0x221100DD}, Unaligned{false, lwl(t1, 3, t0), 0x33221100},
                      Unaligned{false, lwr(t1, 0, t0), 0x33221100}, Unaligned{false, lwr(t1, 1, t0), 0xAA332211},
                      Unaligned{false, lwr(t1, 2, t0), 0xAABB3322}, Unaligned{false, lwr(t1, 3, t0), 0xAABBCC33}));

// The expected value is given as bytes in address order and not as a word, so it reads the same
// way for both byte orders.
struct UnalignedStoreCase {
  bool bigEndian;
  uint32_t insn;
  std::array<uint8_t, 4> expected;
};

class UnalignedStore : public ::testing::TestWithParam<UnalignedStoreCase> {};

// Stores part of 0xAABBCCDD over 00 11 22 33. Big-endian SWL at offset 1 writes AA BB CC to the
// last three bytes and must leave the first one alone.
TEST_P(UnalignedStore, ReplacesOnlyItsBytes) {
  const UnalignedStoreCase& c = GetParam();
  CpuFixture f(c.bigEndian);
  const uint8_t bytes[4] = {0x00, 0x11, 0x22, 0x33};
  f.mem.writeBlock(kDataPhys, bytes, 4);
  f.code({lui(t0, 0x8002), c.insn, brk(1)});
  f.cpu.setGpr(t1, 0xFFFFFFFFAABBCCDDull);
  ASSERT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
  std::array<uint8_t, 4> got{};
  f.mem.readBlock(kDataPhys, got.data(), 4);
  EXPECT_EQ(got, c.expected);
}

using B = std::array<uint8_t, 4>;
// At its shortest, SWL stores the register's top byte, AA, and SWR its lowest byte, DD; the byte
// order decides at which end of the word that happens.
INSTANTIATE_TEST_SUITE_P(Orders, UnalignedStore,
                         ::testing::Values(UnalignedStoreCase{true, swl(t1, 0, t0), B{0xAA, 0xBB, 0xCC, 0xDD}},
                                           UnalignedStoreCase{true, swl(t1, 1, t0), B{0x00, 0xAA, 0xBB, 0xCC}},
                                           UnalignedStoreCase{true, swl(t1, 3, t0), B{0x00, 0x11, 0x22, 0xAA}},
                                           UnalignedStoreCase{true, swr(t1, 0, t0), B{0xDD, 0x11, 0x22, 0x33}},
                                           UnalignedStoreCase{true, swr(t1, 2, t0), B{0xBB, 0xCC, 0xDD, 0x33}},
                                           UnalignedStoreCase{true, swr(t1, 3, t0), B{0xAA, 0xBB, 0xCC, 0xDD}},
                                           UnalignedStoreCase{false, swl(t1, 0, t0), B{0xAA, 0x11, 0x22, 0x33}},
                                           UnalignedStoreCase{false, swl(t1, 2, t0), B{0xCC, 0xBB, 0xAA, 0x33}},
                                           UnalignedStoreCase{false, swl(t1, 3, t0), B{0xDD, 0xCC, 0xBB, 0xAA}},
                                           UnalignedStoreCase{false, swr(t1, 0, t0), B{0xDD, 0xCC, 0xBB, 0xAA}},
                                           UnalignedStoreCase{false, swr(t1, 1, t0), B{0x00, 0xDD, 0xCC, 0xBB}},
                                           UnalignedStoreCase{false, swr(t1, 3, t0), B{0x00, 0x11, 0x22, 0xDD}}));

TEST(CpuMemory, UnalignedDoublewordPairsReadAnyAddress) {
  for (bool be : {true, false}) {
    CpuFixture f(be);
    uint8_t bytes[24];
    for (int k = 0; k < 24; ++k) bytes[k] = static_cast<uint8_t>(0x10 + k);
    f.mem.writeBlock(kDataPhys, bytes, sizeof bytes);
    for (int offset = 0; offset < 8; ++offset) {
      // The left form reaches the most significant byte, which is at the lowest address in
      // big-endian and at the highest in little-endian. So the two instructions swap places with
      // the byte order, while the pair still covers offset to offset + 7.
      const uint32_t left = be ? ldl(t1, offset, t0) : ldr(t1, offset, t0);
      const uint32_t right = be ? ldr(t1, offset + 7, t0) : ldl(t1, offset + 7, t0);
      f.code({lui(t0, 0x8002), left, right, brk(1)});
      // The program is rewritten for each offset and run again on the same CPU, so the PC must go
      // back to the start.
      f.setPc(CpuFixture::kCode);
      ASSERT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
      uint64_t expected = 0;
      for (int k = 0; k < 8; ++k) {
        // Widened to 64 bits before the shift, which goes up to 56. Big-endian at offset 3 expects
        // 0x131415161718191A.
        const uint64_t byte = bytes[offset + k];
        expected |= be ? byte << (56 - 8 * k) : byte << (8 * k);
      }
      EXPECT_EQ(f.cpu.gpr(t1), expected) << "offset " << offset << (be ? " BE" : " LE");
    }
  }
}

TEST(CpuMemory, SubwordLoadsExtendAsTheirOpcodeSays) {
  struct Case {
    uint32_t op;
    uint64_t expected;
  };
  // The first byte has its top bit set, and in big-endian it leads every size of load. Signed and
  // unsigned forms therefore give different upper bits, except LD, which fills the register.
  const Case cases[] = {
      {0x20, 0xFFFFFFFFFFFFFF80ull},  // LB
      {0x24, 0x80},                   // LBU
      {0x21, 0xFFFFFFFFFFFF8081ull},  // LH
      {0x25, 0x8081},                 // LHU
      {0x23, 0xFFFFFFFF80818283ull},  // LW
      {0x27, 0x80818283},             // LWU
      {0x37, 0x8081828384858687ull},  // LD
  };
  for (const Case& c : cases) {
    CpuFixture f(true);
    const uint8_t bytes[8] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87};
    f.mem.writeBlock(kDataPhys, bytes, 8);
    f.code({lui(t0, 0x8002), i(c.op, t1, t0, 0), brk(1)});
    ASSERT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
    EXPECT_EQ(f.cpu.gpr(t1), c.expected) << c.op;
  }
}

TEST(CpuMemory, LittleEndianWordsKeepTheirBytesInAddressOrder) {
  CpuFixture f(false);
  f.code({lui(t0, 0x8002), lui(t1, 0x1122), ori(t1, t1, 0x3344), sw(t1, 0, t0), brk(1)});
  ASSERT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
  uint8_t got[4];
  f.mem.readBlock(kDataPhys, got, 4);
  // 0x11223344 lies in memory as 44 33 22 11.
  EXPECT_EQ(got[0], 0x44);
  EXPECT_EQ(got[3], 0x11);
  EXPECT_EQ(f.cpu.cp0(board::cp0::Config) & 0x8000, 0u);
}

TEST(CpuMemory, StoreConditionalSucceedsOnlyAfterLoadLinked) {
  CpuFixture f;
  f.installed.insert(0x80000180);
  // Register 14 is EPC. The handler skips the SYSCALL, so the ERET is what separates the last LL
  // from its SC.
  f.put(0x80000180, {mfc0(k0, 14), addiu(k0, k0, 4), mtc0(k0, 14), eret()});
  f.code({lui(t0, 0x8002), addiu(t1, zero, 5), i(0x38, t1, t0, 0),                // SC without LL: fails
          i(0x30, t2, t0, 0), addiu(t2, t2, 1), i(0x38, t2, t0, 0),               // LL, SC: succeeds
          i(0x30, t3, t0, 0), syscall(), addiu(t4, zero, 3), i(0x38, t4, t0, 0),  // ERET breaks the link
          brk(1)});
  ASSERT_EQ(f.cpu.run(100).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t1), 0u);
  EXPECT_EQ(f.cpu.gpr(t2), 1u);
  EXPECT_EQ(f.cpu.gpr(t4), 0u);
  // Shows which stores took effect. Had the first SC written its 5, the LL and increment would
  // have left 6; had the last one succeeded, this would be 3.
  EXPECT_EQ(f.mem.read32(kDataPhys), 1u);
  // LLAddr holds the physical address shifted right by 4, here 0x2000.
  EXPECT_EQ(f.cpu.cp0(board::cp0::LLAddr), kDataPhys >> 4);
}

TEST(CpuMemory, UnmappedPhysicalAddressesAreBusErrors) {
  CpuFixture f;
  // kseg1 needs no TLB entry, so translation succeeds and the access fails only because RAM ends
  // at 0x00800000.
  f.code({lui(t0, 0xA100), lw(t1, 0, t0), brk(1)});  // physical 0x01000000, beyond RAM
  const StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  // A failed data access is code 7; the failed instruction fetch below is code 6.
  EXPECT_EQ(s.code, 7u);
  f.setPc(0xA1000000);
  EXPECT_EQ(f.cpu.run(10).code, 6u);
}

TEST(CpuMemory, PhysicalMemoryRejectsOverlapsAndAnswersAllOnesOutside) {
  board::PhysicalMemory m;
  m.addRegion(0x1000, 0x1000);
  EXPECT_THROW(m.addRegion(0x1800, 0x1000), std::invalid_argument);
  // Would run past the top of the 32-bit address space.
  EXPECT_THROW(m.addRegion(0xFFFFF000, 0x2000), std::invalid_argument);
  EXPECT_THROW(m.addRegion(0, 0), std::invalid_argument);
  EXPECT_TRUE(m.mapped(0x1FFC, 4));
  // The region ends at 0x1FFF, so a word at 0x1FFC just fits, while one at 0x1FFE has two bytes
  // outside and does not count as mapped.
  EXPECT_FALSE(m.mapped(0x1FFE, 4));
  EXPECT_EQ(m.read32(0x1FFE), 0xFFFFFFFFu);
  EXPECT_FALSE(m.write32(0x1FFE, 0));
  uint8_t block[4] = {1, 2, 3, 4};
  // A block that is partly outside reports failure but still stores the bytes that fit: 1 and 2
  // are read back below, followed by 0xFF for the unmapped part. A false result therefore doesn't
  // mean that memory is unchanged.
  EXPECT_FALSE(m.writeBlock(0x1FFE, block, 4));
  uint8_t back[4];
  EXPECT_FALSE(m.readBlock(0x1FFE, back, 4));
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 2);
  EXPECT_EQ(back[2], 0xFF);
}

}  // namespace
