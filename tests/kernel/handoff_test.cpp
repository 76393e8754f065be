/*
 * Exercises the exchange between a command task and its front end, which passes through global
 * records. Requests travel from the task in GuiRequest and are answered in that same record, while
 * keys and run commands travel to the task in KeyEvent. The tests either call the hand-off
 * functions directly or run a small task body, then look at what the headless front end served.
 * CoreState tells the stepping code when the task has come to a key wait.
 */
#include "kernel/task/handoff.h"

#include <cstring>
#include <sstream>

#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

struct RunKeyCase {
  std::uint16_t runKey;
  std::uint16_t character, keyCode, modifiers;
};
// GoogleTest finds this overload by argument-dependent lookup and prints "key" and the number
// instead of the raw bytes of the struct.
void PrintTo(const RunKeyCase& c, std::ostream* os) { *os << "key" << c.runKey; }

class RunKeyTest : public ServiceTest, public ::testing::WithParamInterface<RunKeyCase> {};

TEST_P(RunKeyTest, PostsTheKeyTheCommandStandsFor) {
  const RunKeyCase& c = GetParam();
  PostRunKey(c.runKey, 11);
  EXPECT_EQ(KeyEvent.character, c.character);
  EXPECT_EQ(KeyEvent.keyCode, c.keyCode);
  EXPECT_EQ(KeyEvent.modifiers, c.modifiers);
  EXPECT_EQ(KeyEvent.windowKind, 11);
}

// RunKeyStop becomes the character 27, Esc, without a key code. RunKeyGo and RunKeyReturn both use
// F5 and differ just in the Ctrl modifier. CoreAddWatch has no key to stand for and goes through
// as its own key code.
INSTANTIATE_TEST_SUITE_P(Keys, RunKeyTest,
                         ::testing::Values(RunKeyCase{RunKeyStep, 0, KeyF10, 0}, RunKeyCase{RunKeyTrace, 0, KeyF8, 0},
                                           RunKeyCase{RunKeyGo, 0, KeyF5, 0}, RunKeyCase{RunKeyStop, 27, 0, 0},
                                           RunKeyCase{RunKeyCome, 0, KeyF7, 0},
                                           RunKeyCase{RunKeyReturn, 0, KeyF5, ModCtrl},
                                           RunKeyCase{RunKeyBreak, 0, KeyF9, 0},
                                           RunKeyCase{CoreAddWatch, 0, CoreAddWatch, 0}));

using HandoffTest = ServiceTest;

TEST_F(HandoffTest, StopKeyTurnsAWaitingFreeRunIntoAStopRequest) {
  StopRequestCode = StopFreeRunWaiting;
  PostRunKey(RunKeyStop, 10);
  EXPECT_EQ(StopRequestCode, StopRequested);
  // Only the waiting state turns into a request; the code of a running command must survive the
  // same key.
  StopRequestCode = StopCommandRunning;
  PostRunKey(RunKeyStop, 10);
  EXPECT_EQ(StopRequestCode, StopCommandRunning);
}

TEST_F(HandoffTest, IdeRequestsKeepTheirTextWithinTheSlot) {
  LeaveIdeRequest(IdeShowSourceLine, 42, "MAIN.C");
  EXPECT_EQ(IdeRequest.code, IdeShowSourceLine);
  EXPECT_EQ(IdeRequest.parameter, 42u);
  EXPECT_STREQ(IdeRequest.text, "MAIN.C");
  // 3000 characters are cut to leave room for the NUL. The later request without a text must also
  // clear the slot, or it would still carry the long name.
  const std::string longName(3000, 'a');
  LeaveIdeRequest(IdeShowSourceLine, 1, longName.c_str());
  EXPECT_EQ(std::strlen(IdeRequest.text), IdeRequestTextSize - 1);
  LeaveIdeRequest(IdeRunGo, 0);
  EXPECT_STREQ(IdeRequest.text, "");
}

TEST_F(HandoffTest, CoreCommandCodesHaveAHighByte) {
  EXPECT_TRUE(IsCoreCommandCode(CoreLineUp));
  EXPECT_TRUE(IsCoreCommandCode(KeyEndTask));
  EXPECT_FALSE(IsCoreCommandCode(KeyF10));
}

TEST_F(HandoffTest, RequestsDuringFrameSetUpOtherThanTheErrorBoxAreDiscarded) {
  GuiRequest.code = GuiRequestCode::RefreshWatch;
  // With true, for frame set-up, the record is cleared although nothing is served, so the second
  // call finds no request.
  ServePendingGuiRequest(front_, true);
  EXPECT_TRUE(front_.served().empty());
  EXPECT_EQ(GuiRequest.code, GuiRequestCode::None);
  // Discarded, not kept for later.
  ServePendingGuiRequest(front_, false);
  EXPECT_TRUE(front_.served().empty());

  GuiRequest.code = GuiRequestCode::ErrorBox;
  // The box takes its text from the global MessageText, which has to be filled before the request
  // is served.
  std::strcpy(MessageText, "box");
  ServePendingGuiRequest(front_, true);
  EXPECT_EQ(front_.served(), std::vector<GuiRequestCode>{GuiRequestCode::ErrorBox});
  EXPECT_EQ(front_.boxes(), std::vector<std::string>{"box"});
}

TEST_F(HandoffTest, PostingOutsideTheTaskPostsNothing) {
  PostGuiRequest(GuiRequestCode::RefreshDataWindows);
  LeaveGuiRequest(GuiRequestCode::FunctionKeyBar);
  EXPECT_EQ(GuiRequest.code, GuiRequestCode::None);
}

