// The code view inside the command task: the start-up disassembly at the
// PC, and the GUI's say over which code window shows a stop.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/input/key_hooks.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/command_task.h"
#include "kernel/task/headless_front_end.h"
#include "tests/kernel/code_view_fixture.h"

namespace melotax {
namespace {

// Runs the code view inside a live command task, with a headless front end in the GUI's place that
// logs requests and answers the takeover question. A test reports a stop by setting the PC and a
// flag and typing an empty line; the BeginStatement hook then calls ShowCodeWindow within the
// task. What the task asked is read from the front end's log, what it drew from the screen cells.
// The fixture must have its hooks and services in place before the task takes its first step,
// since that step already draws.
class TwinWindowFrontEnd final : public HeadlessFrontEnd {
 public:
  std::uint32_t Ticks() override {
    Advance(1);
    return HeadlessFrontEnd::Ticks();
  }
  // The code is logged before it is served, so the log keeps the order of the requests. The
  // takeover answer goes back in w[3] of the same record, and the base class does not see that
  // request.
  void ServeGuiRequest(GuiRequestRecord& request) override {
    served.push_back(request.code);
    if (request.code == GuiRequestCode::AskCodeTakeover) {
      askedFileDiffers = request.params.w[0];
      askedPc = request.params.w[2];
      request.params.w[3] = takeOver ? 1 : 0;
      return;
    }
    HeadlessFrontEnd::ServeGuiRequest(request);
  }
  bool Served(GuiRequestCode code) const { return std::find(served.begin(), served.end(), code) != served.end(); }

  std::vector<GuiRequestCode> served;
  bool takeOver = false;
  std::uint32_t askedFileDiffers = 0, askedPc = 0;
};

class CodeViewTaskTest : public testing::Test {
 protected:
  // The first StepCmdTask draws the start-up disassembly, so the front end, the services and the
  // hooks are all installed before the task is created.
  void SetUp() override {
    frontEnd.Install();
    InstallCodeViewServices(&services);
    InstallCodeViewHooks();
    Hooks.BeginStatement.Add("test", [this] {
      if (!stop) return;
      // Cleared before drawing, so one stop is shown once and later statements leave the pane
      // alone.
      stop = false;
      ShowCodeWindow(stopFile, stopLine);
    });
    ResetCodeView();
    CodeRowTable = {};
    StepMode = 0;
    OptionLine[0] = '\0';
    CodeRows = 16;
    CmdRows = 24;
    CreateCmdTask(CmdTaskMain);
    StepCmdTask(frontEnd, true);
    SetScreenSplit(10);
  }
  // The task goes first because it runs through the hooks and services. Putting the saved hooks
  // back also drops the lambda that holds this object's address.
  void TearDown() override {
    DestroyCmdTask();
    Hooks = savedHooks;
    KeyHooks = savedKeyHooks;
    InstallCodeViewServices(nullptr);
    KeyEvent = {};
    GuiRequest = {};
  }

  // Enter is sent as code 13, and the task gets one step after each key to consume it.
  void Type(const std::string& text) {
    for (const char ch : text) {
      SendKeyEvent(ch == '\n' ? 13 : static_cast<std::uint8_t>(ch), 0, 0, 10);
      StepCmdTask(frontEnd, false);
    }
  }
  // A stop reported between statements.
  void StopAt(std::uint32_t pc, const char* file = nullptr, std::uint32_t line = 0) {
    services.pc = pc;
    stop = true;
    stopFile = file;
    stopLine = line;
    // The log is emptied so that it holds just the requests this stop causes; the asked values
    // stay until the next question.
    frontEnd.served.clear();
    Type("\n");
  }
  static std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 40; ++column) text.push_back(static_cast<char>(GetCellChar(column, row)));
    // The explicit length 2 keeps the null character in the set. On a blank row the search returns
    // npos, and npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
  }

  // Copied while the object is constructed, which is before SetUp adds its own hooks.
  SubsystemHooks savedHooks = Hooks;
  KeyActionHooks savedKeyHooks = KeyHooks;
  TwinWindowFrontEnd frontEnd;
  FakeCodeServices services;
  bool stop = false;
  const char* stopFile = nullptr;
  std::uint32_t stopLine = 0;
};

TEST_F(CodeViewTaskTest, StartsWithDisassemblyAtThePc) {
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  EXPECT_EQ(Row(1), "main:");
  EXPECT_EQ(Row(2), "0010|main line 10");
  EXPECT_EQ(Row(3), "80000100 00000000    nop");
  // The address 0x80000100 takes three rows, label, source line and instruction, and the bar sits
  // on the third.
  EXPECT_EQ(PcBarRow, 3);
  EXPECT_EQ(GetCellAttr(0, 3), AttrPcBar);
}

TEST_F(CodeViewTaskTest, AStopAsksTheGuiWhichCodeWindowShowsIt) {
  StopAt(0x80000104);
  EXPECT_TRUE(frontEnd.Served(GuiRequestCode::AskCodeTakeover));
  EXPECT_FALSE(frontEnd.Served(GuiRequestCode::ActivateTwinCode));
  EXPECT_EQ(frontEnd.askedPc, 0x80000104u);
  EXPECT_EQ(Row(4), "80000104 00000000    nop");
  EXPECT_EQ(PcBarRow, 4);

  frontEnd.takeOver = true;
  StopAt(0x80000108);
  const auto ask = std::find(frontEnd.served.begin(), frontEnd.served.end(), GuiRequestCode::AskCodeTakeover);
  ASSERT_NE(ask, frontEnd.served.end());
  // The search starts at the question, so an activation sent before the question would not count.
  EXPECT_NE(std::find(ask, frontEnd.served.end(), GuiRequestCode::ActivateTwinCode), frontEnd.served.end());
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  EXPECT_EQ(StepMode, 0);
  EXPECT_EQ(CurrentScreenWindow, ScreenConsole);
}

TEST_F(CodeViewTaskTest, ASourceStopInAnotherFileSaysSoToTheGui) {
  StepMode = 2;
  StopAt(0x80000108, "main.c", 11);
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(frontEnd.askedFileDiffers, 0u);  // from disassembly: not asked by file
  StopAt(0x80000108, "wide.c", 30);
  EXPECT_EQ(frontEnd.askedFileDiffers, 1u);
  StopAt(0x80000108, "wide.c", 31);
  EXPECT_EQ(frontEnd.askedFileDiffers, 0u);
}

}  // namespace
}  // namespace melotax
