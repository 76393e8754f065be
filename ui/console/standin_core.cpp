// Stand-in for the command task until the command kernel is linked in: a
// fibre that shows a banner, echoes typed lines at the prompt and ends on the
// end code, writing into a screen laid out like the kernel's text screen.
#include <algorithm>
#include <array>
#include <deque>
#include <string>

#include "ui/console/command_core.h"
#include "ui/framework/fiber_task.h"

namespace melotax::ui {

namespace {

constexpr std::uint16_t kEndCode = 0xFFFF;
constexpr std::uint16_t kMaxScreenRows = 159;
constexpr std::uint8_t kNormal = 0x07;
constexpr std::uint8_t kBarAttr = 0x70;

// Half-width katakana (0xA1 to 0xDF) fall between the two ranges and count as single bytes, so
// 0x83 starts a pair but 0xB1 stands alone.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// CP932 texts of the stand-in.
const char kBanner1[] = "MELOTAX-VR4300-PC";
// "コマンドタスク未接続：入力行をそのまま表示します" (command task not linked: lines are echoed)
const char kBanner2[] =
    "\x83\x52\x83\x7d\x83\x93\x83\x68\x83\x5e\x83\x58\x83\x4e\x96\xa2\x90\xda\x91\xb1\x81\x46\x93\xfc\x97\xcd\x8d"
    "\x73\x82\xf0\x82\xbb\x82\xcc\x82\xdc\x82\xdc\x95\x5c\x8e\xa6\x82\xb5\x82\xdc\x82\xb7";
// "コード：プログラムは未ロード" (code: no program loaded)
const char kCodeLine[] =
    "\x83\x52\x81\x5b\x83\x68\x81\x46\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcd\x96\xa2\x83\x8d\x81\x5b\x83"
    "\x68";

// Caller and fibre talk only through the members: the window stores a key code or character,
// SwitchToTask resumes Run, and Run leaves state_, requestCode_ and the redrawn screen_ behind
// when it yields.
class StandinCore : public CommandCore {
 public:
  // task_ is the first member, so the callback captures this before lines_ and the rest exist; it
  // must not run until construction is over. Render here gives a valid screen with the prompt
  // only, since the banner lines are added by Run.
  StandinCore() : task_([this] { Run(); }) { Render(); }

  void SwitchToTask() override { task_.SwitchIn(); }
  std::uint16_t State() const override { return state_; }
  void SetState(std::uint16_t state) override { state_ = state; }
  std::uint16_t RequestCode() const override { return requestCode_; }
  std::uint32_t RequestWord(int) const override { return 0; }
  void ClearRequest() override { requestCode_ = 0; }
  void SetRequestWord(int, std::uint32_t) override {}
  void SetKeyCharacter(std::uint16_t character) override { keyCharacter_ = character; }
  void SetKeyCode(std::uint16_t code) override { keyCode_ = code; }
  void SetKeyModifiers(std::uint16_t) override {}
  void SetKeyScrollPosition(std::uint16_t) override {}
  void SetKeyWindowKind(std::uint16_t) override {}
  std::uint16_t DeferredError() const override { return 0; }
  const char* MessageText() const override { return ""; }
  bool TypeAheadPending() const override { return false; }
  void CancelTypeAhead() override {}
  void RequestStop() override {}
  void ClearHangNotice() override {}

  const std::uint8_t* Screen() const override { return screen_.data(); }
  std::uint16_t ScreenRows() const override { return static_cast<std::uint16_t>(codeRows_ + cmdRows_); }
  std::uint16_t CodeRows() const override { return codeRows_; }
  // Index 1 is the code pane and index 0 stands for any other value of pane, matching what Render
  // fills in.
  PaneRect& Dirty(int pane) override { return dirty_[pane == kCodePane ? 1 : 0]; }
  std::uint16_t CaretColumn() const override { return caretColumn_; }
  std::uint16_t CaretRow() const override { return static_cast<std::uint16_t>(ScreenRows() - 1); }
  void SetCaretColumn(std::uint16_t column) override { caretColumn_ = column; }

  // Only the row counts change here, so RefreshPanes has to follow to lay the screen out again.
  // The code pane gets two rows more than asked, for the row above and the row below its visible
  // text. Example: a code pane of 78 rows gives codeRows_ 80; with cmdRows_ at 100 the sum 180
  // exceeds 159, and cmdRows_ drops to 79.
  void SetPaneSize(int kind, std::uint16_t, std::uint16_t rows) override {
    if (kind == 10)
      cmdRows_ = std::max<std::uint16_t>(rows, 1);
    else
      codeRows_ = static_cast<std::uint16_t>(rows + 2);
    // The pane not being sized gives way when both do not fit.
    if (codeRows_ + cmdRows_ > kMaxScreenRows) {
      if (kind == 10)
        codeRows_ = static_cast<std::uint16_t>(kMaxScreenRows - cmdRows_);
      else
        cmdRows_ = static_cast<std::uint16_t>(kMaxScreenRows - codeRows_);
    }
  }
  void RefreshPanes(int) override { Render(); }
  bool KeyFocusIsCode() const override { return focusCode_; }
  void ToggleKeyFocus() override { focusCode_ = !focusCode_; }
  bool CodeViewShowsSource() const override { return false; }
  void BeginPaneScroll() override {}
  bool PaneScrollMoved() override { return false; }
  // Only the command pane (kind 10) has lines to search; on false, text is left as it was.
  bool ViewLineText(int kind, int line, std::string& text) override {
    if (kind != 10 || line < 0 || static_cast<size_t>(line) >= lines_.size()) return false;
    text = lines_[static_cast<size_t>(line)];
    return true;
  }
  void ShowStatusMessage(std::uint16_t) override {}
  void SetClickCell(std::uint16_t, std::uint16_t) override {}
  bool TargetRunning() const override { return false; }
  bool RequireTargetStopped() override { return true; }
  void TypeAheadKeys(const std::string&) override {}

