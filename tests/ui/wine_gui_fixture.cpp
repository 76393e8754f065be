#include "tests/ui/wine_gui_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include <sys/file.h>

#include "tests/support/program_paths.h"

namespace melotax::uitest {

const std::string kExe = MELOTAX_EXE;
const std::string kFrameworkChecks = MELOTAX_FRAMEWORK_CHECKS;
const std::string kConfigFile = test::BoardConfigPath();
const std::string kProjectFile = test::ShippedProjectFilePath();
const std::string kPrefix = MELOTAX_WINE_PREFIX;
const std::string kArtifacts = MELOTAX_ARTIFACT_DIR;
const std::string kDemoElf = test::MipsProgram("demo");
const std::string kTitle = "MELOTAX-VR4300-PC";
const std::string kBanner = " MELOTAX  VR4300 source-level debugger";
const std::string kBoardBanner = "VR4300 simulated board";
const std::string kCommandError = "\x83\x52\x83\x7d\x83\x93\x83\x68\x20\x83\x47\x83\x89\x81\x5b";
const std::string kCommandErrorUtf8 =
    "\xe3\x82\xb3\xe3\x83\x9e\xe3\x83\xb3\xe3\x83\x89 \xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc";
const std::string kErrorBox = "MELOTAX ERROR";

std::string WindowsPath(const fs::path& p) {
  std::string s = "Z:" + p.string();
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

namespace {

// The test program's own name: each suite runs in a prefix and folder of its
// own, so that suites run side by side.
std::string SuiteName() { return fs::read_symlink("/proc/self/exe").stem().string(); }

// Runs while holding the lock of the prepared prefix (the one the prefix
// script takes), so that no copy is made of it half-way.
void WithPrefixLocked(const std::function<void()>& work) {
  const int lock = open((kPrefix + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  work();
  if (lock >= 0) close(lock);
}

}  // namespace

void WineGui::SetUpTestSuite() {
  if (!fs::exists(kExe)) {
    skip_ = "no Windows build (" + kExe + ")";
    return;
  }
  for (const char* tool : {"wine", "Xvfb", "xdotool", "import", "convert", "flock", "tar"})
    if (!HaveTool(tool)) {
      skip_ = std::string("missing ") + tool;
      return;
    }
  artifacts_ = fs::path(kArtifacts) / SuiteName();
  prefix_ = fs::path(MELOTAX_WINE_PREFIXES) / SuiteName();
  RunAndRead({test::ProjectPath("scripts/wine-prefix"), kPrefix}, {});
  display_ = std::make_unique<Display>();
  if (display_->Name().empty()) {
    skip_ = "Xvfb did not start";
    return;
  }
  // The first window program of a new prefix builds Wine's font cache, which
  // can take longer than any test waits for a window: a small one goes first,
  // once, in the prepared prefix, and every copy has the cache.
  WithPrefixLocked([] {
    const fs::path warm = fs::path(kPrefix) / ".melotax-fonts";
    if (fs::exists(warm)) return;
    std::vector<std::string> env = WineEnvironment();
    for (std::string& e : env)
      if (e.rfind("WINEPREFIX=", 0) == 0) e = "WINEPREFIX=" + kPrefix;
    Child warmUp({"sh", "-c", "wine \"$0\" > /dev/null", kFrameworkChecks}, env);
    if (warmUp.Wait(300s) == -1) return;
    RunAndRead({"wineserver", "-w"}, env);
    std::ofstream(warm.string()) << "";
  });
  RunAndRead({test::ProjectPath("scripts/wine-prefix"), kPrefix, prefix_.string()}, {});
  // Every screenshot goes there, from the first run on.
  fs::create_directories(artifacts_);
  // The simulated board on a free port; the program's COM1 leads there.
  board_ = std::make_unique<test::BoardProcess>(std::vector<std::string>{"--log", (artifacts_ / "board.log").string()});
  if (!board_->started()) skip_ = "the simulated board did not start";
  boardPort_ = std::to_string(board_->port());
  // The program runs in a folder with the debugger's configuration file.
  runDir_ = artifacts_ / "run";
  fs::create_directories(runDir_);
  fs::copy_file(kConfigFile, runDir_ / "VKDVR4300X.CFG", fs::copy_options::overwrite_existing);
  fs::copy_file(kProjectFile, runDir_ / "VKDVR4300X.WPJ", fs::copy_options::overwrite_existing);
}

void WineGui::TearDownTestSuite() {
  board_.reset();
  display_.reset();
}

void WineGui::SetUp() {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  port_ = boardPort_;
  dump_ = artifacts_ / "screen.txt";
  // A program left running in the prefix would refuse every start.
  EndWine();
}

void WineGui::TearDown() {
  if (skip_.empty()) EndWine();
  first_.reset();
  ownBoard_.reset();
}

void WineGui::EndWine() {
  // The kill only asks the server to go: a program started before it has
  // gone would meet the dying server.
  std::vector<std::string> env = {"WINEPREFIX=" + prefix_.string()};
  RunAndRead({"wineserver", "-k"}, env);
  RunAndRead({"wineserver", "-w"}, env);
  // The next program's dump starts afresh.
  for (const char* suffix : {"", ".cells", ".bars", ".windows", ".frame", ".dialog"})
    fs::remove(dump_.string() + suffix);
}

std::vector<std::string> WineGui::WineEnvironment() {
  return {"DISPLAY=" + display_->Name(),
          "WINEPREFIX=" + prefix_.string(),
          "WINEDEBUG=err+all,fixme-all",
          "WINEDLLOVERRIDES=mscoree,mshtml=",
          "LANG=ja_JP.UTF-8",
          "LC_ALL=ja_JP.UTF-8"};
}

std::vector<std::string> WineGui::Environment() const {
  std::vector<std::string> environment = WineEnvironment();
  environment.insert(environment.end(),
                     {"MELOTAX_SCREEN_DUMP=" + WindowsPath(dump_), "VOZUZO_COM1=tcp:127.0.0.1:" + port_});
  return environment;
}

std::unique_ptr<Child> WineGui::Start(std::vector<std::string> args, const fs::path& directory) {
  args.insert(args.begin(), {"wine", kExe});
  return std::make_unique<Child>(args, Environment(), directory.string());
}

std::string WineGui::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunAndRead(args, Environment());
}

std::string WineGui::WindowNamed(const std::string& name) {
  if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_.") ==
      std::string::npos) {
    std::string ids = Xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"});
    return ids.substr(0, ids.find('\n'));
  }
  // Wine gives a Japanese title as compound text, which the search's pattern
  // never matches: each window's name is read in UTF-8 and compared.
  std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "."}));
  // The name comes in the locale of xdotool: one that is installed and UTF-8.
  std::vector<std::string> env = Environment();
  for (std::string& e : env)
    if (e.rfind("LANG=", 0) == 0 || e.rfind("LC_ALL=", 0) == 0) e = e.substr(0, e.find('=') + 1) + "C.UTF-8";
  for (std::string id; std::getline(ids, id);)
    if (RunAndRead({"xdotool", "getwindowname", id}, env) == name + "\n") return id;
  return {};
}

