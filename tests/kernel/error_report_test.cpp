/*
 * Checks how an error is packed into a word, how it is reported and how its text is found again.
 * The same call acts differently by where it runs: outside the command task a message is deferred
 * in KeyEvent or boxed at once, inside it is printed or passed to the GUI as a request.
 * RunAsCmdTask provides the inside case, and its optional second function plays the GUI at each
 * yield. Captured collects what is printed. The last tests cover the unwind after an internal
 * error, the feature stubs and the retry of target initialisation.
 */
#include "kernel/services/error_report.h"

#include <cstring>
#include <vector>

#include "kernel/screen/text_screen.h"
#include "kernel/services/feature_stubs.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/polling.h"
#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

// "\n コマンド エラー" in CP932.
const std::string kCommandErrorCp932 = "\n \x83R\x83}\x83\x93\x83h \x83G\x83\x89\x81[";

struct WordCase {
  std::uint16_t code;
  ErrorKind kind;
  std::uint16_t word;
};
// GoogleTest calls this to describe a failing case. The kind is cast to int so that it prints as a
// number.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.code << "_kind" << static_cast<int>(c.kind); }

class ErrorWordEncodingTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ErrorWordEncodingTest, EncodesCodeAndKind) {
  EXPECT_EQ(EncodeErrorWord(GetParam().code, GetParam().kind), GetParam().word);
}

// A message is stored as its code plus one, so 34 gives 35 and code 0 still differs from no error.
// Quiet adds 0x2000 to that: 2 gives 0x2003. Hints add 20 to the code, so 8 gives 28, or 0x801C,
// and hint text 1 gives 21, or 0x4015. The link error has the fixed word 0x1000, and a raw code
// passes unchanged.
INSTANTIATE_TEST_SUITE_P(Kinds, ErrorWordEncodingTest,
                         ::testing::Values(WordCase{34, ErrorKind::Message, 35},
                                           WordCase{MsgLinkErrorText, ErrorKind::Message, 0x1000},
                                           WordCase{8, ErrorKind::Hint, 0x801C}, WordCase{7, ErrorKind::Hint, 0x801B},
                                           WordCase{0, ErrorKind::Text, 0x4000}, WordCase{2, ErrorKind::Quiet, 0x2003},
                                           WordCase{0x1000, ErrorKind::Raw, 0x1000},
                                           WordCase{1, ErrorKind::HintText, 0x4015},
                                           WordCase{0, ErrorKind::TextKeyWait, 0x4000}));

using ErrorReportTest = ServiceTest;

TEST_F(ErrorReportTest, SetErrorStoresTheWordAndBeeps) {
  SetError(8, ErrorKind::Hint);
  EXPECT_EQ(ErrorWord, 0x801C);
  EXPECT_EQ(front_.beeps(), 1);
}

// A quiet error makes no sound, so it must not use up the request to skip one beep; that stays for
// the next audible error.
TEST_F(ErrorReportTest, QuietSetErrorNeitherBeepsNorTouchesNoBeepOnce) {
  NoBeepOnce = 1;
  SetError(2, ErrorKind::Quiet);
  EXPECT_EQ(ErrorWord, 0x2003);
  EXPECT_EQ(front_.beeps(), 0);
  EXPECT_EQ(NoBeepOnce, 1);
}

TEST_F(ErrorReportTest, NoBeepOnceSkipsOneBeep) {
  NoBeepOnce = 1;
  // The first error consumes the flag and stays silent, and the second one beeps again.
  SetError(0, ErrorKind::Message);
  EXPECT_EQ(front_.beeps(), 0);
  EXPECT_EQ(NoBeepOnce, 0);
  SetError(0, ErrorKind::Message);
  EXPECT_EQ(front_.beeps(), 1);
}

TEST_F(ErrorReportTest, HintTextKindLoadsTheHintIntoMessageText) {
  SetError(1, ErrorKind::HintText);
  EXPECT_EQ(ErrorWord, 0x4015);
  // The low part of the word picks the string: 0x4015 holds 21, and hint strings are numbered from
  // 700, so this is 721. In the same way 0x801B holds 27 and leads to string 727.
  EXPECT_EQ(std::string(MessageText), std::string(StringText(721)));
  EXPECT_EQ(DescribeErrorWord(ErrorWord).text, std::string(StringText(721)));
}

