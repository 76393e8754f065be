// Lists code that the MIPS gcc compiled for the VR4300 and checks every listed
// instruction against objdump.
#include <sstream>

#include <gtest/gtest.h>

#include "debug/code/code_listing.h"
#include "tests/debug/fake_target.h"
#include "tests/isa/objdump_compare.h"

namespace melotax {
namespace {

constexpr const char* kProgram = R"(
struct node { struct node *next; long long key; double weight; };
static double table[16];
long long sum_keys(struct node *n) {
  long long s = 0;
  while (n) { s += n->key * 3 / (n->key | 1); n = n->next; }
  return s;
}
double weigh(struct node *n, int count) {
  double w = 1.0;
  for (int i = 0; i < count && n; ++i, n = n->next) {
    w = w * n->weight + table[i & 15] / (i + 1.5);
    if (w > 1e9) w = -w;
  }
  return w;
}
unsigned mix(unsigned a, unsigned b) { return (a << 7 | a >> 25) ^ (b * 2654435761u) ^ (a >> (b & 31)); }
int pick(int x) {
  switch (x) { case 0: return 11; case 1: return 27; case 2: return 3; case 3: return 99; default: return x; }
}
)";

// The parameter is the ABI name handed to the compile helper, so the whole comparison runs once
// per ABI.
class CompiledCode : public ::testing::TestWithParam<const char*> {};

TEST_P(CompiledCode, ListingAgreesWithObjdump) {
  if (!test::HaveMipsBinutils()) GTEST_SKIP() << "mips-linux-gnu tools not installed";
  const std::vector<std::uint32_t> words = test::CompileToWords(kProgram, "vr4300", GetParam());
  // This also guards the size() - 1 below, which would wrap for an empty result.
  ASSERT_GT(words.size(), 40u) << "mips-linux-gnu-gcc failed";
  constexpr std::uint32_t kBase = 0x80001000;
  test::FakeTarget target;
  for (std::size_t i = 0; i < words.size(); ++i) target.memory[kBase + 4 * static_cast<std::uint32_t>(i)] = words[i];

  // The listing includes its end address, so this is the address of the last word itself: 41 words
  // would end at 800010A0.
  const std::uint32_t end = kBase + 4 * static_cast<std::uint32_t>(words.size() - 1);
  ASSERT_EQ(ListCode({kBase, end}, 0, target, target), std::nullopt);
  // objdump gets the same base address, so that branch and jump targets printed as addresses can
  // agree.
  const std::vector<std::string> theirs = test::ObjdumpInstructions(words, "4300", kBase);

  std::istringstream lines(target.output);
  std::string line;
  std::getline(lines, line);  // the listing starts with a line feed
  // The target has no labels or source lines, so each word gives one line and line i pairs with
  // theirs[i]. A label added to the target would shift the pairs after it.
  for (std::size_t i = 0; i < words.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    const std::string ours = line.substr(kDisasmTextColumn);
    EXPECT_TRUE(test::AgreesWithObjdump(ours, theirs[i], words[i])) << line << "  vs objdump: " << theirs[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Abis, CompiledCode, ::testing::Values("32", "64"));

}  // namespace
}  // namespace melotax
