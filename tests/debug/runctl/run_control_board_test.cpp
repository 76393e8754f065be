// Breakpoints, G, T and P against the simulated board running the demo
// programs, in both byte orders.
#include <gtest/gtest.h>

#include <string>

#include "debug_session.h"
#include "execution.h"
#include "kernel/string_table.h"

namespace melotax {
namespace {

class BoardRun : public ::testing::TestWithParam<bool> {
 protected:
  void Load(const char* bigEndianElf, const char* littleEndianElf) {
    if (!session.StartOnBoard(GetParam(), GetParam() ? littleEndianElf : bigEndianElf)) {
      if (session.failure() == "no simulated board in this build") GTEST_SKIP() << session.failure();
      FAIL() << session.failure();
    }
  }
  void LoadDemo() { Load(MELOTAX_DEMO_EB, MELOTAX_DEMO_EL); }
  std::uint32_t Symbol(const char* name) {
    const auto address = session.SymbolAddress(name);
    EXPECT_TRUE(address.has_value()) << name;
    return address.value_or(0);
  }

  DebugSession session;
};

TEST_P(BoardRun, Probe) {
  LoadDemo();
  session.Type("BP main\nG\n");
  std::cout << session.TakeOutput() << "\n---\n";
  for (auto& s : session.statuses()) std::cout << "status: " << s << "\n";
  std::cout << std::hex << session.Pc() << " main " << Symbol("main") << "\n";
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, BoardRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });

}  // namespace
}  // namespace melotax