// Without a task nobody can wait for the GUI to fetch the text, so both kinds fall back to the
// word of hint 8 and beep.
TEST_F(ErrorReportTest, TextKindOutsideTheTaskFallsBackToAFixedNotice) {
  for (ErrorKind kind : {ErrorKind::Text, ErrorKind::TextKeyWait}) {
    // Cleared in each round, so the second kind cannot pass on the word left by the first.
    ErrorWord = 0;
    SetError(0, kind);
    EXPECT_EQ(ErrorWord, 0x801C);
  }
  EXPECT_EQ(front_.beeps(), 2);
}

TEST_F(ErrorReportTest, TextKindInsideTheTaskWaitsUntilTheGuiTakesTheWord) {
  int yields = 0;
  RunAsCmdTask([] { SetError(0, ErrorKind::Text); },
               [&] {
                 ++yields;
                 EXPECT_EQ(ErrorWord, ErrorWordText);
                 EXPECT_EQ(CoreState, CoreBusy);
                 ErrorWord = ErrorWordQuiet;  // the status bar took the text
               });
  EXPECT_EQ(yields, 1);
  // The GUI only marks the word as taken; the waiting task then clears it to 0 before SetError
  // returns.
  EXPECT_EQ(ErrorWord, 0);
  EXPECT_EQ(front_.beeps(), 0);
}

// Once the word is taken the task runs on: a request it posts next finds it
// running, so the GUI serves it and switches straight back (the task's
// screen then follows what the GUI did, a scroll say, before anything else
// may paint it).
TEST_F(ErrorReportTest, TaskRunsOnAfterTheGuiTookTheWord) {
  std::vector<std::uint16_t> statesAtScroll;
  RunAsCmdTask(
      [] {
        SetError(0, ErrorKind::Text);
        PostGuiRequest(GuiRequestCode::ScrollPane);
      },
      [&] {
        // The same function serves every yield: the first time it finds the text word, later the
        // scroll request, and it notes the task state at that moment.
        if (ErrorWord == ErrorWordText) ErrorWord = ErrorWordQuiet;  // the status bar took the text
        if (GuiRequest.code == GuiRequestCode::ScrollPane) statesAtScroll.push_back(CoreState);
      });
  EXPECT_EQ(statesAtScroll, std::vector<std::uint16_t>{CoreRunning});
}

TEST_F(ErrorReportTest, TextKindWaitsAtMost1001YieldsForTheGui) {
  int yields = 0;
  RunAsCmdTask([] { SetError(0, ErrorKind::TextKeyWait); },
               [&] {
                 ++yields;
                 // The key wait kind shows this state to the GUI, where the plain text kind shows
                 // CoreBusy.
                 EXPECT_EQ(CoreState, CoreWaitingForKey);
               });
  // The GUI side never takes the word here. The limit keeps the task from hanging, and the word is
  // cleared all the same.
  EXPECT_EQ(yields, 1001);
  EXPECT_EQ(ErrorWord, 0);
}

TEST_F(ErrorReportTest, CmdErrorOutsideTheTaskDefersTheMessage) {
  CmdError(MsgCommandError);
  // Stored as code plus one, so that 0 can mean that nothing is pending.
  EXPECT_EQ(KeyEvent.deferredError, 35);
  EXPECT_EQ(ErrorFlag, ErrFailed);
  // The deferred text loses its leading line feed and blank, the first two bytes of the console
  // form.
  EXPECT_EQ(DeferredErrorText(KeyEvent.deferredError), std::string(kCommandErrorCp932.substr(2)));
}

TEST_F(ErrorReportTest, DeferredLinkErrorIsNotLost) {
  std::strcpy(LinkErrorText, "\nTime out");
  CmdError(MsgLinkErrorText);
  // The link error has no message number of its own to store, but its deferred value must still
  // differ from 0 or the text would be dropped.
  EXPECT_NE(KeyEvent.deferredError, 0);
  EXPECT_EQ(DeferredErrorText(KeyEvent.deferredError), "Time out");
}

TEST_F(ErrorReportTest, CmdErrorInsideTheTaskPrintsTheMessage) {
  std::string printed;
  RunAsCmdTask([&] { printed = Captured([] { CmdError(MsgCommandError); }); });
  EXPECT_EQ(printed, kCommandErrorCp932);
  EXPECT_EQ(ErrorFlag, ErrFailed);
  EXPECT_EQ(KeyEvent.deferredError, 0);
}

TEST_F(ErrorReportTest, CmdErrorForTheLinkPrintsALineFeedAndTheLinkText) {
  std::strcpy(LinkErrorText, "link down");
  std::string printed;
  RunAsCmdTask([&] { printed = Captured([] { CmdError(MsgLinkErrorText); }); });
  // The link text has no line feed of its own here, so CmdError puts one in front.
  EXPECT_EQ(printed, "\nlink down");
}

