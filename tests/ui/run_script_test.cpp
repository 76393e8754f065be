// scripts/session, the run that scripts/run starts after building: with and
// without a display, ended with Ctrl+C, and refused by a program already
// running.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/support/program_paths.h"
#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

// The builds' folder as the script takes it: the Windows and the native
// build side by side in it (the tests' default layout).
fs::path BuildsFolder() {
  const fs::path win = fs::path(kExe).parent_path().parent_path();
  const fs::path native = fs::path(kArtifacts).parent_path().parent_path();
  return fs::equivalent(win.parent_path() / "native", native) ? win.parent_path() : fs::path();
}

// Whether something accepts connections on the port of 127.0.0.1.
bool PortOpen(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool open = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return open;
}

// The board's port from the session's first line of output, or 0.
int BoardPort(const std::string& output) {
  static const std::string kLine = "run: simulated board on 127.0.0.1:";
  const size_t at = output.find(kLine);
  return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + kLine.size());
}

class RunScript : public WineGui {
 protected:
  void SetUp() override {
    WineGui::SetUp();
    if (IsSkipped()) return;
    builds_ = BuildsFolder();
    if (builds_.empty()) GTEST_SKIP() << "the Windows build is not beside the native one";
    output_ = artifacts_ / "session.txt";
  }

  // The session with keys on its standard input, its output (standard
  // output and errors) into output_.
  std::unique_ptr<Child> Session(std::vector<std::string> env, const std::string& keys = {}) {
    const fs::path input = artifacts_ / "session-keys.txt";
    std::ofstream(input, std::ios::binary) << keys;
    env.push_back("MELOTAX_BUILD=" + builds_.string());
    return std::make_unique<Child>(
        std::vector<std::string>{"sh", "-c", "exec \"$0\" < \"$1\" > \"$2\" 2>&1", test::ProjectPath("scripts/session"),
                                 input.string(), output_.string()},
        env, std::string(), std::string(), /*ownGroup=*/true);
  }
  std::string Output() const { return ReadFile(output_.string()); }

  fs::path builds_;
  fs::path output_;
};

// Without a display the same session runs headless: the demo loaded with
// its toolchain named (so the call stack is known), the typed commands run,
// the panes printed at the end of input; nothing is left running afterwards.
TEST_F(RunScript, WithoutADisplayTheSessionRunsHeadless) {
  auto session = Session({"DISPLAY="}, "BP main\nG,/W\nK\n");
  ASSERT_EQ(session->Wait(120s), 0) << Output();
  const std::string output = Output();
  EXPECT_NE(output.find("Complete"), std::string::npos) << output;
  EXPECT_NE(output.find("int main(void)"), std::string::npos) << output;
  // The stop report ends in the back-trace line, as K's listing does.
  EXPECT_NE(output.find("\nmain()\n>K\n MAIN.C      :  28 : 80010690 main()\n"), std::string::npos) << output;
  const int port = BoardPort(output);
  ASSERT_NE(port, 0) << output;
  EXPECT_FALSE(PortOpen(port)) << "the board still runs";
}

// The Windows program of the session loads the demo with its toolchain
// named (K walks the stack); Ctrl+C ends the program and the board.
TEST_F(RunScript, CtrlCEndsEverythingTheSessionStarted) {
  auto session = Session(Environment());
  ASSERT_TRUE(WaitForWindow(kTitle)) << Output();
  int port = 0;
  ASSERT_TRUE(WaitFor([&] { return (port = BoardPort(Output())) != 0; }, 10s)) << Output();
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(WaitForPcRow("__stack_top", 60s)) << ReadFile(dump_.string());
  TypeLine("K");
  EXPECT_TRUE(WaitForScreen(">K\r\n START.S     :  10 : 80010000 _start()\r\n")) << ReadFile(dump_.string());
  session->Interrupt();
  EXPECT_EQ(session->Wait(30s), 130) << Output();
  EXPECT_TRUE(WaitFor([&] { return WindowNamed(kTitle).empty(); }, 30s)) << "the program still runs";
  EXPECT_FALSE(PortOpen(port)) << "the board still runs";
}

// A start the program refuses (one is running already) ends the session as
// a failure, and says so.
TEST_F(RunScript, ARefusedStartIsAFailure) {
  StartFirst();
  auto session = Session(Environment());
  ASSERT_TRUE(WaitForWindow(kErrorBox)) << "no refusal box\n" << Output();
  Xdotool({"windowfocus", "--sync", WindowNamed(kErrorBox)});
  Xdotool({"key", "Return"});
  EXPECT_EQ(session->Wait(30s), 1) << Output();
  EXPECT_NE(Output().find("refused to start"), std::string::npos) << Output();
  EXPECT_TRUE(first_->Running()) << "the first program ended";
}

}  // namespace
}  // namespace melotax::uitest
