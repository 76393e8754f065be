/*
 * Runs the U command family against an in-memory target and compares the console text, the shown
 * addresses and the returned messages. One FakeTarget fills all three interface roles of the
 * context, so command output collects in target.output and window moves collect in target.shown.
 * Argument text that starts with X, in either case, lists code to the console; other text moves
 * the code window. Success is an empty optional. Output is appended, so a test that runs two
 * listings and compares each has to clear it in between.
 */
#include "debug/code/code_listing.h"

#include <gtest/gtest.h>

#include "debug/code/code_position_stack.h"
#include "tests/debug/fake_target.h"

namespace melotax {
namespace {

class CodeListing : public ::testing::Test {
 protected:
  test::FakeTarget target;
  // target must stay declared before context, which is built from it. The last two values are the
  // PC and the console rows.
  CodeCommandContext context{target, target, target, test::HexEvaluator(), 0x80000040, 6};

  void SetUp() override {
    // Addresses after these five words are mapped but hold nothing, so they list as unreadable.
    target.memory = {{0x80000000, 0x27BDFFE8},
                     {0x80000004, 0xAFBF0014},
                     {0x80000008, 0x0C000400},
                     {0x8000000C, 0x00000000},
                     {0x80000010, 0x03E00008}};
  }
};

// Address and word take eight digits each, so with the gaps the text starts at 8 + 1 + 8 + 4 = 21.
// Immediates print as signed hexadecimal: FFE8 is -18, or -24 in decimal.
TEST_F(CodeListing, DisasmLineHasFixedColumns) {
  const std::string line = FormatDisasmLine(0x80000000, target);
  EXPECT_EQ(line, "80000000 27BDFFE8    ADDIU\tr29,r29,-18");
  EXPECT_EQ(line.find("ADDIU"), kDisasmTextColumn);
  // Unreadable memory: the word as all ones and "???".
  EXPECT_EQ(FormatDisasmLine(0x80000020, target), "80000020 FFFFFFFF    ???");
}

TEST_F(CodeListing, ListingIncludesTheEndAddress) {
  EXPECT_EQ(UCommand("X 80000000,80000008", context), std::nullopt);
  // For the JAL, the jump field 400 is shifted left by two to 1000 and joined to the top four
  // address bits, giving 80001000.
  EXPECT_EQ(target.output,
            "\n80000000 27BDFFE8    ADDIU\tr29,r29,-18"
            "\n80000004 AFBF0014    SW\tr31,14(r29)"
            "\n80000008 0C000400    JAL\t80001000");
}

TEST_F(CodeListing, ListingShowsLabelsAndSourceLines) {
  target.labels[0x80000000] = "main";
  target.sourceLines[0x80000000] = "main.c:12  int main(void) {";
  EXPECT_EQ(UCommand("x80000000,80000000", context), std::nullopt);
  EXPECT_EQ(target.output, "\nmain:\nmain.c:12  int main(void) {\n80000000 27BDFFE8    ADDIU\tr29,r29,-18");
}

TEST_F(CodeListing, ListingWithoutEndFillsTheConsoleLessOneRow) {
  target.labels[0x80000004] = "next";
  EXPECT_EQ(UCommand("X 80000000", context), std::nullopt);
  // Six rows: five rows are listed, the label counting as one.
  EXPECT_EQ(target.output,
            "\n80000000 27BDFFE8    ADDIU\tr29,r29,-18"
            "\nnext:\n80000004 AFBF0014    SW\tr31,14(r29)"
            "\n80000008 0C000400    JAL\t80001000"
            "\n8000000C 00000000    NOP");
}

TEST_F(CodeListing, ListingStartsAtTheViewOrThePc) {
  target.topAddress = 0x80000010;
  EXPECT_EQ(UCommand("X ,80000010", context), std::nullopt);
  EXPECT_EQ(target.output, "\n80000010 03E00008    JR\tr31");
  target.output.clear();
  context.pc = 0x8000000C;
  EXPECT_EQ(UCommand("X .,8000000C", context), std::nullopt);
  EXPECT_EQ(target.output, "\n8000000C 00000000    NOP");
}

TEST_F(CodeListing, ListingErrors) {
  EXPECT_EQ(UCommand("X 80000008,80000000", context), DebugMessage::AddressError);
  EXPECT_EQ(UCommand("X zz", context), DebugMessage::AddressError);
  // 8000FFFC is mapped but has no word, so it is listed as unreadable. The next address, 80010000,
  // is unmapped and ends the listing with an error after that output.
  EXPECT_EQ(UCommand("X 8000FFFC,80010004", context), DebugMessage::MapError);
  EXPECT_NE(target.output.find("8000FFFC FFFFFFFF    ???"), std::string::npos);
}

TEST_F(CodeListing, BreakKeyStopsTheListing) {
  target.breakAfterChecks = 5;  // checked after each phase: the sixth check, after the second line, stops
  EXPECT_EQ(UCommand("X 80000000,80000010", context), std::nullopt);
  EXPECT_EQ(target.output, "\n80000000 27BDFFE8    ADDIU\tr29,r29,-18\n80000004 AFBF0014    SW\tr31,14(r29)");
}

TEST_F(CodeListing, ListingEndsAtTheTopOfMemory) {
  class AllMapped : public test::FakeTarget {
    bool IsMapped(std::uint32_t) const override { return true; }
  } top;
  // FFFFFFFC plus 4 wraps to 0, which is still below the end address, so comparing the next
  // address with the end is not enough to stop here.
  EXPECT_EQ(ListCode({0xFFFFFFF8, 0xFFFFFFFF}, 10, top, top), std::nullopt);
  EXPECT_EQ(top.output, "\nFFFFFFF8 FFFFFFFF    ???\nFFFFFFFC FFFFFFFF    ???");
}

TEST_F(CodeListing, UShowsDisassemblyInTheCodeWindow) {
  EXPECT_EQ(UCommand(" 80000008", context), std::nullopt);
  EXPECT_EQ(UCommand("", context), std::nullopt);    // disassembly view: stays at its address
  EXPECT_EQ(UCommand(" .", context), std::nullopt);  // the PC
  // ShowDisassemblyAt switches the fake back to disassembly view, so source view has to be set
  // right before the call it is meant for.
  target.disassemblyView = false;
  EXPECT_EQ(UCommand("", context), std::nullopt);  // source view: the PC
  EXPECT_EQ(target.shown, (std::vector<std::uint32_t>{0x80000008, 0x80000008, 0x80000040, 0x80000040}));
  EXPECT_EQ(UCommand(" 10", context), DebugMessage::MapError);
  EXPECT_EQ(UCommand(" what", context), DebugMessage::AddressError);
}

TEST_F(CodeListing, PositionStackKeepsTheLastEight) {
  CodeAddressStack stack;
  // The first of the nine pushes, 80000000, is the one dropped: the pops show 80000020 down to
  // 80000004, and one more finds nothing.
  for (std::uint32_t i = 0; i < 9; ++i) {
    target.topAddress = 0x80000000 + 4 * i;
    ASSERT_EQ(UPushCommand("", stack, context), std::nullopt);
  }
  EXPECT_EQ(stack.Count(), 8);
  for (std::uint32_t i = 8; i >= 1; --i) {
    ASSERT_EQ(UPopCommand(stack, context), std::nullopt);
    EXPECT_EQ(target.shown.back(), 0x80000000 + 4 * i);
  }
  EXPECT_EQ(UPopCommand(stack, context), DebugMessage::NoCodePosition);
  EXPECT_EQ(UEndCommand(stack, context), DebugMessage::NoCodePosition);
}

TEST_F(CodeListing, PositionStackWorksInDisassemblyViewOnly) {
  CodeAddressStack stack;
  // The push saves the old top, 80000100, before moving to 80000010, which is why UEND shows
  // 80000100.
  ASSERT_EQ(UPushCommand(" 80000010", stack, context), std::nullopt);
  EXPECT_EQ(target.shown.back(), 0x80000010u);
  ASSERT_EQ(UEndCommand(stack, context), std::nullopt);  // UEND keeps the entry
  EXPECT_EQ(target.shown.back(), 0x80000100u);
  EXPECT_EQ(stack.Count(), 1);
  target.disassemblyView = false;
  EXPECT_EQ(UPushCommand("", stack, context), DebugMessage::NoCodePosition);
  EXPECT_EQ(UPopCommand(stack, context), DebugMessage::NoCodePosition);
  EXPECT_EQ(stack.Count(), 1);
}

}  // namespace
}  // namespace melotax