TEST_F(ErrorReportTest, CmdErrorDuringAFunctionKeyRunShowsABox) {
  // While a function key run is active the message goes to a box and the console stays untouched.
  // The box is drawn by the GUI, so the request shows up in served().
  FunctionKeyRunActive = 1;
  std::string printed;
  RunAsCmdTask([&] { printed = Captured([] { CmdError(MsgCommandError); }); });
  EXPECT_EQ(printed, "");
  ASSERT_EQ(front_.boxes().size(), 1u);
  EXPECT_EQ(front_.boxes()[0], kCommandErrorCp932.substr(2));
  EXPECT_EQ(front_.served(), std::vector<GuiRequestCode>{GuiRequestCode::ErrorBox});
}

TEST_F(ErrorReportTest, PrintMessageOutsideTheTaskPrintsNothing) {
  EXPECT_EQ(Captured([] { PrintMessage(MsgCommandError); }), "");
}

TEST_F(ErrorReportTest, ErrorBoxOutsideTheTaskIsShownAtOnce) {
  ShowErrorBox(MsgFileNotFound);
  ASSERT_EQ(front_.boxes().size(), 1u);
  // Message code n is string n + 1, so this code leads to string 36.
  EXPECT_EQ(front_.boxes()[0], std::string(StringText(36)).substr(2));  // without "\n "
  EXPECT_TRUE(front_.served().empty());
}

TEST_F(ErrorReportTest, ErrorBoxTextChoice) {
  ShowErrorBox(0, "ABORT(RETMAIN1)");
  // With neither a code nor a text the box falls back to the internal error message, of which only
  // the first character is cut off.
  ShowErrorBox(0, nullptr);
  ASSERT_EQ(front_.boxes().size(), 2u);
  EXPECT_EQ(front_.boxes()[0], "ABORT(RETMAIN1)");
  EXPECT_EQ(front_.boxes()[1], std::string(StringText(MsgInternalError + 1)).substr(1));
}

TEST_F(ErrorReportTest, ErrorBoxAsksToEndWhenAskedFor) {
  // In this state the box also carries the question whether to end. A yes moves ExitFlag to
  // ExitClosing and CoreState to 1; a no drops the request and leaves CoreState alone.
  ExitFlag = ExitAskOnBox;
  front_.ScriptBoxAnswer(true);
  ShowErrorBox(0, "Illegal Option : -A");
  ASSERT_EQ(front_.boxes().size(), 1u);
  EXPECT_EQ(front_.boxes()[0], "Illegal Option : -A\n" + std::string(StringText(StrAskExit)));
  EXPECT_EQ(ExitFlag, ExitClosing);
  EXPECT_EQ(CoreState, 1);

  ExitFlag = ExitAskOnBox;
  // The first half left CoreState at 1, so it is set back before the second answer is checked.
  CoreState = 0;
  front_.ScriptBoxAnswer(false);
  ShowErrorBox(0, "again");
  EXPECT_EQ(ExitFlag, 0);
  EXPECT_EQ(CoreState, 0);
}

TEST_F(ErrorReportTest, ErrorBoxInsideTheTaskGoesThroughTheGui) {
  RunAsCmdTask([] { ShowErrorBox(MsgCommandError); });
  EXPECT_EQ(front_.served(), std::vector<GuiRequestCode>{GuiRequestCode::ErrorBox});
  ASSERT_EQ(front_.boxes().size(), 1u);
  EXPECT_EQ(front_.boxes()[0], kCommandErrorCp932.substr(2));
  // The request slot must be empty again once the box is answered, or the next pass would serve it
  // twice.
  EXPECT_EQ(GuiRequest.code, GuiRequestCode::None);
}

TEST_F(ErrorReportTest, DescribesEveryKindOfErrorWord) {
  std::strcpy(MessageText, "free text");
  // The leading line feed and both blanks have to disappear from the described text.
  std::strcpy(LinkErrorText, "\n  link text");
  EXPECT_EQ(DescribeErrorWord(0).text, "");
  EXPECT_EQ(DescribeErrorWord(0x801B).text, std::string(StringText(727)));
  EXPECT_EQ(DescribeErrorWord(0x4000).text, "free text");
  EXPECT_EQ(DescribeErrorWord(0x1000).text, "link text");
  EXPECT_EQ(DescribeErrorWord(35).text, kCommandErrorCp932.substr(2));
  EXPECT_FALSE(DescribeErrorWord(35).quiet);
  // The quiet bit changes only the flag; the text is the same as for plain 35.
  EXPECT_EQ(DescribeErrorWord(0x2000 + 35).text, kCommandErrorCp932.substr(2));
  EXPECT_TRUE(DescribeErrorWord(0x2000 + 35).quiet);
}

