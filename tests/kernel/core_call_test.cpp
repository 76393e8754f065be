// The core's entry points for the window front end, called on the GUI side as
// the windows call them: RunCoreCall with its kinds, the code view's state
// exchange and jump, the block cursor, the caret, the screen split, the
// typed-ahead input line and HELP.
#include "kernel/task/core_call.h"

#include <cstring>
#include <string>

#include "kernel/codeview/code_window_services.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/screen/block_cursor.h"
#include "kernel/services/error_report.h"
#include "kernel/task/gui_caret.h"
#include "kernel/task/headless_front_end.h"
#include "tests/kernel/code_view_fixture.h"

namespace melotax {
namespace {

// The status-bar word a failing call leaves for message id.
constexpr std::uint16_t StatusOf(MessageId id) { return static_cast<std::uint16_t>(id + 1); }

// Calls the core directly, with no command task created, and reads the outcome from three places:
// the return value, 0 or 1, the status-bar word in ErrorWord, and the parameters in GuiRequest. It
// builds on the code view fixture because several kinds of call act on the pane.
class CoreCallTest : public CodeViewTest {
 protected:
  // The base class resets the screen and installs the code services first; the error state, the
  // radix and the pending request are then cleared so that no test inherits them from another.
  void SetUp() override {
    CodeViewTest::SetUp();
    front_.Install();
    ErrorFlag = 0;
    ErrorWord = 0;
    Radix = 16;
    GuiRequest = {};
    KeyEvent = {};
  }

