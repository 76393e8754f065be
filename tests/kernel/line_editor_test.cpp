// The line editor: editing keys on ASCII and double-byte text, history
// recall ("!!", "!prefix", up and down, copy from the newest entry), the
// length limit and the history and symbol lists.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/input/key_maps.h"
#include "kernel/services/error_report.h"
#include "tests/kernel/keyboard_test_support.h"

namespace melotax {
namespace {

// Keys as the key maps deliver the editing actions.
const TestKey kLeft = Code(KeyLeft);
const TestKey kRight = Code(KeyRight);
const TestKey kDelete = Code(KeyDelete);
const TestKey kInsert = Code(KeyInsert);
// CtrlChar takes '@' (0x40) from the letter, so 'A' (0x41) arrives as character 1 with key code 0.
// The arrow keys are the other way round: a key code and character 0.
const TestKey kStart = CtrlChar('A');
const TestKey kEnd = CtrlChar('F');
const TestKey kOlder = Code(KeyUp, ModShift);
const TestKey kNewer = Code(KeyDown, ModShift);
const TestKey kCopyOne = Code(KeyF1, ModShift);
const TestKey kHistoryList = Code(KeyF1 + 1, ModShift);
const TestKey kCopyRest = Code(KeyF1 + 2, ModShift);
const TestKey kSymbolList = Code(KeyF1 + 5, ModShift);
const TestKey kClearLine = CtrlChar('U');
// The same key that Typed("\b") would give: character 8, no key code and no modifier.
const TestKey kBackspace = {8, 0, 0};

// Two double-byte characters of CP932.
const std::string kA = "\x82\xa0";
// Typed sends one key per byte, so each of these characters reaches the editor as two presses, and
// the editor has to join them itself.
const std::string kI = "\x82\xa2";

// Joins the parts in order into one flat sequence: Typed("ac"), K(kLeft), Typed("b") becomes four
// presses.
std::vector<TestKey> Keys(std::initializer_list<std::vector<TestKey>> parts) {
  std::vector<TestKey> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}
// Wraps a single key, because Keys accepts only vectors.
std::vector<TestKey> K(const TestKey& key) { return {key}; }

struct EditCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  std::vector<TestKey> keys;  // the line is ended with Enter afterwards
  std::string line;
};

class EditOperationTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditOperationTest, GivesTheLine) {
  EditorHarness editor;
  editor.Press(GetParam().keys);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), GetParam().line);
}

