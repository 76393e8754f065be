// The stop request word around a command: the command's own mark goes when
// it ends, a free run's mark lasts as long as the run.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/task/handoff.h"

namespace melotax {
namespace {

constexpr CommandCode kCode = CommandCode::Dump;
constexpr std::uint16_t kLeave = 0xFFFF;  // the handler does not touch the word

struct StopMarkCase {
  const char* what;
  std::uint16_t before;
  std::uint16_t setByHandler;
  std::uint16_t runStateAfter;
  std::uint16_t after;
};

// With run state 1 the word from before the command, or the one its handler set, stays. With 0 or
// 2 it falls back to StopNone, except for StopClosing, which outlasts the command in the last row.
constexpr StopMarkCase kCases[] = {
    {"an ordinary command", StopNone, kLeave, 0, StopNone},
    {"G leaving a free run", StopNone, StopFreeRunWaiting, 1, StopFreeRunWaiting},
    {"G whose run stopped at once", StopNone, StopFreeRunWaiting, 0, StopNone},
    {"a waited run stopped by Esc", StopNone, StopRequested, 0, StopNone},
    {"a command typed during a free run", StopFreeRunWaiting, kLeave, 1, StopFreeRunWaiting},
    {"a command typed after the stop key", StopRequested, kLeave, 1, StopRequested},
    {"a free run whose stop was found meanwhile", StopFreeRunWaiting, kLeave, 2, StopNone},
    {"the program closing", StopNone, StopClosing, 0, StopClosing},
};

// The handler takes no arguments, so the case reaches it through this pointer, which must be set
// before the dispatch.
const StopMarkCase* current = nullptr;
std::uint16_t seenWhileRunning = 0;

void MarkingHandler() {
  // Read before the handler writes its own word, so it shows the mark that DispatchCommand set.
  seenWhileRunning = StopRequestCode;
  if (current->setByHandler != kLeave) StopRequestCode = current->setByHandler;
  TargetRunState = current->runStateAfter;
}

TEST(StopRequestMark, AroundACommand) {
  SetCommandHandler(kCode, MarkingHandler);
  for (const StopMarkCase& c : kCases) {
    current = &c;
    std::strcpy(CommandLine, "X");
    StopRequestCode = c.before;
    // Each case starts with no run; the handler then sets the state that DispatchCommand finds
    // afterwards.
    TargetRunState = 0;
    DispatchCommand(kCode);
    EXPECT_EQ(seenWhileRunning, StopCommandRunning) << c.what;
    EXPECT_EQ(StopRequestCode, c.after) << c.what;
  }
  // The handler table is global, so the test's handler must not stay in it.
  SetCommandHandler(kCode, UnsupportedCommand);
  StopRequestCode = StopNone;
  TargetRunState = 0;
  CommandLine[0] = '\0';
}

}  // namespace
}  // namespace melotax
