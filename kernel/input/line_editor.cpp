/*
 * Edits one command line in a private buffer and hands it to the caller when Enter is pressed or
 * the line is full. Each turn of the loop repaints if a change asked for it, waits for a key, and
 * applies it as text, as a control key or as an editing key byte that arrives with Esc. The wait
 * calls back into PlaceCaret, which relies on the end-of-line flag set just before. The screen
 * column and scrollback position behind the prompt are remembered, so repaints and the final print
 * start from the same place.
 */
#include "kernel/input/line_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/input/history_ring.h"
#include "kernel/input/key_actions.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/block_cursor.h"
#include "kernel/screen/console.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/gui_caret.h"
#include "kernel/task/handoff.h"

namespace melotax {

// Set before each key wait and read by PlaceCaret, which chooses between GUI caret and block
// cursor by it.
std::uint16_t EditCursorAtEnd = 0;
std::uint16_t EchoLeadByte = 0;

namespace {

constexpr char kRedrawKey = static_cast<char>(0xFF);

bool IsLead(char ch) { return JapaneseText && IsLeadByteClass(static_cast<std::uint8_t>(ch)); }

// Characters of a symbol word: letters, digits, '_', ':', '?', '*'.
bool IsWordChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || ch == '_' || ch == ':' ||
         ch == '?' || ch == '*';
}

class LineEditor {
 public:
  LineEditor(char* buffer, int maximum) : buffer_(buffer), max_(std::min(maximum, kEditLineMax)) {}

  int Run() {
    TakeStartColumn();
    TextAttr = AttrNormal;
    for (;;) {
      // Changes only set redraw_, so a key that alters the line in several steps costs one
      // repaint; with echo off the request is dropped.
      if (redraw_ && EchoOn) Redraw();
      redraw_ = false;
      EditCursorAtEnd = cursor_ == End() ? 1 : 0;
      // Key actions run inside WaitKey and may print; the count tells whether the console moved on
      // under the line.
      const std::uint32_t printed = ConsolePrintCount;
      const int key = WaitKey();
      if (ConsolePrintCount != printed) ContinueUnderPrompt();
      // A held lead byte is given up when a key that is not text follows, so it cannot pair with a
      // later, unrelated byte.
      if (heldLead_ != 0 && !IsTypedByte(key)) heldLead_ = 0;
      if (Act(key)) return 1;
    }
  }

 private:
  // The line starts at the cursor, behind the prompt the ring already holds.
  void TakeStartColumn() {
    startColumn_ = CursorColumn;
    const auto& ring = ScrollbackRing;
    // Length of the prompt in the ring. The added size keeps the difference from going negative:
    // with write at 5 and lineStart 3 before the ring's end, the result is 8.
    ringLength_ = static_cast<std::uint16_t>((ring.write + kScrollbackSize - ring.lineStart) % kScrollbackSize);
  }

  // A key action printed while the editor waited and left a fresh prompt (a
  // run started by a function key, after its stop report): the line goes on
  // behind that prompt.
  void ContinueUnderPrompt() {
    if (LastOutChar != static_cast<std::uint8_t>(PromptChar) || CursorColumn != 1) return;
    TakeStartColumn();
    redraw_ = true;
  }

  std::size_t End() const { return std::strlen(text_); }

  static bool IsTypedByte(int key) { return key == '\t' || key >= 0x20; }

  // Returns true when the line is finished.
  bool Act(int key) {
    switch (key) {
      case '\b':
        Backspace();
        return false;
      case '\r':
        return Enter();
      case kKeyEsc: {
        // The byte is taken and cleared so that it acts once; an Esc without one changes nothing.
        const std::uint8_t editKey = KeyState.editKey;
        KeyState.editKey = 0;
        if (editKey != 0) EditingAction(editKey);
        return false;
      }
      default:
        break;
    }
    if (static_cast<char>(key) == kRedrawKey) {
      redraw_ = true;
      return false;
    }
    if (!IsTypedByte(key)) return false;
    return Type(static_cast<char>(key));
  }