// The expected line shows where the cursor was. In LeftStepsOverPair the four bytes of two pairs
// are typed and one Left goes back from byte 4 to byte 2, so the x lands between the pairs; a step
// of one byte would split the second pair. Editing starts in insert mode and kInsert switches to
// overwriting, where a replaced character goes as a whole: x over a pair removes both bytes, and a
// pair over "a" makes the line one byte longer.
const EditCase kEditCases[] = {
    {"Typed", Typed("db 100"), "db 100"},
    {"BackspaceAtEnd", Keys({Typed("abd"), K(kBackspace), Typed("c")}), "abc"},
    {"InsertInside", Keys({Typed("ac"), K(kLeft), Typed("b")}), "abc"},
    {"OverwriteInside", Keys({Typed("axc"), K(kLeft), K(kLeft), K(kInsert), Typed("b")}), "abc"},
    {"DeleteAtCursor", Keys({Typed("abxc"), K(kLeft), K(kLeft), K(kDelete)}), "abc"},
    {"BackspaceInside", Keys({Typed("abxc"), K(kLeft), K(kBackspace)}), "abc"},
    {"StartOfLine", Keys({Typed("bc"), K(kStart), Typed("a")}), "abc"},
    {"EndOfLine", Keys({Typed("ac"), K(kStart), K(kEnd), Typed("d")}), "acd"},
    {"RightStepsBack", Keys({Typed("ac"), K(kStart), K(kRight), Typed("b")}), "abc"},
    {"ClearLine", Keys({Typed("junk"), K(kClearLine), Typed("ok")}), "ok"},
    {"LeftAtStartStays", Keys({Typed("b"), K(kStart), K(kLeft), Typed("a")}), "ab"},
    {"BackspaceRemovesPair", Keys({Typed(kA + kI), K(kBackspace)}), kA},
    {"LeftStepsOverPair", Keys({Typed(kA + kI), K(kLeft), Typed("x")}), kA + "x" + kI},
    {"LeftTwiceToStart", Keys({Typed(kA + kI), K(kLeft), K(kLeft), Typed("x")}), "x" + kA + kI},
    {"RightStepsOverPair", Keys({Typed(kA + kI), K(kStart), K(kRight), Typed("x")}), kA + "x" + kI},
    {"DeleteRemovesPair", Keys({Typed(kA + "b"), K(kStart), K(kDelete)}), "b"},
    {"BackspaceAfterAsciiBeforePair", Keys({Typed("a" + kA), K(kLeft), K(kBackspace)}), kA},
    {"OverwritePairWithAscii", Keys({Typed(kA + "b"), K(kStart), K(kInsert), Typed("x")}), "xb"},
    {"OverwriteAsciiWithPair", Keys({Typed("ab"), K(kStart), K(kInsert), Typed(kA)}), kA + "b"},
    {"InsertPairInside", Keys({Typed("ab"), K(kLeft), Typed(kI)}), "a" + kI + "b"},
    {"TabIsText", Typed("a\tb"), "a\tb"},
    {"BangWithBlankRunsAsTyped", Typed("! prog"), "! prog"},
};

INSTANTIATE_TEST_SUITE_P(Keys, EditOperationTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditorTest, CopyFromTheNewestEntryAddsOneCharacterOrTheRest) {
  EditorHarness editor;
  editor.Type("abcdefgh\n");
  editor.Type("abc");
  // Three characters are typed, so the copy takes the character at index 3 of "abcdefgh", the "d".
  editor.Press(kCopyOne);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "abcd");
  // The line just entered, "abcd", is now the newest entry, so the long one has to be entered
  // again before the next copy.
  editor.Type("abcdefgh\n");
  editor.Type("abc");
  editor.Press(kCopyRest);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "abcdefgh");
  // Ten characters are already past the end of the eight-character newest entry. Both copy keys
  // then have nothing to add and must leave the text alone.
  editor.Type("abcdefghij");
  editor.Press(kCopyOne);
  editor.Press(kCopyRest);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "abcdefghij");
}

TEST(LineEditorTest, TwoBangsPutTheNewestEntryInTheEditorWithoutRunningIt) {
  EditorHarness editor;
  editor.Type("first\nsecond\n");
  editor.Type("!!\n");
  // The Enter after "!!" only replaced the text in the editor; EditLine has not returned, so the
  // count stays at two until the next Enter.
  EXPECT_EQ(editor.lines().size(), 2u);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "second");
  EXPECT_EQ(editor.lines().size(), 3u);
}

TEST(LineEditorTest, BangPrefixRecallsTheNewestEntryWithThatPrefix) {
  EditorHarness editor;
  editor.Type("db 100\ng\ndw 200\nt\n");
  // "t", "dw 200" and "g" are all newer than "db 100", so the search has to pass over three
  // entries before the prefix fits.
  editor.Type("!db\n");
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "db 100");
  // No entry with the prefix: the typed text stays in the editor.
  editor.Type("!zz\n");
  // Four typed lines and the recalled "db 100" make five; the Enter after "!zz" finished none.
  EXPECT_EQ(editor.lines().size(), 5u);
  // Three presses remove exactly "!zz". If the failed recall had changed the text, the "x" entered
  // next would not come out alone.
  editor.Press(kBackspace);
  editor.Press(kBackspace);
  editor.Press(kBackspace);
  editor.Type("x\n");
  EXPECT_EQ(editor.LastLine(), "x");
}