 private:
  // Body of the fibre. It must not return, so the end code leads into a second loop that posts
  // request 100 again on each switch, even after the caller cleared it.
  void Run() {
    lines_ = {kBanner1, kBanner2};
    Render();
    for (;;) {
      // The state is set before yielding because the caller's pump tests it as soon as the switch
      // comes back.
      state_ = kCoreKeyWait;
      task_.YieldOut();
      state_ = kCoreRunning;
      // Both values are copied and zeroed before use, so a switch without a new key sees character
      // 0, which TakeCharacter ignores.
      std::uint16_t code = keyCode_, character = keyCharacter_;
      keyCharacter_ = keyCode_ = 0;
      if (code == kEndCode) break;
      // The caller may hand over a sign-extended byte; the cast turns 0xFF83 back into 0x83.
      TakeCharacter(static_cast<unsigned char>(character));
      Render();
    }
    for (;;) {
      requestCode_ = 100;
      state_ = kCoreEnded;
      task_.YieldOut();
    }
  }

  void TakeCharacter(unsigned char c) {
    if (c == '\r') {
      lines_.push_back(std::string(">").append(input_));
      input_.clear();
    } else if (c == '\b') {
      // Back over the last character, both bytes of a double-byte one.
      size_t last = 0;
      // Walks from the start because a trail byte can have the same value as a lead byte, so the
      // last character cannot be found from the end. For "a" 83 52 the loop visits 0 and 1, last
      // is 1, and the erase leaves "a". Empty input keeps last at 0 and erases nothing.
      for (size_t i = 0; i < input_.size(); i += IsLeadByte(static_cast<unsigned char>(input_[i])) ? 2 : 1) last = i;
      input_.erase(last);
    } else if (c >= ' ' && c != 0x7F && input_.size() < kScreenColumns - 2) {
      // The limit leaves room for the prompt sign and the caret: at full length the caret stands
      // in the last column.
      input_ += static_cast<char>(c);
    }
    while (lines_.size() > kMaxScreenRows) lines_.pop_front();
  }

  // One byte goes into one cell, so a double-byte character takes two. Text beyond the right edge
  // is cut, and cells after the text keep their content, which is why Render blanks the rows
  // first.
  void PutText(int row, const std::string& text, std::uint8_t attr) {
    std::uint8_t* cells = screen_.data() + row * kRowBytes;
    for (size_t c = 0; c < text.size() && c < kScreenColumns; ++c) {
      cells[c * kCellBytes] = static_cast<std::uint8_t>(text[c]);
      cells[c * kCellBytes + 1] = attr;
    }
  }

  // Rebuilds both panes from scratch, so it can be called after any change to lines_, input_ or
  // the pane sizes.
  void Render() {
    int rows = ScreenRows();
    for (int r = 0; r < rows; ++r) {
      std::uint8_t* cells = screen_.data() + r * kRowBytes;
      for (int c = 0; c < kScreenColumns; ++c) {
        cells[c * kCellBytes] = ' ';
        cells[c * kCellBytes + 1] = kNormal;
      }
    }
    if (codeRows_ > 2) PutText(1, kCodeLine, kBarAttr);
    int cmdRows = rows - codeRows_;
    int shown = std::min<int>(cmdRows - 1, static_cast<int>(lines_.size()));
    for (int i = 0; i < shown; ++i)
      PutText(rows - 1 - shown + i, lines_[lines_.size() - static_cast<size_t>(shown) + static_cast<size_t>(i)], kNormal);
    PutText(rows - 1, std::string(">").append(input_), kNormal);
    caretColumn_ = static_cast<std::uint16_t>(1 + input_.size());
    // Columns come first, then rows, with the end exclusive. With 10 code rows the code pane's
    // part is rows 1 to 8, leaving out its first and last row.
    dirty_[0] = {0, kScreenColumns, codeRows_, static_cast<std::uint16_t>(rows)};
    dirty_[1] = {0, kScreenColumns, 1, static_cast<std::uint16_t>(codeRows_ - 1)};
  }

  win::FiberTask task_;
  std::array<std::uint8_t, kScreenRowLimit * kRowBytes> screen_{};
  // Oldest line first; TakeCharacter drops lines from the front beyond kMaxScreenRows.
  std::deque<std::string> lines_;
  std::string input_;
  PaneRect dirty_[2];
  std::uint16_t requestCode_ = 0;
  std::uint16_t keyCharacter_ = 0, keyCode_ = 0;
  std::uint16_t state_ = kCoreRunning;
  // codeRows_ counts the two extra rows around the code text, so the command pane starts at screen
  // row codeRows_.
  std::uint16_t codeRows_ = 10, cmdRows_ = 10;
  std::uint16_t caretColumn_ = 1;
  bool focusCode_ = false;
};

}  // namespace

// Built on the first call and shared by all callers, so the windows work on one task and one
// screen.
CommandCore& Core() {
  static StandinCore core;
  return core;
}

}  // namespace melotax::ui
