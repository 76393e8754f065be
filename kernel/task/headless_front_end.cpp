/*
 * Stands in for the window side of the program: ServeGuiRequest records and logs a request, then
 * runs the oldest answer queued for its code or, if none is queued, falls back to ServeByDefault.
 * Replies go back to the task through the request's own words and edit text. Scripted answers, box
 * replies and find texts are queues that are filled in advance and used up from the front, so they
 * must be queued in the order the task will ask. Time is a plain counter, and the wall clock is
 * derived from it.
 */
#include "kernel/task/headless_front_end.h"

#include <cstring>
#include <sstream>

#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/text_search.h"
#include "kernel/services/error_report.h"
#include "kernel/task/command_task.h"

namespace melotax {

namespace {

struct RequestName {
  GuiRequestCode code;
  const char* name;
};

// A code without an entry here is still served, but the log shows it as Unknown.
constexpr RequestName kRequestNames[] = {
    {GuiRequestCode::None, "None"},
    {GuiRequestCode::OpenInspect, "OpenInspect"},
    {GuiRequestCode::SelectSourceFile, "SelectSourceFile"},
    {GuiRequestCode::FindText, "FindText"},
    {GuiRequestCode::ScrollPane, "ScrollPane"},
    {GuiRequestCode::RefreshDataWindows, "RefreshDataWindows"},
    {GuiRequestCode::RefreshBreakWindow, "RefreshBreakWindow"},
    {GuiRequestCode::ActivateTwinCode, "ActivateTwinCode"},
    {GuiRequestCode::AskCodeTakeover, "AskCodeTakeover"},
    {GuiRequestCode::RefreshWatch, "RefreshWatch"},
    {GuiRequestCode::ErrorBox, "ErrorBox"},
    {GuiRequestCode::HistoryDialog, "HistoryDialog"},
    {GuiRequestCode::FunctionKeyBar, "FunctionKeyBar"},
    {GuiRequestCode::Help, "Help"},
    {GuiRequestCode::Paste, "Paste"},
    {GuiRequestCode::CopyPage, "CopyPage"},
    {GuiRequestCode::NextWindow, "NextWindow"},
    {GuiRequestCode::OptionsDialog, "OptionsDialog"},
    {GuiRequestCode::SetClipboard, "SetClipboard"},
    {GuiRequestCode::ToggleMaximize, "ToggleMaximize"},
    {GuiRequestCode::UnlockCodeWindows, "UnlockCodeWindows"},
    {GuiRequestCode::SetScrollThumb, "SetScrollThumb"},
    {GuiRequestCode::GoToLineDialog, "GoToLineDialog"},
    {GuiRequestCode::ReloadLayout, "ReloadLayout"},
    {GuiRequestCode::ShowPc, "ShowPc"},
    {GuiRequestCode::RefreshHistory, "RefreshHistory"},
    {GuiRequestCode::ActivateWindowKind, "ActivateWindowKind"},
    {GuiRequestCode::CloseFrame, "CloseFrame"},
};

// The length is bounded by the buffer size, so a text that fills MessageText without a terminator
// is not read past its end.
std::string MessageTextString() { return std::string(MessageText, strnlen(MessageText, MessageTextSize)); }

// The find request's words (the task's side is the code view's find).
constexpr std::uint32_t kFindNext = 1;
constexpr std::uint32_t kFindBackward = 2;
// A find-next can also arrive as this bit of w[0]; FindForCore folds it into kFindNext.
constexpr std::uint32_t kFindNextInWord0 = 0x1000;
constexpr std::uint32_t kFindRowsAhead = 0x8000;
constexpr int kSearchAllLines = 0x7FFFFFFF;
constexpr std::size_t kViewLineSize = 1024;

}  // namespace

const char* GuiRequestName(GuiRequestCode code) {
  for (const RequestName& entry : kRequestNames)
    if (entry.code == code) return entry.name;
  return "Unknown";
}

HeadlessFrontEnd::HeadlessFrontEnd() = default;

HeadlessFrontEnd::~HeadlessFrontEnd() {
  // Another host may have been installed since Install ran, and that one must stay in place;
  // installed_ alone cannot tell.
  if (installed_ && &Host() == this) InstallHost(nullptr);
}

void HeadlessFrontEnd::Install() {
  InstallHost(this);
  installed_ = true;
}

void HeadlessFrontEnd::ScriptAnswer(GuiRequestCode code, Answer answer) {
  scripted_[code].push_back(std::move(answer));
}

void HeadlessFrontEnd::ScriptBoxAnswer(bool ok) { boxAnswers_.push_back(ok); }

void HeadlessFrontEnd::ScriptFindText(std::string text) { findTexts_.push_back(std::move(text)); }

void HeadlessFrontEnd::SetClock(std::uint32_t ticks, LocalTime now) {
  // Equal values make the elapsed time zero, so Now returns the given time until the clock moves.
  ticks_ = startTicks_ = ticks;
  startTime_ = now;
}

void HeadlessFrontEnd::Advance(std::uint32_t ms) { ticks_ += ms; }

LocalTime HeadlessFrontEnd::Now() {
  // Milliseconds since midnight at the start, plus the ticks elapsed, wrapped at 24 hours.
  // Starting at 23:59:59.500, an advance of 700 gives 86400200, which wraps to 200, that is
  // 00:00:00.200.
  std::uint64_t ms =
      ((static_cast<std::uint64_t>(startTime_.hours) * 60 + startTime_.minutes) * 60 + startTime_.seconds) * 1000 +
      startTime_.milliseconds + (ticks_ - startTicks_);
  ms %= 24ull * 60 * 60 * 1000;
  return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
          static_cast<int>(ms % 1000)};
}

