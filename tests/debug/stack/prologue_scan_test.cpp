// The prologue scanner over the functions of real compiler output, unoptimised
// and optimised, both byte orders: the instruction words as objdump shows
// them, and for the answer the call-frame table the compiler wrote for the
// same functions (readelf): the frame size, where each register is saved,
// and from which instruction on.
#include "debug/stack/prologue_scan.h"

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/program_paths.h"
#include "tests/symbols/binutils_oracle.h"

namespace melotax {
namespace {

using testing::OracleFrame;
using testing::OracleFrameRow;

struct ProgramCase {
  const char* program;
  bool little;
  const char* label;

  std::string path() const { return test::MipsProgram(program, little); }
};

// The code words of a program as objdump disassembles them.
std::map<std::uint32_t, std::uint32_t> CodeWords(const std::string& path) {
  std::map<std::uint32_t, std::uint32_t> words;
  std::istringstream in(testing::RunTool("mips-linux-gnu-objdump -d " + path));
  static const std::regex row(R"(^([0-9a-f]{8}):\s+([0-9a-f]{8})\s)");
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, row))
      words[static_cast<std::uint32_t>(std::stoul(m[1], nullptr, 16))] =
          static_cast<std::uint32_t>(std::stoul(m[2], nullptr, 16));
  return words;
}

class PrologueScanOracle : public ::testing::TestWithParam<ProgramCase> {
 protected:
  void SetUp() override {
    words = CodeWords(GetParam().path());
    ASSERT_FALSE(words.empty());
    frames = testing::ParseFrameTables(
        testing::RunTool("mips-linux-gnu-readelf --debug-dump=frames-interp " + GetParam().path() + " 2>/dev/null"));
    ASSERT_GT(frames.size(), 10u);
  }

  PrologueFacts Scan(std::uint32_t start, std::uint32_t end) const {
    return ScanPrologue(start, end, [this](std::uint32_t address) {
      auto found = words.find(address);
      return found == words.end() ? 0u : found->second;
    });
  }

  // The frame size the table gives: the largest offset of the frame address
  // from the stack or frame pointer.
  static std::uint32_t FrameSize(const OracleFrame& frame) {
    std::int32_t size = 0;
    for (const OracleFrameRow& row : frame.rows) size = std::max(size, row.cfaOffset);
    return static_cast<std::uint32_t>(size);
  }

  // The first row holding every save the function makes: the end of its prologue.
  static const OracleFrameRow* PrologueEnd(const OracleFrame& frame) {
    std::size_t most = 0;
    for (const OracleFrameRow& row : frame.rows) most = std::max(most, row.saved.size());
    for (const OracleFrameRow& row : frame.rows)
      if (row.saved.size() == most) return &row;
    return nullptr;
  }

  std::map<std::uint32_t, std::uint32_t> words;
  std::vector<OracleFrame> frames;
};

TEST_P(PrologueScanOracle, FrameSizeAndSaveSlotsOfEveryFunction) {
  int framed = 0, frameless = 0;
  for (const OracleFrame& frame : frames) {
    const PrologueFacts facts = Scan(frame.low, frame.high);
    const std::uint32_t size = FrameSize(frame);
    SCOPED_TRACE(::testing::Message() << std::hex << "function at " << frame.low);
    EXPECT_EQ(facts.allocationAddress.has_value(), size != 0);
    EXPECT_EQ(facts.frameSize, size);
    (size ? framed : frameless)++;
    // The general registers (the scan does not follow floating-point saves).
    std::map<unsigned, std::int32_t> saved;
    for (const OracleFrameRow& row : frame.rows)
      for (const auto& [reg, offset] : row.saved)
        if (reg < 32) saved.emplace(reg, offset);
    for (unsigned reg = 0; reg < 32; ++reg) {
      auto found = saved.find(reg);
      if (found == saved.end()) {
        EXPECT_FALSE(facts.saveOffset[reg]) << "r" << reg;
        continue;
      }
      ASSERT_TRUE(facts.saveOffset[reg]) << "r" << reg;
      EXPECT_EQ(*facts.saveOffset[reg], static_cast<std::int32_t>(size) + found->second) << "r" << reg;
    }
  }
  EXPECT_GT(framed, 10);
  if (std::string(GetParam().label).ends_with("O2")) {
    EXPECT_GT(frameless, 0) << "leaves without a frame";
  }
}

// Instruction by instruction through each prologue: the frame exists from
// the instruction after the allocation on, and every save the table knows
// at an address the scan has seen too, in the same slot (the table may
// name a save an instruction or two late, never early).
TEST_P(PrologueScanOracle, WhatThePrologueHasDoneAtEachInstruction) {
  for (const OracleFrame& frame : frames) {
    const std::uint32_t size = FrameSize(frame);
    const OracleFrameRow* end = PrologueEnd(frame);
    ASSERT_NE(end, nullptr);
    for (std::uint32_t pc = frame.low; pc <= end->address && pc < frame.high; pc += 4) {
      SCOPED_TRACE(::testing::Message() << std::hex << "function at " << frame.low << ", pc " << pc);
      const OracleFrameRow& row = frame.RowAt(pc);
      const PrologueFacts facts = Scan(frame.low, pc);
      EXPECT_EQ(facts.FrameAllocatedAt(pc), row.cfaOffset > 0);
      for (const auto& [reg, offset] : row.saved) {
        if (reg >= 32) continue;
        ASSERT_TRUE(facts.saveOffset[reg]) << "r" << reg;
        EXPECT_EQ(*facts.saveOffset[reg], static_cast<std::int32_t>(size) + offset) << "r" << reg;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CallsPrograms, PrologueScanOracle,
                         ::testing::Values(ProgramCase{"calls", false, "BigO0"}, ProgramCase{"calls", true, "LittleO0"},
                                           ProgramCase{"calls-o2", false, "BigO2"},
                                           ProgramCase{"calls-o2", true, "LittleO2"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Words the scan must not take for a prologue.
struct WordsCase {
  const char* what;
  std::vector<std::uint32_t> words;
  bool frame;
  std::uint32_t size;
};

class PrologueWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(PrologueWords, FrameOrNot) {
  const std::vector<std::uint32_t>& w = GetParam().words;
  const PrologueFacts facts = ScanPrologue(0x1000, 0x1000 + 4 * static_cast<std::uint32_t>(w.size()),
                                           [&](std::uint32_t a) { return w[(a - 0x1000) / 4]; });
  EXPECT_EQ(facts.allocationAddress.has_value(), GetParam().frame);
  EXPECT_EQ(facts.frameSize, GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrologueWords,
                         ::testing::Values(
                             // lui sp,0x8008; addiu sp,sp,-16 loads the stack pointer: a start file, no frame.
                             WordsCase{"StartFileLoadsTheStackPointer", {0x3C1D8008, 0x27BDFFF0, 0x03A0F025}, false, 0},
                             // jr ra; addiu sp,sp,-8 (delay slot): past a jump nothing is a prologue.
                             WordsCase{"NothingPastAJump", {0x03E00008, 0x27BDFFF8}, false, 0},
                             // addiu sp,sp,16 gives the frame back.
                             WordsCase{"ARaisedStackIsNoFrame", {0x27BD0010, 0x03E00008}, false, 0},
                             // sll; addu; addiu sp,sp,-56: scheduled work before the allocation.
                             WordsCase{"WorkBeforeTheAllocation", {0x00041040, 0x00441021, 0x27BDFFC8}, true, 56}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace melotax