  // A lead byte waits for its trail so the two always enter the text together.
  bool Type(char ch) {
    if (heldLead_ == 0 && IsLead(ch)) {
      heldLead_ = ch;
      return false;
    }
    char unit[2] = {ch, 0};
    std::size_t width = 1;
    if (heldLead_ != 0) {
      unit[0] = heldLead_;
      unit[1] = ch;
      width = 2;
      heldLead_ = 0;
    }
    const std::size_t end = End();
    // With max_ 10 and 9 bytes entered, a single byte still fits, but a two-byte character would
    // need 11 and is dropped whole.
    if (end + width > static_cast<std::size_t>(max_)) return false;
    recall_ = false;
    if (cursor_ == end) {
      std::memcpy(text_ + end, unit, width);
      text_[end + width] = '\0';
      for (std::size_t i = 0; i < width; ++i) EchoEditChar(unit[i]);
    } else {
      // Overwrite mode removes the whole character under the cursor, so putting one byte over a
      // two-byte character leaves no stray trail.
      if (!insert_) EraseAt(cursor_, CharSizeAt(cursor_));
      std::memmove(text_ + cursor_ + width, text_ + cursor_, End() - cursor_ + 1);
      std::memcpy(text_ + cursor_, unit, width);
      redraw_ = true;
    }
    cursor_ += width;
    // A full line ends by itself, without Enter and without entering the history. The caller's
    // buffer therefore needs room for max_ + 1 bytes.
    if (End() >= static_cast<std::size_t>(max_)) {
      Finish(false);
      return true;
    }
    return false;
  }

  std::size_t CharSizeAt(std::size_t position) const {
    return IsLead(text_[position]) && text_[position + 1] != '\0' ? 2 : 1;
  }

  void EraseAt(std::size_t position, std::size_t width) {
    const std::size_t end = End();
    if (position >= end) return;
    width = std::min(width, end - position);
    std::memmove(text_ + position, text_ + position + width, end - position - width + 1);
  }

  void Backspace() {
    if (cursor_ == 0) return;
    const std::size_t width = static_cast<std::size_t>(PrevCharSize(text_, cursor_));
    cursor_ -= width;
    EraseAt(cursor_, width);
    Changed();
  }

  void Changed() {
    recall_ = false;
    redraw_ = true;
  }

  bool Enter() {
    // A '!' alone or before a space is an ordinary line. "!!" and "!text" only fetch a history
    // entry for editing, and a further Enter is needed to finish it.
    const bool search =
        text_[0] == '!' && static_cast<unsigned char>(text_[1]) >= 0x21 && static_cast<unsigned char>(text_[1]) <= 0x7F;
    if (!search) {
      Finish(true);
      return true;
    }
    if (std::strcmp(text_, "!!") == 0) {
      SetText("");
      CopyFromNewest(false);
      redraw_ = true;
      return false;
    }
    prefix_ = text_ + 1;
    HistoryRing.recallCursor = HistoryRing.head;
    char found[kStatementTextSize];
    if (RecallHistory(prefix_.c_str(), found, static_cast<std::size_t>(max_), RecallOlder)) {
      SetText(found);
      recall_ = true;
      redraw_ = true;
    }
    return false;
  }

  void Finish(bool toHistory) {
    std::memcpy(buffer_, text_, End() + 1);
    if (toHistory) AddHistory(buffer_);
    // Cursor and ring go back to just behind the prompt, so that the print in ReadCommandLine
    // replaces the edited echo instead of following it.
    SetScreenCursor(startColumn_, CursorRow);
    RewindRing();
  }

  void RewindRing() {
    auto& ring = ScrollbackRing;
    ring.write = static_cast<std::uint16_t>((ring.lineStart + ringLength_) % kScrollbackSize);
  }

  void SetText(const char* text) {
    CopyTextCut(text_, static_cast<std::size_t>(max_), text);
    cursor_ = End();
  }

  // Appends from the newest entry: its next character, or (whole) its rest.
  void CopyFromNewest(bool oneCharacter) {
    const std::size_t end = End();
    if (cursor_ != end) return;
    char newest[kStatementTextSize];
    HistoryRing.recallCursor = HistoryRing.head;
    if (!RecallHistory("", newest, sizeof newest, RecallOlder)) return;
    const std::size_t length = std::strlen(newest);
    // Only the length of the typed text counts, not its content: with "dv" typed and "kb 5"
    // newest, the rest is " 5". A position inside a two-byte character copies nothing.
    if (length <= end || PrevCharSizeSplits(newest, end)) return;
    std::string rest(newest + end);
    if (oneCharacter) rest.resize(IsLead(rest[0]) && rest.size() > 1 ? 2 : 1);
    // Keeps the line to max_ - 1 bytes, short of the length at which Type would finish it.
    const std::size_t room = static_cast<std::size_t>(max_) - 1 - end;
    CopyTextCut(text_ + end, room + 1, rest.c_str());
    for (const char* p = text_ + end; *p != '\0'; ++p) EchoEditChar(*p);
    cursor_ = End();
    recall_ = false;
  }

  // True when position falls between a lead byte and its trail.
  bool PrevCharSizeSplits(const char* text, std::size_t position) const {
    std::size_t i = 0;
    while (i < position) i += IsLead(text[i]) && text[i + 1] != '\0' ? 2 : 1;
    return i != position;
  }