bool WineGui::WaitForWindow(const std::string& name) {
  // A program start under Wine, which opens the board link before its frame
  // shows, has been seen to take over a minute right after a killed session.
  if (WaitFor([&] { return !WindowNamed(name).empty(); }, 180s)) return true;
  // What there was instead: the display, the prefix's processes, the board's trace.
  const fs::path shot = Screenshot("no-window");
  std::ofstream(artifacts_ / "no-window.txt")
      << "waited for " << name << "\n"
      << (first_ && !first_->Running() ? "the program had ended: " + std::to_string(first_->Wait(0ms)) + "\n" : "")
      << RunAndRead({"ps", "-eo", "pid,ppid,stat,etime,wchan:20,args"}, {}) << "\n--- windows\n"
      << Xdotool({"search", "--name", "."}) << "\n--- board\n"
      << ReadFile((artifacts_ / "board.log").string());
  std::cerr << "no window " << name << ": see " << shot << " and " << (artifacts_ / "no-window.txt") << "\n";
  return false;
}

bool WineGui::WaitForScreen(const std::string& text) {
  return WaitFor([&] { return ReadFile(dump_.string()).find(text) != std::string::npos; }, 20s);
}

void WineGui::StartFirst(const fs::path& folder) {
  first_ = Start({}, folder);
  AwaitPrompt();
}

void WineGui::StartCopyIn(const fs::path& folder, const std::vector<std::string>& extraEnvironment) {
  for (const fs::path& file : {fs::path(kExe), fs::path(kExe).parent_path() / "VOZUZO.DLL"})
    fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
  std::vector<std::string> environment = Environment();
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  // The pointer away from where the windows come, as for the demo.
  Xdotool({"mousemove", "1270", "1015"});
  first_ = std::make_unique<Child>(std::vector<std::string>{"wine", (folder / "melotax.exe").string()}, environment,
                                   folder.string());
  AwaitPrompt();
}