TEST_F(ErrorReportTest, RequireTargetStoppedRefusesWhileRunning) {
  // 1 means the caller may go on. While the target runs the answer is 0, and the error word is set
  // to hint 7.
  EXPECT_EQ(RequireTargetStopped(), 1);
  EXPECT_EQ(ErrorWord, 0);
  TargetRunState = 1;
  EXPECT_EQ(RequireTargetStopped(), 0);
  EXPECT_EQ(ErrorWord, 0x801B);
  EXPECT_EQ(DescribeErrorWord(ErrorWord).text, std::string(StringText(727)));
}

TEST_F(ErrorReportTest, LoadMessageGivesCp932TextsInEitherLanguage) {
  LoadMessage(MsgCommandError);
  EXPECT_EQ(std::string(MessageText), kCommandErrorCp932);
  JapaneseText = 0;
  LoadMessage(MsgCommandError);
  EXPECT_STREQ(MessageText, "\n Command error");
  // The missing string must empty MessageText, so that the message loaded before is not shown
  // again.
  LoadMessage(697);  // string 698 does not exist
  EXPECT_STREQ(MessageText, "");
}

}  // namespace
}  // namespace melotax

namespace melotax {
namespace {

using ErrorServicesTest = ServiceTest;

TEST_F(ErrorServicesTest, InternalErrorReportsAndUnwinds) {
  // Starts as true, so the false below can only come from the trap.
  bool finished = true;
  bool reachedAfter = false;
  RunAsCmdTask([&] {
    finished = RunUnderErrorTrap([&] {
      InternalError();
      reachedAfter = true;
    });
  });
  EXPECT_FALSE(finished);
  EXPECT_FALSE(reachedAfter);
  EXPECT_EQ(ErrorFlag, ErrFailed);
  EXPECT_EQ(CurrentScreenWindow, ScreenConsole);
}

TEST_F(ErrorServicesTest, FeatureStubsReportOnlyInModeThreeInsideTheTask) {
  // Mode 3 outside the task still returns 1 but neither sets the flag nor defers a message.
  EXPECT_EQ(BhFeatureStub(0, 0, 3, nullptr), 1);
  EXPECT_EQ(ErrorFlag, ErrNone);
  EXPECT_EQ(KeyEvent.deferredError, 0);
  std::string printed;
  RunAsCmdTask([&] {
    printed = Captured([] {
      EXPECT_EQ(TrcFeatureStub(1, 2, 0, nullptr), 1);
      EXPECT_EQ(EnvFeatureStub(1, 2, 3, nullptr), 1);
    });
  });
  // Two stubs ran but just one message was printed, so the call with mode 0 stayed silent.
  EXPECT_EQ(printed, kCommandErrorCp932);
  EXPECT_EQ(ErrorFlag, ErrFailed);
}

// Keeps the target hook and puts it back, since the tests replace it with lambdas that refer to
// their own locals.
class RetryTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    saved_ = Hooks.InitTargetEnvironment;
  }
  void TearDown() override {
    Hooks.InitTargetEnvironment = saved_;
    ServiceTest::TearDown();
  }
  std::function<void(int)> saved_;
};

TEST_F(RetryTest, RetryInitialisesTheTargetAgain) {
  std::vector<int> modes;
  Hooks.InitTargetEnvironment = [&](int mode) { modes.push_back(mode); };
  // Run state, error flag and interval are all set to wrong values first, so that each reset by
  // the retry is visible.
  TargetRunState = 1;
  ErrorFlag = ErrFailed;
  CheckClock.interval = 5;
  RetryTargetInit();
  EXPECT_EQ(modes, std::vector<int>{1});
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(ErrorFlag, ErrNone);
  EXPECT_EQ(CheckClock.interval, 1000u);
}

TEST_F(RetryTest, RetryWaitsWhileAnotherErrorIsPendingAndSurvivesAnAbort) {
  int calls = 0;
  Hooks.InitTargetEnvironment = [&](int) {
    ++calls;
    ThrowToErrorTrap();
  };
  // A pending error blocks the retry completely: the hook is not even called until the value is 0
  // again.
  KeyEvent.deferredError = 801;
  RetryTargetInit();
  EXPECT_EQ(calls, 0);
  KeyEvent.deferredError = 0;
  RetryTargetInit();  // the abort ends at the nested trap
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace melotax
