// The command task with the link open on the simulated board: the board goes
// away in the middle of a session, the commands show the link's error, and
// after the board is back a reconnection (what INIT does) makes them work again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "install_memory_commands.h"
#include "kernel/error_report.h"
#include "kernel_session.h"
#include "link/access/install_link_access.h"
#include "link/access/target_environment.h"
#include "link/access/target_link.h"
#include "link/access/target_memory.h"
#include "scaled_clock.h"
#include "script_run.h"
#include "vozuzo/direct_table.h"

namespace memorytest {
namespace {

using namespace melotax;

class LinkedSession : public ::testing::Test {
protected:
  // The order matters: the port variable, the link environment and the option line are in place
  // before OpenEmulator, and the session starts only once link access and the memory commands are
  // installed.
  void SetUp() override {
    if (linktest::boardProgram().empty()) GTEST_SKIP() << "no simulated board in this build";
    ASSERT_TRUE(board.started());
    // Saved before the change of directory, so TearDown can go back.
    ASSERT_NE(::getcwd(savedDirectory, sizeof savedDirectory), nullptr);
    ASSERT_EQ(::chdir(board.directory().c_str()), 0);
    PointComAtBoard();
    LinkEnvironment environment;
    environment.driver = vozuzo::directDriverTable();
    environment.clock = &clock;
    environment.logDirectory = board.directory();
    SetLinkEnvironment(environment);
    std::strcpy(OptionLine, "-COM1:3");
    ASSERT_EQ(OpenEmulator(), 0);
    InstallLinkAccess();
    InstallMemoryCommands();
    session = std::make_unique<KernelSession>();
    session->Start("-COM1:3");
  }
  // Also runs after a skipped or failed SetUp. The session goes before the link that its commands
  // use.
  void TearDown() override {
    session.reset();
    CloseEmulator();
    // An empty path means SetUp ended before it saved the directory, so there is nothing to return
    // to.
    if (savedDirectory[0] != '\0') {
      ASSERT_EQ(::chdir(savedDirectory), 0);
    }
    ::unsetenv("VOZUZO_COM1");
  }
  // Overwrites an earlier value, so it can be called again once the board has been restarted.
  void PointComAtBoard() { ::setenv("VOZUZO_COM1", board.portMapping().c_str(), 1); }
  // Returns just the last line; a test that needs earlier output looks at CommandPane.
  std::string Run(const std::string& line) {
    session->Type(line + "\n");
    return session->LastOutputLine();
  }

  BoardSession board;
  linktest::ScaledClock clock;
  std::unique_ptr<KernelSession> session;
  char savedDirectory[PATH_MAX] = {};
};

TEST_F(LinkedSession, StartUpReadsTheConfigurationFile) {
  EXPECT_EQ(TargetMemoryMap.count(), 2);
  EXPECT_EQ(TargetMemoryMap.range(1).start, 0xA0000000u);
  EXPECT_EQ(ConfigStart.initPc, 0x80010000u);
  EXPECT_EQ(ConfigStart.initSp, 0x8007FFF0u);
  EXPECT_STRNE(MonitorVersionText, "");
}

TEST_F(LinkedSession, ReadsOutsideTheMapGiveAllOnesAndTheMemoryError) {
  // Cleared before a checked read, so an older error cannot pass for a new one.
  MemoryErrorCode = 0;
  EXPECT_EQ(ReadTarget32(0x90000000), 0xFFFFFFFFu);
  EXPECT_EQ(MemoryErrorCode, kMemoryErrorOutsideMap);
  MemoryErrorCode = 0;
  EXPECT_EQ(ReadTarget16(0x10), 0xFFFFu);
  // 0x80800000, the first address past the RAM.
  EXPECT_EQ(ReadTarget8(0x807FFFFF + 1), 0xFFu);
  std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  MemoryErrorCode = 0;
  // Starts four bytes before the end of the RAM: block[0] to block[3] lie inside the map, block[4]
  // to block[7] outside. The outside bytes come back as FF in place of the preset 5 to 8.
  ReadTargetMemory(block, 0x807FFFFC, sizeof block);
  EXPECT_EQ(MemoryErrorCode, kMemoryErrorOutsideMap);
  EXPECT_EQ(block[4], 0xFF);
  EXPECT_EQ(block[7], 0xFF);
  // The last whole word inside the map still works after the failed reads.
  WriteTarget32(0x807FFFFC, 0x12345678);
  EXPECT_EQ(ReadTarget32(0x807FFFFC), 0x12345678u);
  EXPECT_EQ(ReadTarget32(0xA07FFFFC), 0x12345678u);  // kseg1 sees the same RAM
}

TEST_F(LinkedSession, TheLinkErrorIsShownWhileTheBoardIsGoneAndClearsAfterItComesBack) {
  Run("F 80000100,8000010F,11");
  EXPECT_EQ(Run("D 80000100"), "80000100  11 11 11 11 11 11 11 11  11 11 11 11 11 11 11 11  ................");

  board.StopBoard();
  session->Type("D 80000100\n");
  // Copied, so that the later commands' output is compared with the text of this first failure.
  const std::string linkError = LinkErrorText;
  ASSERT_FALSE(linkError.empty());
  EXPECT_NE(session->CommandPane().find("80000100  ????"), std::string::npos) << session->CommandPane();
  EXPECT_EQ(session->LastOutputLine(), linkError);
  EXPECT_EQ(ErrorWord, ErrorWordLinkText);
  EXPECT_EQ(DeadLinkFlag, 1);
  // Further commands fail at once with the same error.
  EXPECT_EQ(Run("E 80000100,22"), linkError);

  board.StartBoard();
  ASSERT_TRUE(board.started());
  // The port mapping has to be set again before InitTargetEnvironment reconnects.
  PointComAtBoard();
  InitTargetEnvironment(1);
  EXPECT_EQ(DeadLinkFlag, 0);
  // A different byte than before the loss, so leftover 11s could not pass; 22 is the code of the
  // quotation mark in the text column.
  Run("F 80000100,8000010F,22");
  EXPECT_EQ(Run("D 80000100"), "80000100  22 22 22 22 22 22 22 22  22 22 22 22 22 22 22 22  \"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"");
}

}  // namespace
}  // namespace memorytest
