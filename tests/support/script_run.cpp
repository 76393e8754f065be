/*
 * Runs the script program in a folder and cuts its captured output into panes and windows.
 * RunScript feeds the keys as standard input from a file, turns the options into arguments and
 * environment entries, and waits for the end. The ScriptRun methods then search the stored output
 * for its "--- " marks.
 */
#include "tests/support/script_run.h"

#include <fstream>

#include "tests/support/child_process.h"

namespace melotax::test {

namespace {

constexpr const char* kCodePaneMark = "--- code pane\n";
constexpr const char* kCommandPaneMark = "--- command pane\n";

}  // namespace

std::string ScriptRun::CodePane() const {
  const std::size_t code = output.find(kCodePaneMark);
  const std::size_t command = output.find(kCommandPaneMark);
  if (code == std::string::npos || command == std::string::npos || command < code) return {};
  const std::size_t from = code + std::char_traits<char>::length(kCodePaneMark);
  return output.substr(from, command - from);
}

std::string ScriptRun::CommandPane() const {
  const std::size_t command = output.find(kCommandPaneMark);
  // Without a mark the whole output counts as the command pane, whereas CodePane gives an empty
  // string.
  if (command == std::string::npos) return output;
  return output.substr(command + std::char_traits<char>::length(kCommandPaneMark));
}

std::vector<std::string> ScriptRun::Window(const std::string& name) const {
  std::vector<std::string> shown;
  const std::string mark = "--- " + name + " window\n";
  for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
    // A mark counts only at the start of a line, not inside other text.
    if (at != 0 && output[at - 1] != '\n') continue;
    const std::size_t from = at + mark.size();
    // The search starts at the mark's own newline, so an empty window followed directly by another
    // mark gives length 0. Otherwise end + 1 keeps the newline of the last line.
    std::size_t end = output.find("\n--- ", from - 1);
    shown.push_back(output.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from));
  }
  return shown;
}

ScriptRun RunScript(const std::filesystem::path& directory, const std::string& keys, const ScriptOptions& options) {
  const std::filesystem::path keyFile = directory / "keys.txt";
  // The temporary stream closes at the end of this statement, so the keys are in the file before
  // the program starts.
  std::ofstream(keyFile, std::ios::binary) << keys;

  ProgramStart start;
  start.argv = {MELOTAX_SCRIPT_PROGRAM};
  if (options.codePane) start.argv.push_back("--code");
  if (options.codeRows > 0) start.argv.insert(start.argv.end(), {"--code-rows", std::to_string(options.codeRows)});
  if (options.attributes) start.argv.push_back("--attrs");
  if (options.log) start.argv.push_back("--log");
  start.errorsToOutput = options.log;
  if (options.utf8) start.argv.push_back("--utf8");
  if (options.timeoutSeconds > 0)
    start.argv.insert(start.argv.end(), {"--timeout", std::to_string(options.timeoutSeconds)});
  start.argv.insert(start.argv.end(), {"--rows", std::to_string(options.rows), "-COM1:3"});
  start.argv.insert(start.argv.end(), options.startup.begin(), options.startup.end());
  start.environment = options.environment;
  // Added last, so it wins over an entry of the same name in options.environment.
  if (!options.com1.empty()) start.environment.push_back("VOZUZO_COM1=" + options.com1);
  start.directory = directory.string();
  start.input = keyFile.string();

  const ProgramOutput run = RunToEnd(start);
  return ScriptRun{run.text, run.status};
}

std::string From(const std::string& text, const std::string& from) {
  // Gives the text from the first line that begins with `from` to the end: "b" in "a\nbc\nd" gives
  // "bc\nd".
  if (text.compare(0, from.size(), from) == 0) return text;
  const std::size_t at = text.find("\n" + from);
  return at == std::string::npos ? "" : text.substr(at + 1);
}

}  // namespace melotax::test