TEST_F(HandoffTest, APostedRequestIsServedBeforeTheTaskGoesOn) {
  std::uint32_t answer = 99;
  // The answer comes back in the request record: the front end writes result(), and the task reads
  // the same value as params.w[3] once PostGuiRequest returns. The 99 in answer shows a reply that
  // never came.
  front_.ScriptAnswer(GuiRequestCode::AskCodeTakeover, [](GuiRequestRecord& r) { r.result() = 1; });
  RunAsCmdTask([&] {
    GuiRequest.params.w[0] = 1;
    PostGuiRequest(GuiRequestCode::AskCodeTakeover);
    answer = GuiRequest.params.w[3];
  });
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(front_.served(), std::vector<GuiRequestCode>{GuiRequestCode::AskCodeTakeover});
}

TEST_F(HandoffTest, ALeftRequestWaitsForTheNextYield) {
  // Starts as true so that the check below also fails if the task body never runs.
  bool servedBeforeYield = true;
  RunAsCmdTask([&] {
    GuiRequest.params.w[0] = 2;
    LeaveGuiRequest(GuiRequestCode::FunctionKeyBar);
    servedBeforeYield = GuiRequest.code == GuiRequestCode::None;
    YieldToGui();
  });
  EXPECT_FALSE(servedBeforeYield);
  EXPECT_EQ(front_.served(), std::vector<GuiRequestCode>{GuiRequestCode::FunctionKeyBar});
}

TEST_F(HandoffTest, DefaultAnswersAreThoseOfAUserWhoCancels) {
  GuiRequestRecord r;
  r.code = GuiRequestCode::SelectSourceFile;
  r.params.w[0] = 0x00030005;
  front_.ServeGuiRequest(r);
  // Cancelling replaces just the high half of the word: 0x00030005 becomes 0xFFFF0005, and the 5
  // in the low half is kept.
  EXPECT_EQ(r.params.w[0], 0xFFFF0005u);

  char text[8] = "abc";
  r = {};
  r.code = GuiRequestCode::HistoryDialog;
  r.params.editText = text;
  front_.ServeGuiRequest(r);
  // Here a cancel is a null pointer in the record; w[12] set to 0 plays that part for FindText.
  EXPECT_EQ(r.params.editText, nullptr);

  r = {};
  r.code = GuiRequestCode::FindText;
  r.params.w[12] = 1;
  front_.ServeGuiRequest(r);
  EXPECT_EQ(r.params.w[12], 0u);

  std::strcpy(MessageText, "copied");
  r = {};
  r.code = GuiRequestCode::SetClipboard;
  front_.ServeGuiRequest(r);
  EXPECT_EQ(front_.clipboard(), "copied");

  r = {};
  r.code = GuiRequestCode::CloseFrame;
  front_.ServeGuiRequest(r);
  EXPECT_TRUE(front_.closeRequested());
}

TEST_F(HandoffTest, TheHistoryDialogSwitchesInOncePerLineThenCancels) {
  static char edit[32];
  bool cancelled = false;
  RunAsCmdTask([&] {
    std::strcpy(edit, "line 0");
    GuiRequest.params.w[0] = 1;
    GuiRequest.params.w[1] = 3;
    GuiRequest.params.editText = edit;
    PostGuiRequest(GuiRequestCode::HistoryDialog);
    for (char n = '1'; n <= '3'; ++n) {
      edit[5] = n;
      YieldToGui();
    }
    cancelled = GuiRequest.params.editText == nullptr;
  });
  EXPECT_EQ(front_.listedLines(), (std::vector<std::string>{"line 1", "line 2", "line 3"}));
  EXPECT_TRUE(cancelled);
}

TEST_F(HandoffTest, TheFrontEndLogsRequestsBoxesAndBeeps) {
  std::ostringstream log;
  front_.SetLog(&log);
  GuiRequestRecord r;
  r.code = GuiRequestCode::ActivateWindowKind;
  r.params.w[0] = 1;
  r.params.w[1] = 0x80000000;
  front_.ServeGuiRequest(r);
  ShowErrorBox(0, "oops");
  SoundBeep();
  // The log writes the words as unsigned decimals, so 0x80000000 appears as 2147483648 and not as
  // a negative number.
  EXPECT_EQ(log.str(),
            "request 28 ActivateWindowKind w0=1 w1=2147483648 w2=0 w3=0\n"
            "box [MELOTAX ERROR] oops -> OK\n"
            "beep\n");
}

TEST_F(HandoffTest, TheTaskIsNotSteppedWhileADeferredErrorWaits) {
  bool ran = false;
  CreateCmdTask([&] {
    ran = true;
    CoreState = CoreWaitingForKey;
    YieldToGui();
  });
  // While this is nonzero a step returns without entering the task; once it is cleared, the next
  // step runs the body.
  KeyEvent.deferredError = 35;
  StepCmdTask(front_, false);
  EXPECT_FALSE(ran);
  KeyEvent.deferredError = 0;
  CoreState = CoreRunning;
  StepCmdTask(front_, false);
  EXPECT_TRUE(ran);
}

TEST_F(HandoffTest, SteppingServesRequestsUntilTheTaskWaitsForAKey) {
  CreateCmdTask([] {
    PostGuiRequest(GuiRequestCode::RefreshDataWindows);
    PostGuiRequest(GuiRequestCode::RefreshWatch);
    CoreState = CoreWaitingForKey;
    YieldToGui();
  });
  // One step is enough for both requests: after each is served the task is resumed, until it
  // yields with CoreState at CoreWaitingForKey.
  StepCmdTask(front_, false);
  EXPECT_EQ(front_.served(),
            (std::vector<GuiRequestCode>{GuiRequestCode::RefreshDataWindows, GuiRequestCode::RefreshWatch}));
  EXPECT_EQ(CoreState, CoreWaitingForKey);
}

}  // namespace
}  // namespace melotax
