// melotax-script: runs the command task headless. Start-up options come
// from the arguments, keys from standard input (see key_script.h); at the
// end of the input the command pane's rows are printed.
//
//   melotax-script [--code] [--attrs] [--log] [--utf8] [--rows N] [--code-rows N] [--timeout S] [options...]
//
//   --code   also print the code pane (before the command pane)
//   --attrs  follow each printed row with its attribute bytes in hex; with
//            --code, code-pane rows instead start with a mark of their bar
//            (P PC bar, B breakpoint row, M marker bar, F a found text,
//            C current line)
//   --log    log every GUI request, box, beep and status-line text to
//            standard error
//   --utf8   input is UTF-8 and output and log are converted to UTF-8 (the kernel
//            works in CP932)
//   --rows N rows of the command pane (default 24)
//   --timeout S  give up when one key keeps the task busy longer than S
//            seconds: the panes are printed as they are and the exit status
//            is 3 (without it a command is waited for as long as it takes)
//   --code-rows N  rows of the code pane (default 14)
//
// Each key is followed by the task's work until it waits for the next key,
// however long a command runs; only Esc and Ctrl+C, which stop a command,
// are typed into one that is still busy after a while.
//
// Between the keys, {SHOW ...} and {OPEN ...} do what the window program's
// list windows do (watch, locals, stack, back-trace, inspect; see
// list_windows.h), their lines printed at that point of the output;
// {CORE ...} sends a core command code as a window does, and {FIND ...} and
// {MODULE ...} answer the next find and module dialogs (see
// front_end_directives.h).
//
// With a link option (-COMn:rate, -BPS, -ISA, -LPT, -PCI) the emulator link is
// opened and the debugger installed before the task starts, as the window
// program does: the memory and code commands, L, the breakpoints and the run
// commands work on the target; the driver's port mapping (VOZUZO_COMn) says
// where COMn leads, e.g. to the simulated board.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "access/target_link.h"
#include "debug/install_debugger.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/headless_front_end.h"
#include "kernel/task/window_kinds.h"
#include "link/link_options.h"
#include "tools/melotax-script/front_end_directives.h"
#include "tools/melotax-script/heartbeat.h"
#include "tools/melotax-script/key_script.h"
#include "tools/melotax-script/list_windows.h"
#include "tools/melotax-script/screen_dump.h"
#include "vozuzo/direct_table.h"

namespace melotax {
namespace {

// Timer ticks a free run of the target is polled for after a key before the
// script moves on (the program may run for ever).
constexpr int kFreeRunTicks = 1000;
constexpr int kTimedOutStatus = 3;
// The code pane's rows; the TextScreen holds two more (the rows above and
// below the pane are not shown).
constexpr int kCodePaneRows = 14;
constexpr int kHiddenCodeRows = 2;

// The headless front end with a clock that also creeps forward each time the
// task reads it, as a real clock does while a command runs; otherwise a
// statement that loops for ever would never reach its busy yield.
class ScriptFrontEnd final : public HeadlessFrontEnd {
 public:
  explicit ScriptFrontEnd(ListWindows& windows) : windows_(&windows) {}
  std::uint32_t Ticks() override {
    Advance(1);
    return HeadlessFrontEnd::Ticks();
  }
  // An inspection opens the inspect window: it shows that expression.
  void ServeGuiRequest(GuiRequestRecord& request) override {
    if (request.code == GuiRequestCode::OpenInspect && request.params.exprText != nullptr)
      windows_->OpenInspect(request.params.exprText);
    HeadlessFrontEnd::ServeGuiRequest(request);
  }

 private:
  ListWindows* windows_;
};

struct Settings {
  bool code = false;
  bool attributes = false;
  bool log = false;
  bool utf8 = false;
  int rows = 24;
  int codeRows = kCodePaneRows;
  std::optional<std::chrono::duration<double>> timeout;
  std::string options;
};

std::string Convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out.push_back('?');  // a byte the other code page does not have
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--code")
      settings.code = true;
    else if (arg == "--attrs")
      settings.attributes = true;
    else if (arg == "--log")
      settings.log = true;
    else if (arg == "--utf8")
      settings.utf8 = true;
    else if (arg == "--rows" && i + 1 < argc)
      settings.rows = std::atoi(argv[++i]);
    else if (arg == "--code-rows" && i + 1 < argc)
      settings.codeRows = std::atoi(argv[++i]);
    else if (arg == "--timeout" && i + 1 < argc) {
      const double seconds = std::atof(argv[++i]);
      if (!(seconds > 0)) return false;
      settings.timeout = std::chrono::duration<double>(seconds);
    } else if (arg.rfind("--", 0) == 0)
      return false;
    else
      settings.options += (settings.options.empty() ? "" : " ") + arg;
  }
  return settings.rows > 2 && settings.codeRows > 0 &&
         settings.rows + settings.codeRows + kHiddenCodeRows < kScreenRowsMax;
}

// Whether the options name a port of the emulator link (-LOG alone does not).
bool NamesLinkPort(const std::string& options) {
  for (std::size_t at = options.find('-'); at != std::string::npos; at = options.find('-', at + 1)) {
    const char* word = options.c_str() + at + 1;
    LinkOptions scratch;
    const bool log = (word[0] == 'L' || word[0] == 'l') && (word[1] == 'O' || word[1] == 'o');
    if (!log && ReadLinkOptionWord(word, scratch) == LinkOptionWord::Taken) return true;
  }
  return false;
}

