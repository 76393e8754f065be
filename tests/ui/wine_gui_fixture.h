#pragma once
// The fixture of the GUI tests: melotax.exe under Wine on a private Xvfb
// display, driven with real key and mouse events; what the windows show
// comes back through the MELOTAX_SCREEN_DUMP files and screenshots.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/task/window_kinds.h"
#include "tests/support/board_process.h"
#include "tests/ui/dialog_dump_reader.h"
#include "tests/ui/frame_dump_reader.h"
#include "tests/ui/window_dump.h"
#include "tests/ui/wine_session.h"

namespace melotax::uitest {

namespace fs = std::filesystem;

extern const std::string kExe;
extern const std::string kFrameworkChecks;
extern const std::string kConfigFile;
extern const std::string kProjectFile;
// The prepared Wine prefix every suite copies, and the folder that holds
// each suite's artifacts.
extern const std::string kPrefix;
extern const std::string kArtifacts;
extern const std::string kDemoElf;
extern const std::string kTitle;
extern const std::string kBanner;
extern const std::string kBoardBanner;
// The command task's "コマンド エラー" (CP932), and as the X clipboard has it (UTF-8).
extern const std::string kCommandError;
extern const std::string kCommandErrorUtf8;
// The caption of the program's error boxes.
extern const std::string kErrorBox;

std::string WindowsPath(const fs::path& p);

class WineGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> Environment() const;
  // What every Wine program of the tests runs with: the display, the prefix,
  // the Japanese locale.
  static std::vector<std::string> WineEnvironment();
  std::unique_ptr<Child> Start(std::vector<std::string> args = {}, const fs::path& directory = runDir_);
  std::string Xdotool(std::vector<std::string> args);
  std::string WindowNamed(const std::string& name);
  bool WaitForWindow(const std::string& name);
  bool WaitForScreen(const std::string& text);
  // Ends every program of the prefix and waits until its server is gone, so
  // that the next start finds a clean prefix; the test dump goes with them.
  void EndWine();

  // Starts the program (in a folder of the test's own when one is given) and
  // waits until its command window shows the prompt.
  void StartFirst(const fs::path& folder = runDir_);
  // The same with a copy of the program and its driver library in `folder`
  // (what lies beside the program there is what it finds), started there
  // with more environment entries.
  void StartCopyIn(const fs::path& folder, const std::vector<std::string>& extraEnvironment = {});
  // Closes the program from the File menu and answers the exit question
  // with a key (Return: OK, Escape: Cancel).
  void CloseAnswering(const std::string& key);

  // A fresh folder with the debugger's configuration file and the project
  // file the project ships, as a user's working folder holds them.
  static fs::path ProjectFolder(const std::string& name);

  // A fresh folder (no settings saved by an earlier session) with the
  // debugger's configuration file and the demo program, its sources beside it
  // as scripts/run lays them out.
  static fs::path DemoFolder(const std::string& name);
  // A board of the test's own, started as a user's is, untouched by earlier
  // sessions; the program started next reaches it. The suite's board serves
  // again after the test.
  void UseOwnBoard(const std::vector<std::string>& arguments = {});
  // A project folder with the spin program (it counts for ever), the
  // program started there and the spin program loaded from the command window.
  fs::path StartWithSpin(const std::string& name);
  // Starts the program with the demo named on its command line (loaded at
  // the first paint) after the options given, gives the frame the focus as
  // soon as it shows, and waits until the code window shows the source at
  // the PC.
  void StartDemo(const fs::path& folder, const std::vector<std::string>& options = {});
  // The code window's PC bar row holds the text.
  bool WaitForPcRow(const std::string& text, std::chrono::milliseconds limit);
  // The command pane's last row that is not blank is the bare prompt and the
  // task waits for a key: a command line or a window's key is served (while
  // a run or a stop's report goes on, keys are read for a break and dropped).
  bool WaitForPrompt();
  // Types a command line and Enter into the focused window.
  void TypeLine(const std::string& line);

  std::string Clipboard();
  // Screen pixel of the middle of a cell of the command window.
  std::pair<int, int> CommandCell(int column, int row);
  // The command window's row that shows the first screen row holding `text`.
  int CommandRowOf(const std::string& text);
  // Field n of the command window's grid line (5 rows, 6 the active kind,
  // 7 whether the command task waits for a key).
  int GridValue(int n);
  int CommandRows();
  std::vector<std::string> DumpLines(const std::string& suffix);
  std::string RowText(int row);
  // The first screen row whose bar attribute is `bar` (hex), or -1.
  int RowWithBar(const std::string& bar);
  // The screen row that carries the PC bar, or -1.
  int PcBarRow();
  bool WaitForActiveKind(int kind);
  // Every open window as the dump shows it; the window of a kind.
  std::vector<WindowDump> Windows();
  WindowDump WindowOfKind(int kind);
  // The frame's bars, status line and window places as the dump shows them.
  FrameDump Frame();
  // Waits until the window of a kind shows a row holding `text`.
  bool WaitForWindowRow(int kind, const std::string& text, std::chrono::milliseconds limit = 20s);
  // Brings a window forward with its Ctrl+Alt key (as the user switches
  // windows) and waits until it is the active one.
  bool ActivateWithKeys(const std::string& key, int kind);
  // Screen pixel of the middle of a cell of a window.
  static std::pair<int, int> WindowCell(const WindowDump& w, int column, int row);
  // The open dialog as the dump shows it (closed: not open).
  DialogDump Dialog();
  // Waits until the open dialog has the control; false when none comes.
  bool WaitForDialogWith(int control);
  bool WaitForDialogClosed();
  // A screenshot of the whole display, into the artifacts folder.
  fs::path Screenshot(const std::string& name);

  // A click at a screen point; in the middle of a window (the command
  // window, the memo); on a bar's button.
  void Click(int x, int y);
  void ClickInto(int kind);
  void ClickButton(int command);

  // Presses the left button on one cell, holds it until the selection
  // starts, moves to another cell and releases it there.
  void Drag(std::pair<int, int> from, std::pair<int, int> to);

  // Waits until the frame shows with the prompt in its command window, and
  // gives it the focus.
  void AwaitPrompt();

  static inline std::string skip_;
  // The suite's own folder (screenshots, test dumps, working folders) and
  // its own Wine prefix, a copy of the prepared one.
  static inline fs::path artifacts_;
  static inline fs::path prefix_;
  static inline std::unique_ptr<Display> display_;
  static inline std::unique_ptr<test::BoardProcess> board_;
  static inline std::string boardPort_;
  static inline fs::path runDir_;
  fs::path dump_;
  // The port of the board the program's COM1 leads to.
  std::string port_;
  std::unique_ptr<Child> first_;
  std::unique_ptr<test::BoardProcess> ownBoard_;
};

}  // namespace melotax::uitest
