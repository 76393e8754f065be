// melotax-script run to its end: keys in (a file in the run's folder), the
// panes it prints at the end of input read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace melotax::test {

struct ScriptOptions {
  int rows = 60;                           // --rows: rows of the command pane
  bool utf8 = true;                        // --utf8: keys and output in UTF-8
  bool codePane = false;                   // --code: the code pane before the command pane
  int codeRows = 0;                        // --code-rows: rows of the code pane (0: the tool's 14)
  bool attributes = false;                 // --attrs: bar marks on code pane rows
  bool log = false;                        // --log: GUI requests, boxes and beeps, read into the output
  std::vector<std::string> startup{};      // start-up options after -COM1:3 ("-SD...")
  std::vector<std::string> environment{};  // "NAME=value" entries for the debugger (QVSRC, ...)
  std::string com1{};                      // where VOZUZO_COM1 leads; a board session fills it in
  double timeoutSeconds = 0;               // --timeout: give up on a key busy this long (0: wait)
};

struct ScriptRun {
  std::string output;  // everything melotax-script printed
  int status = -1;     // its exit status, -1 when it did not exit normally

  // The code pane's rows (with --code), without the marks around them.
  std::string CodePane() const;
  // The command pane's rows: the whole output without --code or window lines.
  std::string CommandPane() const;
  // The lines of every "{SHOW name}" of the keys ("watch", "locals", "stack",
  // "backtrace", "inspect"), in the order shown.
  std::vector<std::string> Window(const std::string& name) const;
};

// Runs melotax-script in `directory` with COM1 connected as the options say.
ScriptRun RunScript(const std::filesystem::path& directory, const std::string& keys, const ScriptOptions& options);

// The lines of the text from the first line that begins with `from`; "" when none does.
std::string From(const std::string& text, const std::string& from);

}  // namespace melotax::test
