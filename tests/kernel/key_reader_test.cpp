// The key reader: key maps, chords, function-key strings, the run keys,
// Esc while the target runs, the key bar, init.mcr, and the key record and
// replay files.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/input/key_files.h"
#include "kernel/input/key_maps.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/startup_options.h"
#include "tests/kernel/kernel_session.h"
#include "tests/kernel/keyboard_test_support.h"

namespace melotax {
namespace {

struct MapCase {
  KeyMap map;
  std::uint16_t keyCode;
  int action;
};

TEST(KeyMapTest, KeysMapToTheirActionsPlainShiftAndCtrl) {
  // Action 0 means that the key does nothing in that map, as with Ctrl+PageDown. The codes 130,
  // 155 and 174 give the same actions as F1, F10 and Home, while 64 and 97 have none.
  const MapCase cases[] = {
      {KeyMap::Plain, KeyPageDown, 17}, {KeyMap::Shift, KeyPageDown, 68}, {KeyMap::Ctrl, KeyPageDown, 0},
      {KeyMap::Plain, KeyInsert, 1},    {KeyMap::Shift, KeyInsert, 70},   {KeyMap::Ctrl, KeyInsert, 71},
      {KeyMap::Plain, KeyUp, 18},       {KeyMap::Shift, KeyUp, 3},        {KeyMap::Ctrl, KeyUp, 35},
      {KeyMap::Plain, KeyLeft, 23},     {KeyMap::Shift, KeyLeft, 7},      {KeyMap::Plain, KeyHome, 29},
      {KeyMap::Shift, KeyHome, 30},     {KeyMap::Plain, KeyEnd, 34},      {KeyMap::Plain, KeyF1, 38},
      {KeyMap::Shift, KeyF1, 63},       {KeyMap::Ctrl, KeyF1, 59},        {KeyMap::Plain, KeyF5, 42},
      {KeyMap::Shift, KeyF5, 5},        {KeyMap::Ctrl, KeyF5, 60},        {KeyMap::Plain, KeyF10, 46},
      {KeyMap::Shift, KeyF10, 47},      {KeyMap::Ctrl, KeyF10, 33},       {KeyMap::Plain, 130, 38},
      {KeyMap::Plain, 155, 46},         {KeyMap::Plain, 174, 29},         {KeyMap::Plain, 64, 0},
      {KeyMap::Plain, 97, 0},
  };
  for (const MapCase& c : cases)
    EXPECT_EQ(KeyMapAction(c.map, KeyTableIndex(c.keyCode)), c.action)
        << "map " << static_cast<int>(c.map) << " key " << c.keyCode;
}

TEST(KeyMapTest, CtrlCharactersAndDigits) {
  // A letter minus '@' is the control code that Ctrl sends with it: 'C' is 67 and '@' is 64, so
  // Ctrl+C is 3. The last two rows, 0 and Esc, must have no action.
  const struct {
    int character, action;
  } chars[] = {{'A' - '@', 10}, {'C' - '@', 17}, {'E' - '@', 18}, {'H' - '@', 0}, {'Q' - '@', 15},
               {'U' - '@', 65}, {'X' - '@', 25}, {'Z' - '@', 28}, {0, 0},         {27, 0}};
  for (const auto& c : chars) EXPECT_EQ(CtrlCharAction(c.character), c.action) << c.character;
  const struct {
    char digit;
    int action;
  } digits[] = {{'0', 50}, {'4', 39}, {'8', 57}, {'9', 0}, {'a', 0}};
  for (const auto& d : digits) EXPECT_EQ(CtrlDigitAction(d.digit), d.action) << d.digit;
}

TEST(KeyMapTest, TnivoMovesCtrlEAndCtrlXToTheHistory) {
  RebindEditKeysTnivo = true;
  EXPECT_EQ(CtrlCharAction('E' - '@'), 62);
  EXPECT_EQ(CtrlCharAction('X' - '@'), 61);
  // The flag is a global read at each lookup, so clearing it brings back action 18 at once and
  // keeps the later tests on the usual keys.
  RebindEditKeysTnivo = false;
  EXPECT_EQ(CtrlCharAction('E' - '@'), 18);
}

TEST(MenuKeyTest, MenuKeysAreKeyTableIndexesOrControlCodes) {
  HeadlessFrontEnd front;
  front.Install();
  std::vector<std::pair<int, int>> read;
  // The body never returns by itself. Each step resumes it inside ReadMenuKey, which records one
  // result and then waits for the next key, until DestroyCmdTask ends it.
  CreateCmdTask([&] {
    for (;;) {
      int character = 0;
      const int result = ReadMenuKey(character);
      read.emplace_back(result, character);
    }
  });
  // Takes the task to its first key wait before any key is sent.
  StepCmdTask(front, false);
  const TestKey keys[] = {Code(KeyUp),   Code(KeyF1 + 1), CtrlChar('C'), CtrlChar('R'), CtrlChar('E'),
                          CtrlChar('S'), CtrlChar('D'),   CtrlChar('X'), {'q', 0, 0}};
  for (const TestKey& key : keys) {
    SendKeyEvent(key.character, key.keyCode, key.modifiers, 10);
    StepCmdTask(front, false);
  }
  DestroyCmdTask();
  // Ctrl+E gives the same 5 as the Up key. A result of 0 stands for an ordinary character, which
  // is handed back through the reference, as the 'q' shows.
  EXPECT_EQ(read, (std::vector<std::pair<int, int>>{
                      {5, 0}, {12, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {0, 'q'}}));
}

// A full command task, typed into with modifiers.
class KeyReaderTest : public ::testing::Test {
 protected:
  // A test may set hooks before its session starts: both sets go back afterwards.
  KeyReaderTest() : savedKeyHooks_(KeyHooks), savedHooks_(Hooks) {}
  // The order matters. The session goes first, since its destructor ends the task and puts back
  // the Hooks it found when it was made, which may already contain a test's own hooks. The
  // fixture's copies then restore the state from before the test.
  ~KeyReaderTest() override {
    session_.reset();
    KeyHooks = savedKeyHooks_;
    Hooks = savedHooks_;
    TargetRunState = 0;
  }

  void Start(const std::string& options = "") {
    session_ = std::make_unique<KernelSession>();
    session_->Start(options);
  }

  // Works like KernelSession::Key but passes the modifiers, which Key sends as 0. A busy task is
  // stepped again with the clock moved on, and the limit of 1000 keeps a task that stays busy from
  // hanging the test.
  void Press(const TestKey& key) {
    SendKeyEvent(key.character, key.keyCode, key.modifiers, 10);
    StepCmdTask(session_->frontEnd(), false);
    for (int tick = 0; tick < 1000 && CoreState == CoreBusy && CmdTaskExists(); ++tick) {
      session_->frontEnd().Advance(55);
      StepCmdTask(session_->frontEnd(), false);
    }
  }

  // The front end keeps its list for the whole session, so this is a running total and not the
  // count since the last key.
  int Served(GuiRequestCode code) {
    int n = 0;
    for (const GuiRequestCode served : session_->frontEnd().served()) n += served == code;
    return n;
  }

  std::unique_ptr<KernelSession> session_;
  KeyActionHooks savedKeyHooks_;
  SubsystemHooks savedHooks_;
};

TEST_F(KeyReaderTest, ChordStartThenCtrlPShowsThePcButCtrlPAloneDoesNothing) {
  Start();
  Press(CtrlChar('P'));
  EXPECT_EQ(Served(GuiRequestCode::ShowPc), 0);
  // Ctrl+Q merely starts the chord. The next key completes and ends it, so the total reaches 1
  // here and stays there when Ctrl+P comes alone again.
  Press(CtrlChar('Q'));
  Press(CtrlChar('P'));
  EXPECT_EQ(Served(GuiRequestCode::ShowPc), 1);
  Press(CtrlChar('P'));  // the chord is over
  EXPECT_EQ(Served(GuiRequestCode::ShowPc), 1);
}

TEST_F(KeyReaderTest, ShiftCtrlFunctionKeyTypesItsStringWhenDefined) {
  Start();
  // The doubled backslash leaves a backslash and an n for the PF statement to turn into a new
  // line, while the final \r is the Enter that runs it. Index 2 belongs to F3, which is KeyF1 + 2.
  FunctionKeyStrings[2] = "PF 'fk\\n'\r";
  Press(Code(KeyF1 + 2, ModShift | ModCtrl));
  EXPECT_EQ(session_->LastOutputLine(), "fk");
  const std::string before = session_->CommandPane();
  Press(Code(KeyF1 + 3, ModShift | ModCtrl));  // no string: nothing happens
  EXPECT_EQ(session_->CommandPane(), before);
  // The strings are global and outlive the session, so this one is removed for the tests that
  // follow.
  FunctionKeyStrings[2].clear();
}

TEST_F(KeyReaderTest, ShiftCtrlWithACursorKeyUsesTheShiftMap) {
  Start();
  session_->Type("PF 'again\\n'\n");
  Press(Code(KeyUp, ModShift | ModCtrl));  // Shift+Up: back in the history
  Press({'\r', 0, 0});
  const std::string pane = session_->CommandPane();
  // The pane must show the first output, the recalled statement behind the prompt, and the output
  // of its second run.
  EXPECT_NE(pane.find("again\n>PF 'again\\n'\nagain"), std::string::npos) << pane;
}

TEST_F(KeyReaderTest, RunKeysStartTheirRunsWithErrorsAsBoxes) {
  std::vector<int> runs;
  std::vector<int> boxesDuringRun;
  KeyHooks.RunFromKey = [&](int kind) {
    runs.push_back(kind);
    // Sampled inside the hook because the flag is set just for the length of the run; afterwards
    // it reads 0.
    boxesDuringRun.push_back(FunctionKeyRunActive);
  };
  Start();
  Press(Code(KeyF5));
  Press(Code(KeyF5, ModCtrl));
  Press(Code(KeyF7));
  Press(Code(KeyF8));
  Press(Code(KeyF10));
  // F5 starts kind 0, Ctrl+F5 kind 1, F7 kind 2, F8 kind 3 and F10 kind 4.
  EXPECT_EQ(runs, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(boxesDuringRun, (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(FunctionKeyRunActive, 0);
  TargetRunState = 1;
  Press(Code(KeyF5));  // nothing while the target runs
  EXPECT_EQ(runs.size(), 5u);
}

// A stop found while a key's run is under way unwinds to the error trap; the
// run's flags come back all the same, so a later error is printed.
TEST_F(KeyReaderTest, RunKeyFlagsComeBackWhenTheRunUnwinds) {
  KeyHooks.RunFromKey = [](int) { ThrowToErrorTrap(); };
  Start();
  Press(Code(KeyF5));
  EXPECT_EQ(FunctionKeyRunActive, 0);
  session_->Type("1xyz\n");
  // "コマンド エラー" in CP932.
  EXPECT_NE(session_->CommandPane().find(">1xyz\n \x83\x52\x83\x7D\x83\x93\x83\x68 \x83\x47\x83\x89\x81\x5B"),
            std::string::npos)
      << session_->CommandPane();
}

TEST_F(KeyReaderTest, EscWhileTheTargetRunsRequestsAStop) {
  int stops = 0;
  KeyHooks.RequestStopFromEsc = [&] { ++stops; };
  Start();
  session_->Type("ab");
  TargetRunState = 1;
  Press({27, 0, 0});
  EXPECT_EQ(stops, 1);
  TargetRunState = 0;
  // With the target no longer running, Esc does not reach the stop hook, so the count stays at 1.
  Press({27, 0, 0});
  EXPECT_EQ(stops, 1);
}

TEST_F(KeyReaderTest, HeldModifiersChooseTheKeyBar) {
  std::vector<std::uint32_t> bars;
  Start();
  for (int i = 0; i < 3; ++i)
    session_->frontEnd().ScriptAnswer(GuiRequestCode::FunctionKeyBar,
                                      [&](GuiRequestRecord& request) { bars.push_back(request.params.w[0]); });
  // These events have neither a character nor a key code and report just which modifiers are held.
  // Shift asks for bar 2, Ctrl for bar 1 and no modifier for bar 0, so the four events give three
  // bars.
  Press({0, 0, ModShift});
  Press({0, 0, ModCtrl});
  Press({0, 0, ModShift | ModCtrl});  // Shift+Ctrl has no bar of its own
  Press({0, 0, 0});
  EXPECT_EQ(bars, (std::vector<std::uint32_t>{2, 1, 0}));
}

TEST_F(KeyReaderTest, PastedTextIsTypedLineByLine) {
  Start();
  session_->frontEnd().ScriptAnswer(GuiRequestCode::Paste,
                                    [](GuiRequestRecord&) { SetTypeAhead("PF 'one\\n'\r\nPF 'two\\n'\r\n"); });
  // Shift+Insert makes the task ask the front end for a paste, and the scripted answer supplies
  // the text as type-ahead. Each CR LF pair has to count as one Enter, or empty prompts would
  // appear between the lines.
  Press(Code(KeyInsert, ModShift));
  // The task yields between the lines; the heartbeat carries it on.
  for (int tick = 0; tick < 100 && CoreState == CoreBusy; ++tick) {
    session_->frontEnd().Advance(55);
    StepCmdTask(session_->frontEnd(), false);
  }
  const std::string pane = session_->CommandPane();
  EXPECT_NE(pane.find("\none\n"), std::string::npos) << pane;
  const std::string end = "\ntwo\n>\n";  // no stray Enter after the last line
  // The minimum keeps the start position from wrapping below zero when the pane is shorter than
  // the expected ending.
  EXPECT_EQ(pane.substr(pane.size() - std::min(pane.size(), end.size())), end) << pane;
  EXPECT_FALSE(TypeAheadPending());
}

TEST_F(KeyReaderTest, ScrollBarCommandsMoveTheCommandPaneAtTheKeyWait) {
  Start();
  // Each statement leaves two rows, its echo and its output. Forty of them make 80, more than the
  // 24 rows set at Start, so there is something to scroll back to.
  for (int i = 1; i <= 40; ++i) session_->Type("PF 'n" + std::to_string(i) + "\\n'\n");
  Press({0, 0x8003, 0});  // page up
  EXPECT_EQ(session_->CommandPane().find("n40\n"), std::string::npos);
  Press({0, 0x8006, 0});  // to the end
  EXPECT_NE(session_->CommandPane().find("n40\n"), std::string::npos);
  EXPECT_GT(Served(GuiRequestCode::SetScrollThumb), 0);
}

TEST_F(KeyReaderTest, InitMacroIsTypedAtTheFirstKeyWait) {
  ScratchDirectory scratch;
  Start();
  // The first session runs without the file and shows that nothing is typed then. The file is
  // written afterwards, and a second session finds it at its first key wait.
  EXPECT_EQ(session_->CommandPane().find("init.mcr"), std::string::npos);
  std::ofstream("init.mcr") << "PF 'from init\\n'\r\n";
  Start();
  // The first character is the prompt and the second begins the typed statement, so this checks
  // that the macro was called, not what it printed.
  EXPECT_NE(session_->CommandPane().find("><init.mcr"), std::string::npos);
}

TEST_F(KeyReaderTest, ReplayFileTypesItsLinesAndRawKeys) {
  ScratchDirectory scratch;
  // Binary mode keeps the CR LF pairs exactly as written. The *TM_ lines set the pacing, the plain
  // line is typed, and *CODE sends a raw key as three numbers.
  std::ofstream("replay.key", std::ios::binary) << "*TM_MAX 3\r\n*TM_KEY 1\r\nPF 'replayed\\n'\r\n*CODE 0,107,0\r\n";
  std::vector<int> runs;
  KeyHooks.RunFromKey = [&](int kind) { runs.push_back(kind); };
  Start("-KEYreplay.key");
  // The heartbeat steps the busy task until the replay has been typed.
  for (int tick = 0; tick < 200 && CoreState == CoreBusy; ++tick) {
    session_->frontEnd().Advance(55);
    StepCmdTask(session_->frontEnd(), false);
  }
  EXPECT_NE(session_->CommandPane().find("replayed"), std::string::npos);
  EXPECT_EQ(runs, (std::vector<int>{4}));   // *CODE 0,107,0 is F10
  EXPECT_EQ(CoreState, CoreWaitingForKey);  // back to the keyboard
}

TEST_F(KeyReaderTest, PacedReplayClosesTheSourceFilesEvery50Steps) {
  ScratchDirectory scratch;
  std::ofstream("replay.key", std::ios::binary) << "*TM_MAX 120\r\nPF 'late'\r\n";
  std::vector<std::uint32_t> closedAt;  // pacing changes at each close during the replay
  Hooks.CloseSourceFile = [&] {
    // Source files may be closed at other times too, so only closes during the replay are noted.
    if (KeyReplayActive()) closedAt.push_back(ReplayPacingChanges());
  };
  // The counter runs on from test to test, so the pacing of this replay is the difference between
  // two readings.
  const std::uint32_t before = ReplayPacingChanges();
  Start("-KEYreplay.key");
  for (int tick = 0; tick < 1000 && CoreState == CoreBusy; ++tick) {
    session_->frontEnd().Advance(55);
    StepCmdTask(session_->frontEnd(), false);
  }
  ASSERT_NE(session_->CommandPane().find("late"), std::string::npos);
  ASSERT_FALSE(KeyReplayActive());
  const std::uint32_t after = ReplayPacingChanges();
  ASSERT_GE(after - before, 240u) << "two waits of 120 steps";
  // Counts the multiples of 50 passed during the replay. If the counter went from 30 to 280, this
  // would be 5 minus 0, for closes at 50, 100, 150, 200 and 250.
  EXPECT_EQ(closedAt.size(), after / 50 - before / 50);
  for (const std::uint32_t changes : closedAt) EXPECT_EQ(changes % 50, 0u) << changes;
}

// Pacing a replay asks for beyond reason is held to 65535 ticks: the typed
// line still arrives, and a character cost of the most negative number does
// not overflow the pacing counter.
TEST_F(KeyReaderTest, ReplayPacingIsHeldWithinItsLimits) {
  ScratchDirectory scratch;
  std::ofstream("replay.key", std::ios::binary) << "*TM_KEY -2147483648\r\n*TM_MAX 99999999999\r\nPF 'paced'\r\n";
  const std::uint32_t before = ReplayPacingChanges();
  Start("-KEYreplay.key");
  // The limit must be above 65535, the longest a single wait is allowed to be, or the loop could
  // give up before the line is typed.
  for (int tick = 0; tick < 70000 && CoreState == CoreBusy; ++tick) {
    session_->frontEnd().Advance(55);
    StepCmdTask(session_->frontEnd(), false);
  }
  EXPECT_NE(session_->CommandPane().find("\npaced"), std::string::npos) << session_->CommandPane();
  // Two waits of at most 65535 make 131070, with 100 changes to spare for the rest.
  EXPECT_LE(ReplayPacingChanges() - before, 2u * 0xFFFF + 100);
}

// A statement file held in memory, as the "<" statement would open it.
class FakeStatementFile {
 public:
  // The hooks keep a pointer to this object, so it has to stay at the same address for as long as
  // they are in use. It must also be made before the session starts, because the task reads the
  // file from its first key wait.
  explicit FakeStatementFile(std::string text) : text_(std::move(text)) {
    Hooks.StatementFileOpen = [this] { return open_; };
    Hooks.ReadStatementFileChar = [this] {
      ++reads_;
      // The end is reported as 0 and closes the file at the same moment. This last call is counted
      // in reads_ as well.
      if (next_ == text_.size()) {
        open_ = false;
        return 0;
      }
      // Going through an unsigned byte keeps characters from 0x80 upwards positive, as a plain
      // char may be signed.
      return static_cast<int>(static_cast<std::uint8_t>(text_[next_++]));
    };
    Hooks.CloseStatementFile = [this] { open_ = false; };
  }
  bool open() const { return open_; }
  int reads() const { return reads_; }

 private:
  std::string text_;
  std::size_t next_ = 0;
  bool open_ = true;
  int reads_ = 0;
};

TEST_F(KeyReaderTest, StatementFileLinesRunAsTypedAndInputThenReturnsToTheKeyboard) {
  // Made by hand because the fixture's Start leaves no gap between building the session and
  // starting it, and the fake file's hooks have to go in there.
  session_ = std::make_unique<KernelSession>();
  FakeStatementFile file("PF '<f1>'\rPF '<f2>'\r");
  session_->Start();
  for (int tick = 0; tick < 200 && CoreState == CoreBusy; ++tick) {
    session_->frontEnd().Advance(55);
    StepCmdTask(session_->frontEnd(), false);
  }
  const std::string pane = session_->CommandPane();
  EXPECT_NE(pane.find("<f1>\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find("<f2>\n"), std::string::npos) << pane;
  EXPECT_FALSE(file.open());
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  Press({'P', 0, 0});
  Press({'F', 0, 0});
  // The two typed letters stand unexecuted behind the prompt, which shows that input comes from
  // the keyboard once the file has run out.
  EXPECT_EQ(session_->CommandPane().substr(session_->CommandPane().size() - 4), ">PF\n") << "the keyboard again";
}

TEST_F(KeyReaderTest, EscClosesTheStatementFileAndEndsTheLine) {
  session_ = std::make_unique<KernelSession>();
  std::string text;
  // 2000 lines are far more than the task reads during Start, so the file is still open when the
  // key arrives.
  for (int i = 0; i < 2000; ++i) text += "PF 'x'\r";
  FakeStatementFile file(text);
  session_->Start();
  ASSERT_TRUE(file.open());
  // Switched off by hand so that the check below shows Esc turning it on again.
  EchoOn = 0;
  Press({27, 0, 0});
  EXPECT_FALSE(file.open());
  EXPECT_EQ(EchoOn, 1);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  // Each line has 7 characters, 14000 in all; fewer reads mean that the rest was skipped rather
  // than run.
  EXPECT_LT(file.reads(), 2000 * 7);
}

TEST_F(KeyReaderTest, CtrlSPausesTheStatementFileUntilAnotherKey) {
  session_ = std::make_unique<KernelSession>();
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "PF 'x'\r";
  FakeStatementFile file(text);
  session_->Start();
  Press({0x13, 0, ModCtrl});
  ASSERT_EQ(CoreState, CoreWaitingForKey) << "paused at a key wait";
  // The count is taken while paused, so any read caused by the second Ctrl+S would show.
  const int reads = file.reads();
  Press({0x13, 0, ModCtrl});
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  EXPECT_EQ(file.reads(), reads) << "a second Ctrl+S does not resume";
  // Sends the key with a single step instead of Press, which goes on stepping a busy task and
  // could read the file to its end before the last check.
  SendKeyEvent('a', 0, 0, 10);
  StepCmdTask(session_->frontEnd(), false);
  EXPECT_GT(file.reads(), reads);
  EXPECT_TRUE(file.open());
}

TEST_F(KeyReaderTest, RecordFileKeepsThreeBytesPerKey) {
  ScratchDirectory scratch;
  Start("-LOGkeys.log");
  Press({'a', 0, 0});
  Press(Code(KeyF1 + 2, ModShift));
  Press({0, KeyEndTask, 0});
  std::ifstream in("keys.log", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Each key is stored as modifiers, key code and character: 0, 0, 'a' for the letter, then 1,
  // 100, 0 for Shift+F3. KeyEndTask adds no bytes. The length 6 is given because the text contains
  // NULs.
  EXPECT_EQ(bytes, std::string("\0\0a\x01\x64\0", 6));
}

}  // namespace
}  // namespace melotax