TEST(LineEditorTest, UpWithATypedLetterRecallsOnlyEntriesStartingWithIt) {
  EditorHarness editor;
  editor.Type("db 1\ng\ndw 2\n");
  editor.Type("d");
  editor.Press(kOlder);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "dw 2");
  editor.Type("d");
  editor.Press(kOlder);
  // The first press gives "dw 2" and this one passes over "g" to reach "db 1". "dw 2" has been
  // entered twice by now, but the repeat must not cost a press of its own.
  editor.Press(kOlder);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "db 1");
}

TEST(LineEditorTest, EditingARecalledLineMakesItTheNewPrefix) {
  EditorHarness editor;
  editor.Type("ab 1\nac 2\nab 3\n");
  editor.Press(kOlder);  // "ab 3"
  editor.Press(kBackspace);
  editor.Press(kBackspace);
  editor.Press(kBackspace);  // "a"
  editor.Type("c");          // "ac": the new prefix
  // The search now wants "ac", which "ab 3" does not fit, so "ac 2" is recalled even though it is
  // older.
  editor.Press(kOlder);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "ac 2");
}

TEST(LineEditorTest, UpAndDownWalkTheWholeHistoryAndWrap) {
  EditorHarness editor;
  editor.Type("one\ntwo\nthree\n");
  const struct {
    std::vector<TestKey> keys;
    const char* line;
  } walks[] = {
      {{kOlder}, "three"}, {{kOlder, kOlder, kOlder}, "one"},         {{kOlder, kOlder, kOlder, kOlder}, "three"},
      {{kNewer}, "one"},   {{kNewer, kNewer, kNewer, kNewer}, "one"},
  };
  for (const auto& walk : walks) {
    // Each walk ends by entering its recalled line, which changes the history. Clearing and
    // refilling it gives every walk the same three entries, with "three" the newest.
    ClearHistory();
    editor.Type("one\ntwo\nthree\n");
    // Up begins at the newest entry and Down at the oldest. With three entries the fourth press
    // wraps: Up goes three, two, one, three and Down goes one, two, three, one.
    editor.Press(walk.keys);
    editor.Type("\n");
    EXPECT_EQ(editor.LastLine(), walk.line) << walk.keys.size() << " presses";
  }
}

TEST(LineEditorTest, ALineThatReachesTheMaximumEndsByItselfAndStaysOutOfTheHistory) {
  EditorHarness editor(8);
  editor.Type("12345678");
  // No Enter was sent: the eighth character alone made EditLine return.
  EXPECT_EQ(editor.LastLine(), "12345678");
  // With nothing in the history Up leaves the line empty, so the next Enter gives an empty line.
  // Had the full line been stored, it would come back here.
  editor.Press(kOlder);
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "");
}

TEST(LineEditorTest, APairThatWouldPassTheMaximumIsRefused) {
  EditorHarness editor(4);
  // After "abc" one byte is left of the four, and the pair needs two, so both its bytes are
  // dropped. If the trail byte got in alone it would fill the line in place of the "d", which now
  // takes the fourth place and ends the line.
  editor.Type("abc" + kA + "d");
  EXPECT_EQ(editor.LastLine(), "abcd");
}

TEST(LineEditorTest, HistoryListShowsMatchingEntriesAndCancelKeepsTheText) {
  EditorHarness editor;
  editor.Type("db 1\ng\ndw 2\n");
  editor.Type("d");
  editor.Press(kHistoryList);
  // The newest entry comes first, and "g" is left out because it does not start with the typed
  // "d".
  EXPECT_EQ(editor.frontEnd().listedLines(), (std::vector<std::string>{"dw 2", "db 1"}));
  editor.Type("x\n");
  EXPECT_EQ(editor.LastLine(), "dx");
}

