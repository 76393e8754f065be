// REPEAT{ takes a pass for every argument of its statement, up to the
// statement's limit of 40, each pass with its own argument as %0; the
// session then ends normally and writes its settings file. Under the
// sanitizer build a pass that read past its arguments stops the program.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"

namespace melotax::test {
namespace {

class RepeatScript : public BoardTest, public ::testing::WithParamInterface<int> {};

TEST_P(RepeatScript, EveryArgumentIsAPassOfItsOwn) {
  const int count = GetParam();
  std::string items, expected;
  for (int i = 1; i <= count; ++i) {
    items += (i > 1 ? "," : "") + std::to_string(100 + i);
    expected += "got " + std::to_string(100 + i) + "\n";
  }
  const ScriptRun run =
      board().RunScript("SALL\nREPEAT{ " + items + "\nPRINTF 'got %0\\n'\n}\n{END-TASK}", {.rows = 100});
  EXPECT_EQ(run.status, 0) << run.output;
  // What the passes printed (the block's own echoed line says "got %0").
  std::string passes;
  for (std::size_t at = run.output.find("got 1"); at != std::string::npos; at = run.output.find("got 1", at + 1))
    passes += run.output.substr(at, run.output.find('\n', at) + 1 - at);
  EXPECT_EQ(passes, expected) << run.output;
  EXPECT_TRUE(std::filesystem::exists(board().directory() / "VKDVR4300X.DAT")) << "the session did not end normally";
}

INSTANTIATE_TEST_SUITE_P(Arguments, RepeatScript, ::testing::Values(1, 10, 11, 21, 30, 40));

}  // namespace
}  // namespace melotax::test
