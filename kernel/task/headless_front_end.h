// A front end without windows, for tests and for melotax-script: it serves
// every GUI request with a scripted or a default answer, answers message boxes,
// counts beeps, keeps a clock that only moves when told, and can log all of it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/services/host_services.h"
#include "kernel/task/handoff.h"

namespace melotax {

class HeadlessFrontEnd : public GuiRequestServer, public HostServices {
 public:
  using Answer = std::function<void(GuiRequestRecord&)>;

  HeadlessFrontEnd();
  ~HeadlessFrontEnd() override;
  HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
  HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

  // Becomes the installed host (Host()) until destroyed.
  void Install();

  // The next request with this code is answered by `answer` instead of the default.
  void ScriptAnswer(GuiRequestCode code, Answer answer);
  // The next two-button boxes answer OK or Yes (true), Cancel or No (false); default OK or Yes.
  void ScriptBoxAnswer(bool ok);
  // The next find dialog asks for this text (in the direction the task
  // proposed); without one the dialog is cancelled. A find-next searches for
  // the text of the last find.
  void ScriptFindText(std::string text);

  // Each request, box, beep and status-line text as one line, written to
  // `log` when set.
  void SetLog(std::ostream* log) { log_ = log; }
  // What the status bar shows.
  void ShowStatusText(std::string_view text);

  // What happened so far.
  const std::vector<GuiRequestCode>& served() const { return served_; }
  const std::vector<std::string>& boxes() const { return boxes_; }  // box texts
  const std::string& clipboard() const { return clipboard_; }
  const std::vector<std::string>& listedLines() const { return listed_; }  // of history dialogs
  int beeps() const { return beeps_; }
  bool closeRequested() const { return closeRequested_; }

  // The clock: starts at `ticks`, moves only through Advance and Sleep.
  void SetClock(std::uint32_t ticks, LocalTime now);
  void Advance(std::uint32_t ms);

  // GuiRequestServer
  void ServeGuiRequest(GuiRequestRecord& request) override;

  // HostServices
  bool ShowBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) override;
  void Beep() override;
  std::uint32_t Ticks() override { return ticks_; }
  LocalTime Now() override;
  void Sleep(std::uint32_t ms) override { Advance(ms); }

 private:
  void ServeByDefault(GuiRequestRecord& request);
  // As the command and code windows search their lines for the task.
  void FindForCore(GuiRequestRecord& request);
  void ListAndCancel(GuiRequestRecord& request);
  void Log(const std::string& line);

  std::map<GuiRequestCode, std::deque<Answer>> scripted_;
  std::deque<bool> boxAnswers_;
  std::deque<std::string> findTexts_;
  std::string lastFindText_;
  std::vector<GuiRequestCode> served_;
  std::vector<std::string> boxes_;
  std::string clipboard_;
  std::vector<std::string> listed_;
  int beeps_ = 0;
  bool closeRequested_ = false;
  bool installed_ = false;
  std::uint32_t ticks_ = 0;
  std::uint32_t startTicks_ = 0;
  LocalTime startTime_{};
  std::ostream* log_ = nullptr;
};

// The name of a request code, for logs ("ErrorBox", "CloseFrame", ...).
const char* GuiRequestName(GuiRequestCode code);

}  // namespace melotax