  void Recall(int direction) {
    if (!recall_) {
      // The first recall after an edit fixes the search text and starts at head. Later ones keep
      // both, although text_ by then holds a found entry.
      prefix_ = text_;
      recall_ = true;
      HistoryRing.recallCursor = HistoryRing.head;
    }
    const bool fromHead = HistoryRing.recallCursor == HistoryRing.head;
    char found[kStatementTextSize];
    const auto size = static_cast<std::size_t>(max_);
    int ok = RecallHistory(prefix_.c_str(), found, size, direction);
    // A search that runs out partway starts again from head, so recall goes round. One that began
    // at head would only fail again.
    if (!ok && !fromHead) {
      HistoryRing.recallCursor = HistoryRing.head;
      ok = RecallHistory(prefix_.c_str(), found, size, direction);
    }
    if (!ok) return;
    SetText(found);
    redraw_ = true;
  }

  void EditingAction(std::uint8_t editKey) {
    const std::size_t end = End();
    switch (editKey) {
      case EditCopyOne:
        CopyFromNewest(true);
        break;
      case EditCopyRest:
        CopyFromNewest(false);
        break;
      case EditClearAll:
        ClearHistory();
        [[fallthrough]];
      case EditClearLine:
        text_[0] = '\0';
        cursor_ = 0;
        Changed();
        break;
      case EditStart:
        cursor_ = 0;
        redraw_ = true;
        break;
      case EditEnd:
        if (cursor_ == end) CopyFromNewest(false);
        cursor_ = End();
        redraw_ = true;
        break;
      case EditLeft:
        if (cursor_ > 0) cursor_ -= static_cast<std::size_t>(PrevCharSize(text_, cursor_));
        redraw_ = true;
        break;
      case EditRight:
        if (cursor_ == end)
          CopyFromNewest(true);
        else
          cursor_ += CharSizeAt(cursor_);
        redraw_ = true;
        break;
      case EditDelete:
        if (cursor_ < end) {
          EraseAt(cursor_, CharSizeAt(cursor_));
          Changed();
        }
        break;
      case EditInsertMode:
        insert_ = !insert_;
        break;
      case EditHistoryBack:
        Recall(RecallOlder);
        break;
      case EditHistoryForward:
        Recall(RecallNewer);
        break;
      case EditHistoryList:
        List(false);
        break;
      case EditSymbolList:
        List(true);
        break;
      default:
        break;
    }
    if (cursor_ > static_cast<std::size_t>(max_)) cursor_ = static_cast<std::size_t>(max_ - 1);
  }

  // Start of the symbol word before the end of the text; end when none.
  std::size_t WordStart() const {
    const std::size_t end = End();
    std::size_t start = end;
    while (start > 0) {
      const char before = text_[start - 1];
      // Whatever follows a colon belongs to the word, which keeps '~' in: "u nt!A::~B" gives 5,
      // the start of "A::~B", because '!' stops the walk.
      const bool afterColon = start >= 2 && text_[start - 2] == ':';
      if (!IsWordChar(before) && !afterColon) break;
      --start;
    }
    return start;
  }

  void List(bool symbols) {
    if (!EchoOn) return;
    std::size_t wordPos = 0;
    std::string pattern;
    int direction = RecallOlder;
    if (symbols) {
      wordPos = WordStart();
      if (wordPos == End()) {
        SetError(1, ErrorKind::Hint);
        return;
      }
      pattern = std::string(text_ + wordPos) + '*';
      if (pattern.rfind("::", 0) == 0) pattern.insert(pattern.begin(), '*');
      direction |= RecallSymbol;
      HistoryRing.recallCursor = 0;
    } else {
      pattern = text_;
      HistoryRing.recallCursor = HistoryRing.head;
    }
    const std::string saved = text_;
    const std::size_t room = static_cast<std::size_t>(max_) - wordPos;
    std::uint32_t count = 0;
    // The first pass only counts. Each match is written over text_, which is why the typed text
    // was saved.
    while (RecallHistory(pattern.c_str(), text_ + wordPos, room, direction)) {
      ++count;
      if (!symbols && HistoryRing.recallCursor == HistoryRing.tail) break;
    }
    if (count == 0) {
      SetError(1, ErrorKind::Hint);
      RestoreText(saved);
      return;
    }
    HideBlockCursor();
    if (!CodeWindowFocus) SetGuiCaret(CursorColumn, CursorRow);
    GuiRequest.params.w[0] = symbols ? 0 : 1;
    GuiRequest.params.w[1] = count;
    GuiRequest.params.editText = text_;
    PostGuiRequest(GuiRequestCode::HistoryDialog);
    // The second pass must start where the count did to meet the same entries. Each is put into
    // text_, and the GUI gets a turn before the next one overwrites it.
    HistoryRing.recallCursor = symbols ? 0 : HistoryRing.head;
    for (std::uint32_t i = 0; i < count; ++i) {
      RecallHistory(pattern.c_str(), text_ + wordPos, room, direction);
      YieldToGui();
    }
    if (GuiRequest.params.editText == nullptr) {
      RestoreText(saved);
    } else {
      // The GUI was given a pointer to text_, so the text is terminated before its length is
      // taken. SetText gets a copy because it writes into text_ itself.
      text_[kStatementTextSize - 1] = '\0';
      SetText(std::string(text_).c_str());
      recall_ = true;
      prefix_ = text_;
    }
    // text_ goes away with the editor, so the request must not keep pointing at it.
    GuiRequest.params.editText = nullptr;
    redraw_ = true;
  }