void HeadlessFrontEnd::ServeGuiRequest(GuiRequestRecord& request) {
  served_.push_back(request.code);
  std::ostringstream line;
  // Logged before the answer runs, so the words shown are those the task sent and not the reply.
  line << "request " << static_cast<int>(request.code) << ' ' << GuiRequestName(request.code);
  for (int i = 0; i < 4; ++i) line << " w" << i << '=' << request.params.w[i];
  Log(line.str());
  auto scripted = scripted_.find(request.code);
  if (scripted != scripted_.end() && !scripted->second.empty()) {
    // Taken off the queue before it is called, so an answer may itself queue another one for the
    // same code.
    Answer answer = std::move(scripted->second.front());
    scripted->second.pop_front();
    answer(request);
    return;
  }
  ServeByDefault(request);
}

// What a user who only presses Enter or Esc would get.
void HeadlessFrontEnd::ServeByDefault(GuiRequestRecord& request) {
  auto& w = request.params.w;
  switch (request.code) {
    case GuiRequestCode::SelectSourceFile:
      // The low half of w[0] is kept and the high half becomes 0xFFFF: 0x00030005 turns into
      // 0xFFFF0005.
      w[0] = (w[0] & 0xFFFF) | 0xFFFF0000u;
      break;  // cancel
    case GuiRequestCode::FindText:
      FindForCore(request);
      break;
    case GuiRequestCode::AskCodeTakeover:
      w[3] = 0;
      break;
    case GuiRequestCode::ErrorBox:
      PresentErrorBox();
      break;
    case GuiRequestCode::HistoryDialog:
      ListAndCancel(request);
      break;
    case GuiRequestCode::SetClipboard:
      clipboard_ = MessageTextString();
      break;
    case GuiRequestCode::CloseFrame:
      closeRequested_ = true;
      break;
    default:
      break;  // windows that do not exist here need no refresh
  }
}

void HeadlessFrontEnd::FindForCore(GuiRequestRecord& request) {
  auto& w = request.params.w;
  const std::uint32_t flags = w[1] | ((w[0] & kFindNextInWord0) ? kFindNext : 0);
  // Bit 0 means forward here, the inverse of kFindBackward in the request: flags of 0 give 1,
  // flags of 2 give 0.
  const std::uint32_t searchFlags = ((flags & kFindBackward) ? 0 : 1) | (flags & kFindRowsAhead);
  // Cleared first, so that each early return below reports no hit.
  w[12] = 0;
  if (!(flags & kFindNext)) {
    if (findTexts_.empty()) return;  // the dialog cancelled
    lastFindText_ = std::move(findTexts_.front());
    findTexts_.pop_front();
  }
  // A find-next before any find has no text to look for.
  if (lastFindText_.empty()) return;
  const SearchScan scan{lastFindText_, static_cast<int>(w[2]), kSearchAllLines,       (searchFlags & 1) != 0,
                        false,         static_cast<int>(w[4]), static_cast<int>(w[3])};
  const SearchHit hit = ScanForText(
      scan,
      [](int line, std::string& text) {
        char buffer[kViewLineSize] = {};
        // 0xFFFF from GetViewLineText means there is no such line, which the scan is told by
        // false.
        if (GetViewLineText(buffer, static_cast<std::uint32_t>(line)) == 0xFFFF) return false;
        text.assign(buffer, strnlen(buffer, sizeof buffer));
        return true;
      },
      [] { return false; });
  if (hit.result != SearchResult::Found) {
    ShowStatusString(StrTextNotFound);
    return;
  }
  w[12] = 1;
  w[1] = searchFlags != 0 ? 0 : kFindBackward;
  w[13] = static_cast<std::uint32_t>(hit.line);
  w[14] = static_cast<std::uint32_t>(hit.column);
  // The end column is exclusive: a hit at column 4 for a text of 3 bytes gives w[14] = 4 and w[15]
  // = 7.
  w[15] = static_cast<std::uint32_t>(hit.column) + static_cast<std::uint32_t>(lastFindText_.size());
}

// As the history dialog does: switch into the task once per line, which leaves
// the next line in the edit text; then cancel.
void HeadlessFrontEnd::ListAndCancel(GuiRequestRecord& request) {
  const std::uint32_t count = request.params.w[1];
  // The task can end during a switch, so its existence is checked before each one and not just
  // once.
  for (std::uint32_t i = 0; i < count && CmdTaskExists(); ++i) {
    SwitchToCmdTask();
    if (request.params.editText != nullptr) {
      // The line is copied here because the next switch replaces the edit text.
      listed_.emplace_back(request.params.editText);
      Log("listed " + listed_.back());
    }
  }
  // A null edit text tells the task that no line was chosen.
  request.params.editText = nullptr;
}

bool HeadlessFrontEnd::ShowBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon) {
  boxes_.emplace_back(text);
  bool ok = true;
  // A box with only an OK button leaves the queue alone, so such a box does not use up an answer
  // meant for a later question.
  if (buttons != BoxButtons::Ok && !boxAnswers_.empty()) {
    ok = boxAnswers_.front();
    boxAnswers_.pop_front();
  }
  const char* answer = buttons == BoxButtons::YesNo ? (ok ? " -> Yes" : " -> No") : (ok ? " -> OK" : " -> Cancel");
  Log("box [" + std::string(caption) + "] " + std::string(text) + answer);
  return ok;
}

void HeadlessFrontEnd::Beep() {
  ++beeps_;
  Log("beep");
}

void HeadlessFrontEnd::ShowStatusText(std::string_view text) { Log("status " + std::string(text)); }

void HeadlessFrontEnd::Log(const std::string& line) {
  if (log_ != nullptr) *log_ << line << '\n';
}

}  // namespace melotax