// The boxes shown so far, on standard error, in the output's code page.
void PrintBoxes(const HeadlessFrontEnd& frontEnd, bool utf8) {
  for (const std::string& box : frontEnd.boxes()) std::cerr << (utf8 ? Convert(box, "UTF-8", "CP932") : box) << '\n';
}

// Opens the link and installs the debugger as the frame does before the task
// starts: false after the failure box (printed on standard error), when the program ends.
bool OpenLink(HeadlessFrontEnd& frontEnd, bool utf8) {
  LinkEnvironment environment;
  environment.driver = vozuzo::directDriverTable();
  if (InstallDebugger(environment) != 0) {
    PrintBoxes(frontEnd, utf8);
    return false;
  }
  return true;
}

// The log in UTF-8: each line converted as it ends.
class Utf8LineBuffer : public std::streambuf {
 public:
  explicit Utf8LineBuffer(std::ostream& out) : out_(out) {}

 protected:
  int overflow(int ch) override {
    if (ch == traits_type::eof()) return 0;
    line_.push_back(static_cast<char>(ch));
    if (ch == '\n') {
      out_ << Convert(line_, "UTF-8", "CP932") << std::flush;
      line_.clear();
    }
    return ch;
  }

 private:
  std::ostream& out_;
  std::string line_;
};

int Run(const Settings& settings) {
  Utf8LineBuffer utf8Log(std::cerr);
  std::ostream convertedLog(&utf8Log);
  ListWindows windows;
  ScriptFrontEnd frontEnd(windows);
  frontEnd.Install();
  if (settings.log) frontEnd.SetLog(settings.utf8 ? &convertedLog : &std::cerr);

  const std::string options = settings.utf8 ? Convert(settings.options, "CP932", "UTF-8") : settings.options;
  const std::size_t n = std::min(options.size(), kOptionLineSize - 1);
  std::memcpy(OptionLine, options.data(), n);
  OptionLine[n] = '\0';

  const bool withLink = NamesLinkPort(options);
  if (withLink && !OpenLink(frontEnd, settings.utf8)) return 1;

  CodeRows = static_cast<std::uint16_t>(settings.codeRows + kHiddenCodeRows);
  CmdRows = static_cast<std::uint16_t>(settings.rows);
  CreateCmdTask(CmdTaskMain);
  StepCmdTask(frontEnd, true);
  // The first sizing of the command window sets the final split.
  SetScreenSplit(kCommandKind);
  // A start-up error (a missing or malformed configuration file) ends the program.
  if (ExitFlag & ExitClosing) {
    PrintBoxes(frontEnd, settings.utf8);
    DestroyCmdTask();
    if (withLink) CloseEmulator();
    return 255;
  }
  // The heartbeat runs whatever the task does on its own (a key replay file),
  // and after each key until the task rests at its next key wait.
  const auto deadline = [&settings]() -> std::optional<std::chrono::steady_clock::time_point> {
    if (!settings.timeout) return std::nullopt;
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(*settings.timeout);
  };
  std::string input(std::istreambuf_iterator<char>(std::cin), {});
  if (settings.utf8) input = Convert(input, "CP932", "UTF-8");
  const std::vector<ScriptKey> keys = ParseKeyScript(input);
  // Esc or Ctrl+C next in the script stops a command that runs on.
  const auto stopKeyAt = [&keys](std::size_t i) { return i < keys.size() && StopsABusyCommand(keys[i]); };
  bool timedOut = RunHeartbeat(frontEnd, kFreeRunTicks, deadline(), stopKeyAt(0)) == HeartbeatEnd::TimedOut;
  bool windowsShown = false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (timedOut || frontEnd.closeRequested() || !CmdTaskExists()) break;
    if (!keys[i].window.empty()) {
      if (const std::optional<std::string> lines = windows.Run(keys[i].window)) {
        std::cout << (settings.utf8 ? Convert(*lines, "UTF-8", "CP932") : *lines) << std::flush;
        windowsShown = windowsShown || !lines->empty();
        continue;
      }
      const std::optional<CoreKey> core = RunFrontEndDirective(keys[i].window, frontEnd);
      if (!core) continue;
      SendKeyEvent(0, core->code, 0, core->windowKind);
    } else {
      SendKeyEvent(keys[i].character, keys[i].keyCode, keys[i].modifiers, kCommandKind);
    }
    StepCmdTask(frontEnd, false);
    timedOut = RunHeartbeat(frontEnd, kFreeRunTicks, deadline(), stopKeyAt(i + 1)) == HeartbeatEnd::TimedOut;
  }
  if (timedOut) std::cerr << "melotax-script: a command was still busy after the time-out\n";

  std::string out;
  if (settings.code) {
    out += "--- code pane\n";
    out += settings.attributes ? DumpCodeRowsWithMarks(1, CodeRows - 1) : DumpRows(1, CodeRows - 1, false);
  }
  // After window lines the command pane is marked off from them.
  if (settings.code || windowsShown) out += "--- command pane\n";
  out += DumpRows(ScreenWindowContexts[ScreenConsole].top, ScreenRows, settings.attributes);
  std::cout << (settings.utf8 ? Convert(out, "UTF-8", "CP932") : out);
  DestroyCmdTask();
  if (withLink) CloseEmulator();
  return timedOut ? kTimedOutStatus : 0;
}

}  // namespace
}  // namespace melotax

int main(int argc, char** argv) {
  melotax::Settings settings;
  if (!melotax::ParseArguments(argc, argv, settings)) {
    std::cerr << "usage: melotax-script [--code] [--attrs] [--log] [--utf8] [--rows N] [--code-rows N] [--timeout S] "
                 "[start-up options...]\n";
    return 2;
  }
  return melotax::Run(settings);
}