  void RestoreText(const std::string& saved) {
    std::memcpy(text_, saved.c_str(), saved.size() + 1);
    cursor_ = std::min(cursor_, saved.size());
  }

  void Redraw() {
    auto row = CursorRow;
    SetScreenCursor(startColumn_, row);
    RewindRing();
    int cursorColumn = startColumn_;
    const std::size_t end = End();
    for (std::size_t i = 0; i < end; ++i) {
      // The column is noted while echoing because tabs make it differ from the byte offset: with
      // start column 1 and "a\tb", offset 2 lands in column 8.
      if (i == cursor_) cursorColumn = CursorColumn;
      EchoEditChar(text_[i]);
    }
    if (cursor_ >= end) cursorColumn = CursorColumn;
    TextAttr = AttrNormal;
    const std::uint16_t textEnd = CursorColumn;
    for (int column = textEnd; column < ScreenColumns && column < startColumn_ + max_; ++column) ScreenPutc(' ');
    SetScreenCursor(cursorColumn, row);
  }

  char* buffer_;
  int max_;
  char text_[kStatementTextSize] = {};
  std::size_t cursor_ = 0;
  std::uint16_t startColumn_ = 0;
  std::uint16_t ringLength_ = 0;
  bool insert_ = true;
  bool recall_ = false;
  bool redraw_ = false;
  char heldLead_ = 0;
  std::string prefix_;
};

}  // namespace

int EditLine(char* buffer, int maximum) {
  LineEditor editor(buffer, maximum);
  return editor.Run();
}

void ReadCommandLine() {
  LineEditActive = 1;
  // NextKey raises the depth to 1 during the wait, the level at which mapped keys run their
  // actions.
  KeyActionDepth = 0;
  struct ModeScope {
    // Keys typed while a command runs must pass unmapped again, however the read is left.
    ~ModeScope() { LineEditActive = 0; }
  } mode;
  EditLine(StatementText, kEditLineMax);
  ConsolePuts(StatementText);
  HideBlockCursor();
}

void PlaceCaret() {
  if (KeyState.modifiers & ModShift) {
    if (!CodeWindowFocus) HideGuiCaret();
    ShowBlockCursor(CursorColumn, CursorRow);
    return;
  }
  if (EditCursorAtEnd) {
    HideBlockCursor();
    if (!CodeWindowFocus) {
      SetGuiCaret(CursorColumn, CursorRow);
      return;
    }
  } else {
    ShowBlockCursor(CursorColumn, CursorRow);
    if (!CodeWindowFocus) {
      HideGuiCaret();
      return;
    }
  }
  // Reached only while the code window has the focus: the GUI caret goes there, and the command
  // line shows at most the block cursor.
  int column = 0, row = 0;
  KeyHooks.CodeCaretCell(column, row);
  SetGuiCaret(column, row);
}

void EchoEditChar(char ch) {
  // With echo off (NLIST, a macro list file read back) typed lines stay unseen.
  if (!EchoOn) return;
  if (ch == '\t') {
    // At least one blank is printed, so a tab at column 8 goes on to 16; the screen edge also ends
    // the loop.
    do {
      ConsoleOut(' ');
    } while (CursorColumn % 8 != 0 && CursorColumn < ScreenColumns);
    return;
  }
  // A pending lead is handled before the lead test, since its trail may itself lie in the lead
  // range. Both bytes then go out together.
  if (EchoLeadByte != 0) {
    ConsoleOut(static_cast<char>(EchoLeadByte));
    EchoLeadByte = 0;
    ConsoleOut(ch);
    return;
  }
  if (IsLead(ch)) {
    EchoLeadByte = static_cast<std::uint8_t>(ch);
    return;
  }
  ConsoleOut(ch);
}

int PrevCharSize(const char* lineStart, std::size_t position) {
  // The scan starts at the line start because a byte seen alone may be a trail or a character of
  // its own. Lead, trail, 'a' gives 2 at position 2 and 1 at position 3; position 0 gives 1.
  std::size_t i = 0;
  int last = 1;
  while (i < position) {
    last = IsLead(lineStart[i]) && i + 1 < position ? 2 : 1;
    i += static_cast<std::size_t>(last);
  }
  return last;
}

}  // namespace melotax
