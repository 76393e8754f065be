// Shift+F6 completes the word before the cursor from the program's global
// names: the list dialog gets every name that starts with it (a leading '_'
// of a name ignored), in address order. melotax-script's list dialog logs
// each line it is handed and then cancels.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

class SymbolCompletionScript : public BoardTest {
 protected:
  // The lines the list dialog was handed, and whether a beep said "none".
  std::string Listed(const std::string& typed, bool* beeped = nullptr) {
    const ScriptRun run =
        board().RunScript("L " + MipsProgram("demo") + "\n" + typed + "{SHIFT-F6}{ESC}\n", {.log = true});
    EXPECT_EQ(run.status, 0) << run.output;
    std::string listed;
    for (std::size_t at = run.output.find("listed "); at != std::string::npos; at = run.output.find("listed ", at + 1))
      listed += run.output.substr(at + 7, run.output.find('\n', at) - at - 6);
    if (beeped) *beeped = run.output.find("\nbeep\n") != std::string::npos;
    return listed;
  }
};

TEST_F(SymbolCompletionScript, TheListHoldsEveryGlobalNameThatStartsWithTheWord) {
  EXPECT_EQ(Listed("? ord"), "? orders_filled\n");
  EXPECT_EQ(Listed("DB inventory_"), "DB inventory_init\nDB inventory_add\nDB inventory_find\nDB inventory_value\n");
}

TEST_F(SymbolCompletionScript, AWordThatNoNameStartsWithBeeps) {
  bool beeped = false;
  EXPECT_EQ(Listed("? zzz", &beeped), "");
  EXPECT_TRUE(beeped);
}

}  // namespace
}  // namespace melotax::test
