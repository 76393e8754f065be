// The ELF loader: a generated executable in both byte orders, and malformed
// files that must fail with a message.
#include "board/elf_image.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A minimal executable: one PT_LOAD of 8 bytes (memory size 16) at
// 0x80010000, no sections.
std::vector<uint8_t> tinyElf(bool be) {
  // ELF header, one program header and the contents: 92 bytes. Fields not set below stay zero,
  // among them the section table's offset and count.
  std::vector<uint8_t> f(52 + 32 + 8, 0);
  auto put = [&](size_t at, uint32_t v, unsigned size) {
    // Byte k of the value goes to the far end for big-endian: with size 4, the low byte lands at
    // at + 3.
    for (unsigned k = 0; k < size; ++k) f[at + (be ? size - 1 - k : k)] = static_cast<uint8_t>(v >> (8 * k));
  };
  f[0] = 0x7F;
  f[1] = 'E';
  f[2] = 'L';
  f[3] = 'F';
  f[4] = 1;
  f[5] = be ? 2 : 1;
  f[6] = 1;
  put(16, 2, 2);
  put(18, 8, 2);
  put(20, 1, 4);
  put(24, 0x80010004, 4);  // entry
  put(28, 52, 4);          // phoff
  put(40, 52, 2);
  put(42, 32, 2);
  put(44, 1, 2);
  // The program header: PT_LOAD, file offset 84 (52 + 32), both addresses, then the file and
  // memory sizes.
  put(52, 1, 4);
  put(56, 84, 4);
  put(60, 0x80010000, 4);
  put(64, 0x80010000, 4);
  put(68, 8, 4);
  put(72, 16, 4);
  for (int k = 0; k < 8; ++k) f[84 + k] = static_cast<uint8_t>(0xA0 + k);
  return f;
}

TEST(ElfImage, LoadsSegmentsAndClearsTheirTail) {
  for (bool be : {true, false}) {
    const board::ElfImage image = board::ElfImage::fromBytes(tinyElf(be));
    EXPECT_EQ(image.bigEndian(), be);
    EXPECT_EQ(image.entry(), 0x80010004u);
    ASSERT_EQ(image.segments().size(), 1u);
    board::PhysicalMemory m(be);
    m.addRegion(0, 0x20000);
    // Dirties the tail, bytes 8 to 15 of the segment, so that reading zero there shows the loader
    // cleared it.
    m.write32(0x1000C, 0xFFFFFFFF);
    image.loadInto(m);
    EXPECT_EQ(m.read8(0x10000), 0xA0);
    EXPECT_EQ(m.read8(0x10007), 0xA7);
    EXPECT_EQ(m.read32(0x1000C), 0u);
  }
}

TEST(ElfImage, RejectsMalformedFiles) {
  auto truncated = tinyElf(true);
  // Keeps four of the eight segment bytes.
  truncated.resize(88);
  auto wrongMachine = tinyElf(true);
  // The low byte of the big-endian machine field: 3 instead of 8.
  wrongMachine[19] = 3;
  auto badOffset = tinyElf(true);
  // The top byte of the segment's file offset, making it 0x7F000054, far behind the end.
  badOffset[56] = 0x7F;
  const std::vector<std::vector<uint8_t>> files = {{}, {0x7F, 'E', 'L', 'F'}, truncated, wrongMachine, badOffset};
  for (const auto& file : files) EXPECT_THROW(board::ElfImage::fromBytes(file), std::runtime_error);
}

TEST(ElfImage, SegmentOutsideMemoryIsAnError) {
  const board::ElfImage image = board::ElfImage::fromBytes(tinyElf(true));
  board::PhysicalMemory m;
  // RAM ends at 0x1000 and the segment loads at physical 0x10000, so parsing succeeds and
  // loadInto() throws.
  m.addRegion(0, 0x1000);
  EXPECT_THROW(image.loadInto(m), std::runtime_error);
}

}  // namespace
