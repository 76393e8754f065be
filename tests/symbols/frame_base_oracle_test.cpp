// The frame bases and changing variable locations read from real compiler
// output, held against what the same program's call-frame table says
// (readelf): for today's compilers a function's frame base is its canonical
// frame address at every instruction, prologue and epilogue included.
#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "symbols/readers/load_object.h"
#include "tests/support/program_paths.h"
#include "tests/symbols/binutils_oracle.h"
#include "tests/symbols/fake_load_target.h"

namespace melotax::testing {
namespace {

struct ProgramCase {
  const char* program;
  bool little;
  const char* label;

  std::string path() const { return test::MipsProgram(program, little); }
};

class FrameBaseOracle : public ::testing::TestWithParam<ProgramCase> {
 protected:
  void SetUp() override {
    db.settings.targetLittleEndian = GetParam().little;
    LoadContext ctx(db, target);
    ctx.toolchain = kToolchainGnu;
    const LoadResult result = LoadObjectFile(ctx, GetParam().path(), true);
    ASSERT_TRUE(result.Ok()) << LoadDetailText(result, false);
    db.SortSymbolIndex();
    frames = ParseFrameTables(
        RunTool("mips-linux-gnu-readelf --debug-dump=frames-interp " + GetParam().path() + " 2>/dev/null"));
    ASSERT_FALSE(frames.empty());
  }

  uint32_t Address(const char* name) {
    uint32_t address = 0;
    EXPECT_TRUE(db.globals.LookupAddress(name, address)) << name;
    return address;
  }

  SymbolDb db;
  FakeLoadTarget target;
  std::vector<OracleFrame> frames;
};

TEST_P(FrameBaseOracle, TheFrameBaseIsTheCanonicalFrameAddressAtEveryInstruction) {
  int checked = 0;
  for (const OracleFrame& frame : frames) {
    for (uint32_t pc = frame.low; pc < frame.high; pc += 4) {
      const OracleFrameRow& row = frame.RowAt(pc);
      const std::optional<FrameBaseRule> rule = db.frameBases.RuleAt(pc);
      ASSERT_TRUE(rule) << std::hex << pc;
      EXPECT_EQ(rule->reg, row.cfaRegister) << std::hex << pc;
      EXPECT_EQ(rule->offset, row.cfaOffset) << std::hex << pc;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// Code the debug information does not describe has no frame base.
TEST_P(FrameBaseOracle, AssemblerFunctionsHaveNone) {
  EXPECT_FALSE(db.frameBases.RuleAt(Address("smashed_frame")));
  EXPECT_FALSE(db.frameBases.RuleAt(Address("orvan_syscall")));
  EXPECT_FALSE(db.frameBases.RuleAt(Address("_start")));
}

// An optimised program's parameter starts in its argument register and moves
// to a register the calls keep; the unoptimised one stays in its stack slot.
TEST_P(FrameBaseOracle, AnOptimisedParameterMovesFromItsArgumentRegister) {
  const uint32_t start = Address("depth_sum");
  const uint32_t block = db.scopes.InnermostScopeOf(start);
  ASSERT_NE(block, 0u);
  uint32_t n = 0;
  for (uint32_t i = block; i < db.scopes.Count() && !n; ++i)
    if (db.scopes.Record(i).kind == kRegisterVariable || db.scopes.Record(i).kind == kFrameVariable)
      if (db.scopes.RecordName(i) == "n") n = i;
  ASSERT_NE(n, 0u);
  const bool optimised = std::string(GetParam().label).ends_with("O2");
  ASSERT_EQ(db.scopes.HasLocationPieces(n), optimised);
  if (!optimised) return;
  const std::optional<LocationPiece> entry = db.scopes.LocationAt(n, start);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, kRegisterVariable);
  EXPECT_EQ(entry->value, 4u);
  bool kept = false;
  for (uint32_t pc = start; pc < start + 0x100; pc += 4)
    if (std::optional<LocationPiece> piece = db.scopes.LocationAt(n, pc))
      kept = kept || (piece->kind == kRegisterVariable && piece->value >= 16 && piece->value <= 23);
  EXPECT_TRUE(kept);
}

INSTANTIATE_TEST_SUITE_P(CallsPrograms, FrameBaseOracle,
                         ::testing::Values(ProgramCase{"calls", false, "BigO0"}, ProgramCase{"calls", true, "LittleO0"},
                                           ProgramCase{"calls-o2", false, "BigO2"},
                                           ProgramCase{"calls-o2", true, "LittleO2"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace melotax::testing