TEST(LineEditorTest, TheLineChosenFromTheHistoryListBecomesTheText) {
  EditorHarness editor;
  editor.Type("db 1\ng\ndw 2\n");
  std::vector<std::string> listed;
  // As the list dialog does: one switch into the task per line, then the
  // chosen line is copied back into the edit text.
  editor.frontEnd().ScriptAnswer(GuiRequestCode::HistoryDialog, [&](GuiRequestRecord& request) {
    for (std::uint32_t i = 0; i < request.params.w[1]; ++i) {
      // Each switch lets the command task put the next line into editText. That one buffer is
      // reused, so the line must be copied out before the following switch.
      SwitchToCmdTask();
      listed.emplace_back(request.params.editText);
    }
    std::strcpy(request.params.editText, listed[1].c_str());
  });
  editor.Press(kHistoryList);
  // Nothing was typed before the list was opened, so no prefix filters it and all three entries
  // appear.
  EXPECT_EQ(listed, (std::vector<std::string>{"dw 2", "g", "db 1"}));
  // The "0" lands behind the chosen "g", which shows that the cursor is left at the end of the
  // copied text.
  editor.Type("0\n");
  EXPECT_EQ(editor.LastLine(), "g0");
}

TEST(LineEditorTest, SymbolListCompletesThePartialNameFromTheSymbols) {
  EditorHarness editor;
  const std::vector<std::string> symbols = {"_main", "memset", "exit", "_mark"};
  // These lambdas refer to local variables. The harness destructor puts the saved KeyHooks back,
  // so they do not stay installed for later tests.
  KeyHooks.GlobalSymbolCount = [&] { return static_cast<std::uint32_t>(symbols.size()); };
  KeyHooks.GlobalSymbolNameAtRank = [&](std::uint32_t rank) { return symbols[rank]; };
  // Knows only a trailing star: "m*" fits names beginning with "m", and a pattern without the star
  // fits nothing. The pattern must not be empty, because back() needs a character.
  KeyHooks.WildcardMatch = [](const char* pattern, const char* name) {
    const std::string p(pattern);
    return p.back() == '*' && std::string(name).rfind(p.substr(0, p.size() - 1), 0) == 0;
  };
  editor.Type("u m");
  editor.Press(kSymbolList);
  // The text before the partial name, "u ", is kept in each line, and "_main" and "_mark" are
  // found and shown without their underscore. The order is that of the ranks, not alphabetical.
  EXPECT_EQ(editor.frontEnd().listedLines(), (std::vector<std::string>{"u main", "u memset", "u mark"}));
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "u m");
}

TEST(LineEditorTest, SymbolListWithoutAWordReportsSearchTextNotFound) {
  EditorHarness editor;
  // ErrorWord is global, so a value left by an earlier test could otherwise satisfy the check
  // below.
  ErrorWord = 0;
  // The text ends in "+", so there is no partial name before the cursor to complete.
  editor.Type("x+");
  editor.Press(kSymbolList);
  EXPECT_EQ(ErrorWord, EncodeErrorWord(1, ErrorKind::Hint));
  EXPECT_TRUE(editor.frontEnd().listedLines().empty());
  editor.Type("\n");
  EXPECT_EQ(editor.LastLine(), "x+");
}

TEST(LineEditorTest, PrevCharSizeScansPairsFromTheLineStart) {
  // The bytes are 61 82 A0 82. CP932 trail bytes can have the same values as lead bytes, so the
  // size of the character before an offset is certain only when pairs are counted from the start
  // of the line.
  const std::string text = "a" + kA + "\x82";
  // At the start there is no character before the cursor, and the size is still 1, not 0.
  EXPECT_EQ(PrevCharSize(text.c_str(), 0), 1);
  EXPECT_EQ(PrevCharSize(text.c_str(), 1), 1);
  EXPECT_EQ(PrevCharSize(text.c_str(), 3), 2);
  EXPECT_EQ(PrevCharSize(text.c_str(), 4), 1);  // a lone lead byte at the end
}

}  // namespace
}  // namespace melotax
