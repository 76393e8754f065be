// Break words are the link's for the time of a run only: after any stop,
// break-in, reconnection or close, a debugger that connects afresh finds the
// program's own code. Each case runs melotax-script on a board of its own with
// a breakpoint the counter never reaches (and, with the system calls on, the
// break at their entry), then a second melotax-script searches the code.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "board/elf_image.h"
#include "tests/support/board_session.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

struct BreakWordCase {
  const char* name;
  std::string keys;  // after the load
  std::vector<std::string> boardOptions;
};

// The user's, the step's and the go-till's break words.
constexpr const char* kBreakWords[] = {"4D", "8D", "0CD"};
constexpr const char* kNotFound = " サーチ データは見つかりません\n";

// "first,last" of the loaded bytes of the segment that holds main.
std::string CodeRange() {
  const board::ElfImage image = board::ElfImage::fromFile(MipsProgram("counter"));
  const std::uint32_t main = image.symbol("main").value();
  for (const board::ElfSegment& segment : image.segments()) {
    if (main < segment.vaddr || main - segment.vaddr >= segment.bytes.size()) continue;
    char range[20];
    std::snprintf(range, sizeof range, "%08X,%08X", segment.vaddr,
                  static_cast<std::uint32_t>(segment.vaddr + segment.bytes.size() - 1));
    return range;
  }
  return "";
}

std::string SearchCommand(const std::string& range, const char* word) { return "SD " + range + "," + word + "\n"; }

TEST(BreakWordsScript, NoBreakWordIsLeftInTheCodeForTheNextConnection) {
  const std::vector<BreakWordCase> cases = {
      {"a stop at a breakpoint", "BP main\nG,/W\n", {}},
      {"a break-in with Esc", "BP kit_exit\nG\n{ESC}\n", {}},
      {"RESET while the program runs", "BP kit_exit\nSYSC OFF\nG\nRESET\n", {}},
      {"leaving while the program runs", "BP kit_exit\nSYSC OFF\nG\n", {}},
      {"a board deaf to the break", "BP kit_exit\nG\n{ESC}\n", {"--ignore-break"}},
  };
  const std::string range = CodeRange();
  ASSERT_FALSE(range.empty());
  std::string searchKeys;
  for (const char* word : kBreakWords) searchKeys += SearchCommand(range, word);
  std::vector<std::string> searches(cases.size());
  std::vector<std::thread> sessions;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    sessions.emplace_back([&, i] {
      BoardSession board(false, cases[i].boardOptions);
      if (!board.started()) return;
      board.RunScript("L " + MipsProgram("counter") + "\n" + cases[i].keys);
      searches[i] = board.RunScript(searchKeys).output;
    });
  }
  for (std::thread& session : sessions) session.join();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (const char* word : kBreakWords) {
      EXPECT_NE(searches[i].find(">" + SearchCommand(range, word) + kNotFound), std::string::npos) << searches[i];
    }
  }
}

}  // namespace
}  // namespace melotax::test
