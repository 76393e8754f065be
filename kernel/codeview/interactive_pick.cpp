/*
 * Runs a modal loop in which the user stretches or shrinks a highlighted piece of the cursor row
 * and then uses it. Keys are first turned into actions, and the text is taken from the selection
 * before the action is carried out. Inspecting and watching go through hooks that read the text
 * from the option line, so that is set before the call; if they fail, the loop goes on with the
 * same selection. The highlight comes off when the selection object goes out of scope, on
 * whichever return is taken.
 */
#include "kernel/codeview/interactive_pick.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kernel/codeview/code_view.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/option_command.h"
#include "kernel/services/shared_buffers.h"

namespace melotax {

namespace {

// The key bar of the pick: a number above the bars the GUI shows, so that
// none is shown while the pick runs.
constexpr std::uint16_t kPickKeyBar = 40;

// Key table indexes the pick acts on.
enum : int {
  IndexLeft = 6,
  IndexRight = 7,
  IndexF1 = 11,
  IndexF5 = 15,
  IndexF6 = 16,
  IndexF7 = 17,
  IndexF8 = 18,
  IndexF9 = 19,
  IndexF10 = 20,
};

// Control characters have the letter's place in the alphabet: G is 7, V is 22, W is 23. Tab is 9,
// the same code as Ctrl+I, so both inspect.
enum : int { CtrlG = 7, CtrlV = 22, CtrlW = 23, Tab = 9, Enter = 13, Esc = 27 };

// InspectCommand's flags: inspect OptionLine as it stands.
constexpr int kInspectText = 0x8000;
constexpr int kInspectTextView = 0x8001;

enum class PickAction { None, Narrow, Widen, Inspect, InspectView, Watch, Accept, Cancel, FunctionKey };

struct PickKey {
  PickAction action = PickAction::None;
  std::size_t functionKey = 0;  // 0-9 for PickAction::FunctionKey
};

PickKey ReadPickKey() {
  int character = 0;
  const int index = ReadMenuKey(character);
  // A nonzero index is a key from the table and settles the matter; character counts only when the
  // index is 0.
  if (index != 0) {
    if (index == IndexLeft) return {PickAction::Narrow};
    if (index == IndexRight) return {PickAction::Widen};
    if (index == IndexF6) return {PickAction::Inspect};
    if (index == IndexF8) return {PickAction::InspectView};
    if (index == IndexF7) return {PickAction::Watch};
    if (index == IndexF9) return {PickAction::Accept};
    // F1 to F5 have consecutive indexes, so 11 to 15 become slots 0 to 4. F10 takes the last slot.
    if (index >= IndexF1 && index <= IndexF5)
      return {PickAction::FunctionKey, static_cast<std::size_t>(index - IndexF1)};
    if (index == IndexF10) return {PickAction::FunctionKey, kFunctionKeyCount - 1};
    return {};
  }
  switch (std::toupper(character)) {
    case 'I':
    case Tab:
      return {PickAction::Inspect};
    case 'V':
    case CtrlV:
      return {PickAction::InspectView};
    case 'W':
    case CtrlW:
      return {PickAction::Watch};
    case 'G':
    case Enter:
    case CtrlG:
      return {PickAction::Accept};
    case Esc:
      return {PickAction::Cancel};
    default:
      return {};
  }
}

// The selection on the cursor row, in the attribute that stands out from
// what the cursor cell had.
class Selection {
 public:
  Selection(std::string_view line, std::size_t start)
      : line_(line),
        start_(start),
        row_(CodeCursor.screenRow),
        column_(CodeCursor.screenColumn),
        before_(GetCellAttr(column_, row_)),
        shown_(before_ == AttrPcBar ? AttrNormal : AttrPcBar) {
    Paint(0, 1, shown_);
  }
  // Gives all selected cells the attribute that the cursor cell had at the start.
  ~Selection() { Paint(0, length_, before_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  void Narrow() {
    // At least one character stays selected, so Text is never empty.
    if (length_ <= 1) return;
    --length_;
    Paint(length_, length_ + 1, before_);
  }
  void Widen() {
    // Stops at the end of the line and short of the last window column. With 80 columns and the
    // cursor in column 10, length 68 can still grow, painting column 78; length 69 cannot, as 10 +
    // 69 reaches 79.
    if (start_ + length_ >= line_.size() || column_ + static_cast<int>(length_) >= WindowColumns - 1) return;
    Paint(length_, length_ + 1, shown_);
    ++length_;
  }
  std::string Text() const { return std::string(line_.substr(start_, length_)); }

 private:
  void Paint(std::size_t from, std::size_t to, std::uint8_t attribute) {
    for (std::size_t i = from; i < to; ++i) SetCellAttr(column_ + static_cast<int>(i), row_, attribute);
    MarkRectDirty(column_ + static_cast<int>(from), row_, column_ + static_cast<int>(to), row_ + 1);
  }

  // A view, so the caller's line must outlive the selection. The order of the members matters:
  // before_ is read from the screen through column_ and row_, and shown_ depends on before_.
  std::string_view line_;
  std::size_t start_;
  std::size_t length_ = 1;
  int row_;
  int column_;
  std::uint8_t before_;
  std::uint8_t shown_;
};

bool Inspect(int flags) {
  // Cleared first, so that an error left from earlier is not taken for a failure of the
  // inspection.
  ErrorFlag = 0;
  KeyHooks.InspectCommand(flags);
  return ErrorFlag == 0;
}

bool Watch(const std::string& text) {
  if (KeyHooks.AddWatchText(text)) return true;
  ShowStatusString(StrCannotAddWatch);
  return false;
}

}  // namespace

int RunInteractivePick(std::string_view line, std::size_t position, std::string& out) {
  out.clear();
  if (position >= line.size()) return 0;
  FunctionKeyBar = kPickKeyBar;
  ShowFunctionKeyBar();
  Selection selection(line, position);
  for (;;) {
    const PickKey key = ReadPickKey();
    const std::string text = selection.Text();
    bool done = false;
    switch (key.action) {
      case PickAction::None:
        break;
      case PickAction::Narrow:
        selection.Narrow();
        break;
      case PickAction::Widen:
        selection.Widen();
        break;
      case PickAction::Cancel:
        return 0;
      case PickAction::FunctionKey:
        // Stores the text and leaves without running anything; out stays empty, so the caller sees
        // no accepted pick.
        FunctionKeyStrings[key.functionKey] = text;
        return 0;
      case PickAction::Inspect:
      case PickAction::InspectView:
        SetOptionLine(text);
        done = Inspect(key.action == PickAction::Inspect ? kInspectText : kInspectTextView);
        break;
      case PickAction::Watch:
        SetOptionLine(text);
        done = Watch(text);
        break;
      case PickAction::Accept:
        SetOptionLine(text);
        out = text;
        done = true;
        break;
    }
    // Reached with done set after a successful inspect or watch and after accepting. Accepting
    // alone fills out, so it returns 1 and the other two return 0, while slot 0 keeps the text in
    // all three cases.
    if (done) {
      FunctionKeyStrings[0] = text;
      return out.empty() ? 0 : 1;
    }
  }
}

}  // namespace melotax
