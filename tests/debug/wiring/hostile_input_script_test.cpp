// What a faulty or hostile target gives the debugger, end to end against the
// simulated board: system calls with names that lead outside the working
// directory or to a device, a string at the top of the address space,
// transfers longer than memory or wrapping round it; and a configuration
// whose start PC is the last address. Each is refused or served without a
// link fault, and the session goes on.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

namespace fs = std::filesystem;

constexpr double kScriptTimeoutSeconds = 60;
constexpr const char* kLinkMessages[] = {"通信シーケンスに異常が発生しました", "通信異常が発生しました",
                                         "受信タイムアウトが起きました", "モニタプログラムに接続できません"};

bool HasLinkMessage(const std::string& text) {
  for (const char* message : kLinkMessages)
    if (text.find(message) != std::string::npos) return true;
  return false;
}

class HostileInputScript : public BoardTest {};

TEST_F(HostileInputScript, SystemCallsWithHostileArgumentsAreRefusedAndTheProgramRunsToItsEnd) {
  const fs::path folder = board().directory();
  const fs::path outside = folder.parent_path() / (folder.filename().string() + "-outside");
  fs::create_directories(outside);
  std::error_code error;
  fs::create_symlink(outside / "escaped.txt", folder / "escape", error);
  ASSERT_FALSE(error) << error.message();
  fs::copy_file(MipsProgram("hostile"), folder / "hostile.elf");

  const ScriptRun run = board().RunScript("L hostile.elf\nG,/W\n", {.timeoutSeconds = kScriptTimeoutSeconds});
  const bool escaped = fs::exists(outside / "escaped.txt");
  fs::remove_all(outside);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string out = From(run.output, ">G,/W");
  for (const char* line :
       {"escape -1\n", "CON  -1\n", "NUL.txt -1\n", "com0 -1\n", "LPT9.log -1\n", "aux. . -1\n", "bad name -1\n",
        "what? -1\n", "huge write -1\n", "wrapping write -1\n", "wrapping read -1\n", "huge read -1\n", "done\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  // Eight bytes at the most, the string ending with the address space.
  const std::size_t top = out.find("top [");
  ASSERT_NE(top, std::string::npos) << out;
  EXPECT_LE(out.find("]\n", top) - (top + 5), 8u) << out;
  EXPECT_NE(out.find("kit_exit:"), std::string::npos) << out;
  EXPECT_FALSE(HasLinkMessage(out)) << out;
  EXPECT_FALSE(escaped);
  EXPECT_EQ(fs::file_size(folder / "huge.bin"), 0u);
}

// The code pane shows the code at the PC at start and after INIT: at the last
// address its line cannot be read as one block.
TEST_F(HostileInputScript, AStartPcAtTheLastAddressCostsNoLinkFault) {
  fs::path config = board().DebuggerConfig();
  fs::remove(config);
  std::ofstream(config) << "MAP 80000000,807FFFFF\nMAP A0000000,A07FFFFF\nINIT_PC FFFFFFFF\nINIT_SP 8007FFF0\n";
  const ScriptRun run = board().RunScript("INIT\nD 80010000\n", {.timeoutSeconds = kScriptTimeoutSeconds});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(HasLinkMessage(run.output)) << run.output;
  EXPECT_NE(run.output.find("\n80010000  "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("????"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace melotax::test
