// Break words are the link's for the time of a run only: after any stop,
// break-in, reconnection or close, a debugger that connects afresh finds the
// program's own code. Each case runs melotax-script on a board of its own with
// a breakpoint the counter never reaches (and, with the system calls on, the
// break at their entry), then a second melotax-script searches the code.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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
constexpr const char* kCodeRange = "80010000,80011FFF";
constexpr const char* kNotFound = " サーチ データは見つかりません\n";

std::string SearchKeys() {
  std::string keys;
  for (const char* word : kBreakWords) keys += std::string("SD ") + kCodeRange + "," + word + "\n";
  return keys;
}

TEST(BreakWordsScript, NoBreakWordIsLeftInTheCodeForTheNextConnection) {
  const std::vector<BreakWordCase> cases = {
      {"a stop at a breakpoint", "BP main\nG,/W\n", {}},
      {"a break-in with Esc", "BP kit_exit\nG\n{ESC}\n", {}},
      {"RESET while the program runs", "BP kit_exit\nSYSC OFF\nG\nRESET\n", {}},
      {"leaving while the program runs", "BP kit_exit\nSYSC OFF\nG\n", {}},
      {"a board deaf to the break", "BP kit_exit\nG\n{ESC}\n", {"--ignore-break"}},
  };
  std::vector<std::string> searches(cases.size());
  std::vector<std::thread> sessions;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    sessions.emplace_back([&, i] {
      BoardSession board(false, cases[i].boardOptions);
      if (!board.started()) return;
      board.RunScript("L " + MipsProgram("counter") + "\n" + cases[i].keys);
      searches[i] = board.RunScript(SearchKeys()).output;
    });
  }
  for (std::thread& session : sessions) session.join();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (const char* word : kBreakWords) {
      const std::string search = std::string(">SD ") + kCodeRange + "," + word + "\n";
      EXPECT_NE(searches[i].find(search + kNotFound), std::string::npos) << searches[i];
    }
  }
}

}  // namespace
}  // namespace melotax::test