  HeadlessFrontEnd front_;
};

// The values w0 and w1 are compared just for successful texts; for a failing one they are
// placeholders.
struct ParseCase {
  const char* text;
  int result;
  std::uint32_t w0, w1;
  std::uint16_t status;  // ErrorWord afterwards
};
// The test library finds this by its name and prints the text of a failing case instead of the
// bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AddressAndCountTest : public CoreCallTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(AddressAndCountTest, ReadsAnAddressInHexAndACountInDecimal) {
  // Under a decimal radix "1000" must still come back as 0x1000, which shows that the address does
  // not follow the user's setting.
  Radix = 10;
  // A marker value, to tell an omitted count from a count that was read: "80000100" alone leaves
  // w[1] at 0xDEAD.
  GuiRequest.params.w[0] = GuiRequest.params.w[1] = 0xDEAD;
  EXPECT_EQ(RunCoreCall(GetParam().text, CoreCallKind::ReadAddressAndCount), GetParam().result);
  if (GetParam().result == 0) {
    EXPECT_EQ(GuiRequest.params.w[0], GetParam().w0);
    EXPECT_EQ(GuiRequest.params.w[1], GetParam().w1);
  }
  EXPECT_EQ(ErrorWord, GetParam().status);
  EXPECT_EQ(Radix, 10) << "the radix is given back";
  EXPECT_EQ(KeyEvent.deferredError, 0);
}

// Address 0 is valid, so "0,12" succeeds. A bad count fails the whole text even after a good
// address, with the same status as a bad address.
INSTANTIATE_TEST_SUITE_P(Texts, AddressAndCountTest,
                         ::testing::Values(ParseCase{"1000,20", 0, 0x1000, 20, 0},
                                           ParseCase{"80000100", 0, 0x80000100, 0xDEAD, 0},
                                           ParseCase{"0,12", 0, 0, 12, 0}, ParseCase{"zz", 1, 0, 0, StatusOf(0)},
                                           ParseCase{"10,zz", 1, 0, 0, StatusOf(0)}));

// The call uses the same parser globals as a command the task may be in the middle of, so it has
// to put them back. The error flag set beforehand neither makes the call fail nor gets lost.
TEST_F(CoreCallTest, ParsingStateOfTheTaskIsGivenBack) {
  char line[] = "DB 100";
  ParseCursor = line + 2;
  ErrorFlag = ErrFileEnd;
  GuiRequest.code = GuiRequestCode::FunctionKeyBar;
  EXPECT_EQ(RunCoreCall("1", CoreCallKind::ReadAddressAndCount), 0);
  EXPECT_EQ(ParseCursor, line + 2);
  EXPECT_EQ(ErrorFlag, ErrFileEnd);
  EXPECT_EQ(GuiRequest.code, GuiRequestCode::FunctionKeyBar) << "a pending request is kept";
  EXPECT_EQ(GuiParseActive, 0u);
}

TEST_F(CoreCallTest, KindsWithoutAnOperationSucceed) {
  // The kinds are cast from plain numbers, and their text is not examined.
  for (const int kind : {1, 6, 12, 14}) EXPECT_EQ(RunCoreCall("anything", static_cast<CoreCallKind>(kind)), 0) << kind;
  EXPECT_EQ(ErrorWord, 0);
}

// The argument is parsed for its validity alone: "12" passes and an unclosed parenthesis is a data
// error.
TEST_F(CoreCallTest, ReadArgumentDropsItsValue) {
  EXPECT_EQ(RunCoreCall("12", CoreCallKind::ReadArgument), 0);
  EXPECT_EQ(RunCoreCall("(", CoreCallKind::ReadArgument), 1);
  EXPECT_EQ(ErrorWord, StatusOf(MsgDataError));
}

TEST_F(CoreCallTest, JumpInSourceViewTakesOnlyALineNumber) {
  ShowSource("main.c", 1);
  EXPECT_EQ(RunCoreCall("12a", CoreCallKind::JumpCodeView), 1);
  EXPECT_EQ(ErrorWord, StatusOf(MsgDataError));
  EXPECT_EQ(FirstEntry(), 1u) << "the view stays";
  EXPECT_EQ(KeyEvent.deferredError, 0) << "the deferred error became the status word";
  EXPECT_EQ(RunCoreCall(" 20 ", CoreCallKind::JumpCodeView), 0);
  // A jump puts the line on the top row, whereas a stop places it a third of the way down.
  EXPECT_EQ(FirstEntry(), 20u);
  EXPECT_EQ(Row(kTop), "0020|main line 20");
  EXPECT_EQ(ErrorWord, 0);
}

TEST_F(CoreCallTest, JumpInDisassemblyTakesAnAddressInTheMap) {
  ShowDisassembly(0x80000100);
  // The address is well formed but outside the only mapped range, 0x80000000 to 0x800FFFFF, so the
  // view keeps its place.
  EXPECT_EQ(RunCoreCall("90000000", CoreCallKind::JumpCodeView), 1);
  EXPECT_EQ(ErrorWord, StatusOf(108));
  EXPECT_EQ(FirstEntry(), 0x80000100u);
  EXPECT_EQ(RunCoreCall("80000200", CoreCallKind::JumpCodeView), 0);
  EXPECT_EQ(FirstEntry(), 0x80000200u);
  EXPECT_EQ(Row(kTop), "80000200 00000000    nop");
}

// The operation leaves by a throw to the nearest error trap. RunCoreCall arms one of its own,
// turns the throw into result 1 and leaves no trap armed behind it.
TEST_F(CoreCallTest, AnUnwindInsideTheOperationIsCaught) {
  SetCoreCallOperation(CoreCallKind::RtmCommand, [] {
    CmdError(MsgCommandError);
    ThrowToErrorTrap();
  });
  EXPECT_EQ(RunCoreCall("", CoreCallKind::RtmCommand), 1);
  EXPECT_EQ(ErrorWord, StatusOf(MsgCommandError));
  EXPECT_EQ(ArmedErrorTraps(), 0);
  EXPECT_TRUE(front_.boxes().empty()) << "no ABORT box: the nested trap took it";
  SetCoreCallOperation(CoreCallKind::RtmCommand, nullptr);
}

// Setting ErrorFlag alone counts as a failure, and since no message came with it the data error is
// filled in.
TEST_F(CoreCallTest, AFailureWithoutAMessageShowsTheDataError) {
  SetCoreCallOperation(CoreCallKind::RtmCommand, [] { ErrorFlag = ErrFailed; });
  EXPECT_EQ(RunCoreCall("", CoreCallKind::RtmCommand), 1);
  EXPECT_EQ(ErrorWord, StatusOf(MsgDataError));
  SetCoreCallOperation(CoreCallKind::RtmCommand, nullptr);
}

// An operation may leave a request for the GUI, but here the caller is already the GUI side. The
// call still succeeds, the status word becomes a hint, and the request is cleared so that it is
// not served later.
TEST_F(CoreCallTest, ARequestTheGuiSideCannotServeIsReported) {
  SetCoreCallOperation(CoreCallKind::RtmCommand, [] { GuiRequest.code = GuiRequestCode::RefreshDataWindows; });
  EXPECT_EQ(RunCoreCall("", CoreCallKind::RtmCommand), 0);
  EXPECT_EQ(ErrorWord, EncodeErrorWord(StrMessagePending - 720, ErrorKind::Hint));
  EXPECT_EQ(GuiRequest.code, GuiRequestCode::None);
  SetCoreCallOperation(CoreCallKind::RtmCommand, nullptr);
}

// An error left from before is delivered first, and the operation does not run. Its value moves
// unchanged from the key record to the status word.
TEST_F(CoreCallTest, APendingDeferredErrorRunsNothingAndMovesToTheStatusBar) {
  bool ran = false;
  SetCoreCallOperation(CoreCallKind::RtmCommand, [&ran] { ran = true; });
  KeyEvent.deferredError = StatusOf(35);
  EXPECT_EQ(RunCoreCall("", CoreCallKind::RtmCommand), 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(ErrorWord, StatusOf(35));
  EXPECT_EQ(KeyEvent.deferredError, 0);
  // The lambda refers to the local variable "ran", so it must not stay registered after the test
  // returns.
  SetCoreCallOperation(CoreCallKind::RtmCommand, nullptr);
}

// What the stand-in command handlers below saw at the parse cursor.
std::string seenByHandler;

TEST_F(CoreCallTest, CommandKindsRunTheCommandsHandlerOnTheText) {
  SetCommandHandler(CommandCode::BreakPoint, [] { seenByHandler = ParseCursor; });
  EXPECT_EQ(RunCoreCall("main,3", CoreCallKind::SetBreakPoint), 0);
  EXPECT_EQ(seenByHandler, "main,3");
  // BS and BL share one handler, which tells them apart by the character just before the parse
  // cursor. The call must therefore place the command's letters in front of the argument text,
  // even when that text is empty.
  SetCommandHandler(CommandCode::BreakControl, [] { seenByHandler = std::string(1, ParseCursor[-1]); });
  RunCoreCall("", CoreCallKind::SaveBreakPoints);
  EXPECT_EQ(seenByHandler, "S") << "BS, as the command's last letter tells";
  // The same failing handler serves both calls below, so the different results come from the call
  // kinds.
  SetCommandHandler(CommandCode::BreakControl, [] { CmdError(MsgCommandError); });
  EXPECT_EQ(RunCoreCall("", CoreCallKind::RestoreBreakPoints), 0) << "BL drops its errors";
  EXPECT_EQ(RunCoreCall("", CoreCallKind::SaveBreakPoints), 1);
  SetCommandHandler(CommandCode::BreakPoint, nullptr);
  SetCommandHandler(CommandCode::BreakControl, nullptr);
  EXPECT_EQ(RunCoreCall("1", CoreCallKind::CancelWatch), 1) << "Y is not there: the unsupported command";
  EXPECT_EQ(ErrorWord, StatusOf(MsgCommandError));
}

TEST_F(CoreCallTest, ViewStateRoundTripsThroughTheRecord) {
  ShowSource("wide.c", 30);  // line 30 a third down the pane: line 28 on top
  // The cursor fields and the scroll are all different and not zero, so a field that is lost or
  // swapped shows up after the restore.
  CodeCursor = {9, 3, 11};
  CodeHScroll = 2;
  CodeViewStateRecord record;
  ExchangeCodeViewState(record, SaveCodeViewState);
  EXPECT_TRUE(record.saved);
  EXPECT_EQ(record.file, "wide.c");
  EXPECT_EQ(record.top, 28u);

  // The view, the cursor and the scroll are changed so that the values checked below can only come
  // from the record.
  ShowDisassembly(0x80000100);
  CodeCursor = {};
  CodeHScroll = 0;
  ExchangeCodeViewState(record, RestoreCodeViewState);
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(CodeFileName, "wide.c");
  EXPECT_EQ(StepMode, 2);
  EXPECT_EQ(CodeCursor.screenColumn, 9);
  EXPECT_EQ(CodeCursor.screenRow, 3);
  EXPECT_EQ(CodeCursor.textColumn, 11);
  EXPECT_EQ(CodeHScroll, 2);
  // Up to here the restored variables are checked; the rows are compared after the refresh has
  // drawn the pane from them.
  EXPECT_EQ(RunCoreCall("", CoreCallKind::RefreshPanes), 0);
  EXPECT_EQ(FirstEntry(), 28u);
  EXPECT_EQ(Row(kTop), "0028|8") << "\"w28\" scrolled two columns";
}

TEST_F(CoreCallTest, ADisassemblyStateKeepsNoFileAndAnEmptyRecordRestoresNothing) {
  ShowDisassembly(0x80000100);
  // A file name can remain set while disassembly is shown. It is not saved, and the top is then an
  // address instead of a line number.
  CodeFileName = "main.c";
  CodeViewStateRecord record;
  ExchangeCodeViewState(record, SaveCodeViewState);
  EXPECT_TRUE(record.file.empty());
  EXPECT_EQ(record.top, 0x80000100u);

  // Nothing was saved into this record, so restoring from it has to leave the current source view
  // alone.
  CodeViewStateRecord empty;
  ShowSource("wide.c", 5);
  ExchangeCodeViewState(empty, RestoreCodeViewState);
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(CodeFileName, "wide.c");
}

// The swapped value 0x70 has colour 7 in the background half and 0 in the foreground half. There
// is one block cursor, so showing it at column 7 first gives column 3 its colours back.
TEST_F(CoreCallTest, BlockCursorSwapsColoursAndASecondCellRestoresTheFirst) {
  const int row = ScreenRows - 1;
  SetCellAttr(3, row, AttrNormal);
  SetCellAttr(7, row, AttrLineNumbers);
  ShowBlockCursor(3, row);
  EXPECT_EQ(GetCellAttr(3, row), 0x70);
  ShowBlockCursor(7, row);
  EXPECT_EQ(GetCellAttr(3, row), AttrNormal);
  EXPECT_EQ(GetCellAttr(7, row), 0x30);
  HideBlockCursor();
  EXPECT_EQ(GetCellAttr(7, row), AttrLineNumbers);
  EXPECT_EQ(BlockCursor.row, kNoBlockCursor);
}

// The cursor is given the first column of the character and has to cover and later restore the
// second one too, or half of the character would keep the wrong colours.
TEST_F(CoreCallTest, BlockCursorTakesBothCellsOfADoubleByteCharacter) {
  const int row = ScreenRows - 1;
  SetScreenCursor(4, row);
  ScreenPuts("\x82\xA0");  // one double-byte character in columns 4 and 5
  ShowBlockCursor(4, row);
  EXPECT_EQ(GetCellAttr(4, row), 0x70);
  EXPECT_EQ(GetCellAttr(5, row), 0x70);
  HideBlockCursor();
  EXPECT_EQ(GetCellAttr(4, row), AttrNormal);
  EXPECT_EQ(GetCellAttr(5, row), AttrNormal);
}

TEST_F(CoreCallTest, BlockCursorLeavesACellWithoutForegroundAlone) {
  const int row = ScreenRows - 1;
  SetCellAttr(2, row, AttrPcBar);  // a foreground of 0: nothing to swap, nothing to swap back
  ShowBlockCursor(2, row);
  EXPECT_EQ(GetCellAttr(2, row), AttrPcBar);
  HideBlockCursor();
  EXPECT_EQ(GetCellAttr(2, row), AttrPcBar);
}

// Hiding is recorded as a special value in both coordinates, not in a separate flag.
TEST_F(CoreCallTest, CaretShowsAndHides) {
  SetGuiCaret(12, 30);
  EXPECT_EQ(CaretPos.column, 12);
  EXPECT_EQ(CaretPos.row, 30);
  HideGuiCaret();
  EXPECT_EQ(CaretPos.column, kCaretHidden);
  EXPECT_EQ(CaretPos.row, kCaretHidden);
}

struct SplitCase {
  std::uint16_t codeRows, cmdRows;
  int resized;
  std::uint16_t wantCode, wantCmd;
};

// The two panes together are held to 159 rows, and the one being resized keeps its size. With 100
// and 100 the other pane gets 159 - 100 = 59. A total of 50, or of exactly 159, is left as it is.
TEST_F(CoreCallTest, ScreenSplitShrinksThePaneNotBeingResized) {
  const SplitCase cases[] = {
      {100, 100, 10, 59, 100},  // the command window grows: the code pane gives way
      {100, 100, 11, 100, 59},  // a code window grows: the command pane gives way
      {20, 30, 10, 20, 30},
      {10, 149, 10, 10, 149},
  };
  for (const SplitCase& c : cases) {
    CodeRows = c.codeRows;
    CmdRows = c.cmdRows;
    SetScreenSplit(c.resized);
    EXPECT_EQ(CodeRows, c.wantCode) << c.codeRows << "/" << c.cmdRows << " kind " << c.resized;
    EXPECT_EQ(CmdRows, c.wantCmd);
    EXPECT_EQ(ScreenRows, c.wantCode + c.wantCmd);
    EXPECT_EQ(ScreenColumns, 200);
    // The console begins at the row after the code rows, so its top equals their number.
    EXPECT_EQ(ScreenWindowContexts[ScreenConsole].top, c.wantCode);
    EXPECT_LE(ScreenWindowContexts[ScreenCodePane].cursorRow, c.wantCode - 2) << "two rows above the split";
  }
}

// The 1023 characters kept and the terminator make 1024 bytes. The second argument decides whether
// the text also counts as typed ahead.
TEST_F(CoreCallTest, InputLineIsCutToFitAndMayBecomeTypedAhead) {
  const std::string longText(1500, 'x');
  SetInputLine(longText.c_str(), false);
  EXPECT_EQ(std::strlen(ExprText), 1023u);
  EXPECT_FALSE(TypeAheadPending());
  SetInputLine("DB 0\r", true);
  EXPECT_STREQ(ExprText, "DB 0\r");
  EXPECT_TRUE(TypeAheadPending());
  // The pending text is global and would otherwise be waiting as input in the next test.
  DropTypeAhead();
}

}  // namespace
}  // namespace melotax