void WineGui::AwaitPrompt() {
  ASSERT_TRUE(WaitForWindow(kTitle)) << "the frame window never appeared; see " << Screenshot("no-frame");
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(WaitForScreen("\r\n>")) << "no prompt in the command window";
  ASSERT_TRUE(WaitFor([&] { return CommandRows() > 0; }, 20s)) << "no command window grid";
  ASSERT_TRUE(WaitFor([&] { return Frame().ready; }, 20s)) << "the windows were not placed";
}

void WineGui::CloseAnswering(const std::string& key) {
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  Xdotool({"key", "alt+f"});
  Xdotool({"key", "x"});
  ASSERT_TRUE(WaitForWindow("Exit MELOTAX"))
      << "no exit question (screenshot " << Screenshot("no-exit-question") << ")";
  Xdotool({"windowfocus", "--sync", WindowNamed("Exit MELOTAX")});
  Xdotool({"key", key});
}

fs::path WineGui::ProjectFolder(const std::string& name) {
  fs::path dir = artifacts_ / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kConfigFile, dir / "VKDVR4300X.CFG", fs::copy_options::overwrite_existing);
  fs::copy_file(kProjectFile, dir / "VKDVR4300X.WPJ", fs::copy_options::overwrite_existing);
  return dir;
}

fs::path WineGui::DemoFolder(const std::string& name) {
  fs::path dir = ProjectFolder(name);
  fs::copy_file(kDemoElf, dir / "demo.elf", fs::copy_options::overwrite_existing);
  const fs::path sources = test::ProjectPath("target/demo");
  for (const fs::path& folder : {sources, sources / ".." / "kit"})
    for (const auto& source : fs::directory_iterator(folder))
      if (std::string ext = source.path().extension().string(); ext == ".c" || ext == ".h" || ext == ".S")
        fs::copy_file(source.path(), dir / source.path().filename(), fs::copy_options::overwrite_existing);
  return dir;
}

fs::path WineGui::StartWithSpin(const std::string& name) {
  fs::path dir = ProjectFolder(name);
  fs::copy_file(test::MipsProgram("spin"), dir / "spin.elf", fs::copy_options::overwrite_existing);
  StartFirst(dir);
  ClickInto(kCommandKind);
  TypeLine("L spin.elf");
  EXPECT_TRUE(WaitForScreen("Complete")) << ReadFile(dump_.string());
  return dir;
}

void WineGui::UseOwnBoard(const std::vector<std::string>& arguments) {
  ownBoard_ = std::make_unique<test::BoardProcess>(arguments);
  ASSERT_TRUE(ownBoard_->started()) << "the test's board did not start";
  port_ = std::to_string(ownBoard_->port());
}

void WineGui::StartDemo(const fs::path& folder, const std::vector<std::string>& options) {
  // The pointer away from where the windows come: earlier cases leave it over them.
  Xdotool({"mousemove", "1270", "1015"});
  std::vector<std::string> args = options;
  args.push_back("demo.elf");
  first_ = Start(args, folder);
  ASSERT_TRUE(WaitForWindow(kTitle)) << "the frame window never appeared; see " << Screenshot("no-frame");
  // The focus as a window manager gives it to a window that appears: the
  // frame's active window gets it back while the program loads.
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(WaitForPcRow("__stack_top", 60s)) << "no entry source at the PC:\n"
                                                << ReadFile(dump_.string()) << ReadFile(dump_.string() + ".bars");
}

bool WineGui::WaitForPcRow(const std::string& text, std::chrono::milliseconds limit) {
  return WaitFor([&] { return RowText(PcBarRow()).find(text) != std::string::npos; }, limit);
}

bool WineGui::WaitForPrompt() {
  return WaitFor(
      [&] {
        std::vector<std::string> rows = DumpLines("");
        while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
        return !rows.empty() && rows.back() == ">" && GridValue(7) == 1;
      },
      20s);
}

void WineGui::TypeLine(const std::string& line) {
  Xdotool({"type", "--delay", "20", line});
  Xdotool({"key", "Return"});
}

std::string WineGui::Clipboard() { return RunAndRead({"xclip", "-o", "-selection", "clipboard"}, Environment()); }

