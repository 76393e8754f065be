// The module dialog's order: the comb sort's gaps and the order of equal
// file names.
#include "debug/code/source_file_picker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symbols/database/global_symbols.h"

namespace melotax {
namespace {

// 12 x 10000 / 13000 = 9 becomes 11; then the gaps shrink to 1.
TEST(SourceFilePicker, TheSortOfTwelveFilesStartsWithTheGapEleven) {
  std::vector<std::uint32_t> gaps;
  for (std::uint32_t gap = 12; gap > 1;) gaps.push_back(gap = NextCombGap(gap));
  EXPECT_EQ(gaps, (std::vector<std::uint32_t>{11, 8, 6, 4, 3, 2, 1}));
}

TEST(SourceFilePicker, TheCombSortOrdersByTheRuleItIsGiven) {
  const std::vector<std::string> names = {"",       "main.c", "util.c", "a.c", "report.c", "main.c", "zz.c",
                                          "init.s", "a.c",    "lib.c",  "b.c", "main.c",   "crt0.s"};
  std::vector<std::uint16_t> order;
  for (std::uint16_t module = 1; module < names.size(); ++module) order.push_back(module);
  CombSort(order,
           [&names](std::uint16_t a, std::uint16_t b) { return names[a] != names[b] ? names[a] < names[b] : a > b; });
  EXPECT_EQ(order, (std::vector<std::uint16_t>{8, 3, 10, 12, 7, 9, 11, 5, 1, 4, 2, 6}));
}

}  // namespace
}  // namespace melotax