std::pair<int, int> WineGui::CommandCell(int column, int row) {
  std::istringstream grid(ReadFile(dump_.string() + ".cells"));
  int left = 0, top = 0, width = 0, height = 0;
  grid >> left >> top >> width >> height;
  return {left + column * width + width / 2, top + row * height + height / 2};
}

int WineGui::CommandRowOf(const std::string& text) {
  std::istringstream screen(ReadFile(dump_.string()));
  std::vector<std::string> rows;
  for (std::string line; std::getline(screen, line);) rows.push_back(line);
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].find(text) != std::string::npos)
      return static_cast<int>(r) - static_cast<int>(rows.size()) + CommandRows();
  return -1;
}

int WineGui::GridValue(int n) {
  std::istringstream grid(ReadFile(dump_.string() + ".cells"));
  int values[8] = {};
  for (int& v : values) grid >> v;
  return values[n];
}

int WineGui::CommandRows() { return GridValue(5); }

std::vector<std::string> WineGui::DumpLines(const std::string& suffix) {
  std::istringstream in(ReadFile(dump_.string() + suffix));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
  return lines;
}

std::string WineGui::RowText(int row) {
  std::vector<std::string> rows = DumpLines("");
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : std::string();
}

int WineGui::RowWithBar(const std::string& bar) {
  std::vector<std::string> bars = DumpLines(".bars");
  for (size_t r = 0; r < bars.size(); ++r)
    if (bars[r] == bar) return static_cast<int>(r);
  return -1;
}

int WineGui::PcBarRow() { return RowWithBar("60"); }

bool WineGui::WaitForActiveKind(int kind) {
  return WaitFor([&] { return GridValue(6) == kind; }, 10s);
}

std::vector<WindowDump> WineGui::Windows() { return ParseWindowDump(ReadFile(dump_.string() + ".windows")); }

WindowDump WineGui::WindowOfKind(int kind) {
  for (WindowDump& w : Windows())
    if (w.kind == kind) return w;
  return {};
}
FrameDump WineGui::Frame() { return ParseFrameDump(ReadFile(dump_.string() + ".frame")); }

void WineGui::Click(int x, int y) {
  Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.3", "click", "1"});
}

void WineGui::ClickInto(int kind) {
  const FrameDump f = Frame();
  const FrameDump::Window* w = f.WindowOfKind(kind);
  ASSERT_NE(w, nullptr) << "no window of kind " << kind;
  Click(f.clientLeft + (w->rect.left + w->rect.right) / 2, f.clientTop + (w->rect.top + w->rect.bottom) / 2);
}

bool WineGui::WaitForWindowRow(int kind, const std::string& text, std::chrono::milliseconds limit) {
  return WaitFor([&] { return WindowOfKind(kind).RowOf(text) >= 0; }, limit);
}

bool WineGui::ActivateWithKeys(const std::string& key, int kind) {
  if (GridValue(6) == kind) return true;
  Xdotool({"key", "ctrl+alt+" + key});
  return WaitForActiveKind(kind);
}

std::pair<int, int> WineGui::WindowCell(const WindowDump& w, int column, int row) {
  return {w.left + column * w.cellWidth + w.cellWidth / 2, w.top + row * w.cellHeight + w.cellHeight / 2};
}

DialogDump WineGui::Dialog() { return ParseDialogDump(ReadFile(dump_.string() + ".dialog")); }

bool WineGui::WaitForDialogWith(int control) {
  return WaitFor([&] { return Dialog().ControlOf(control) != nullptr; }, 20s);
}

bool WineGui::WaitForDialogClosed() {
  return WaitFor([&] { return !Dialog().open; }, 20s);
}

fs::path WineGui::Screenshot(const std::string& name) {
  fs::path shot = artifacts_ / (name + ".png");
  RunAndRead({"import", "-window", "root", shot.string()}, Environment());
  return shot;
}

void WineGui::ClickButton(int command) {
  const FrameDump f = Frame();
  const FrameDump::Button* b = f.ButtonOf(command);
  ASSERT_NE(b, nullptr) << "no button " << command;
  Click(b->x, b->y);
}

void WineGui::Drag(std::pair<int, int> from, std::pair<int, int> to) {
  // The pause before the press lets the window's activation pass (clicks
  // right after it are ignored).
  Xdotool({"mousemove", std::to_string(from.first), std::to_string(from.second), "sleep", "0.5", "mousedown", "1",
           "sleep", "0.6", "mousemove", std::to_string(to.first), std::to_string(to.second), "sleep", "0.3", "mouseup",
           "1"});
}

}  // namespace melotax::uitest
