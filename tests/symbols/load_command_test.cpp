// The L and LP commands over fakes of the console and the debugger's services.
#include "symbols/readers/load_command.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/program_paths.h"
#include "tests/symbols/elf_writer.h"
#include "tests/symbols/fake_load_target.h"

namespace melotax::testing {
namespace {

// A console with scripted keys. Output gathers in one string across loads, so tests can check both
// its text and its order.
class FakeConsole : public LoadConsole {
 public:
  void Print(std::string_view text) override { out += text; }
  void YieldToGui() override { ++yields; }
  int WaitKey() override {
    // With no keys left it returns 0 instead of waiting, so an unexpected question cannot hang the
    // test.
    int k = keys.empty() ? 0 : keys.front();
    if (!keys.empty()) keys.pop_front();
    return k;
  }
  // Esc counts as pressed from poll number escAtPoll onward: with 2, the first poll gives false
  // and the second true. With 0 it is never pressed, though polls are still counted.
  bool EscPressed() override { return ++polls >= escAtPoll && escAtPoll > 0; }

  std::string out;
  std::deque<int> keys;
  int yields = 0, polls = 0, escAtPoll = 0;
};

// Stands in for the debugger around the load command. Actions are noted in log, messages and
// status, while public fields such as running, linkFailed and existing let a test choose the
// answers the command gets.
class FakeServices : public LoadServices {
 public:
  explicit FakeServices(SymbolDb& db) : db_(db) {}
  void ReportMessage(int id) override { messages.push_back(id); }
  std::string DetailText(const LoadResult& result) override {
    return result.detail == LoadDetail::None ? std::string() : "detail " + std::to_string(int(result.detail));
  }
  // Packs both numbers into one, so message id 7 with kind 5 is kept as 705.
  void ShowStatusMessage(int id, int kind) override { status.push_back(id * 100 + kind); }
  bool TargetLinkFailed() override { return linkFailed; }
  void ClearStatusError() override { log.push_back("clear-status"); }
  bool TargetRunning() override { return running; }
  // Reads the PC that the load wrote to the fake target, so target must be set before a command
  // runs.
  uint32_t Pc() override { return target->pc; }
  void CloseSourceFiles() override { log.push_back("close-sources"); }
  bool CanOpen(const std::string& path) override { return existing.count(path) != 0; }
  std::string PrefixWorkDir(const std::string& path) override { return path; }
  void SetWorkDir(const std::string& directory) override { workDir = directory; }
  void SaveSettings() override { log.push_back("save-settings"); }
  void LoadSettings() override { log.push_back("load-settings"); }
  void SaveBreakPointsQuietly() override { log.push_back("save-breakpoints"); }
  void ClearAllBreakpoints() override { log.push_back("BC*"); }
  void SystemCallServiceOff() override { log.push_back("SYSC OFF"); }
  void DeleteAllWatches() override { log.push_back("Y*"); }
  // Knows only the names of global symbols; numbers and expressions give no value.
  std::optional<uint32_t> EvaluateArgument(const std::string& text) override {
    uint32_t address = 0;
    if (!db_.globals.LookupAddress(text, address)) return std::nullopt;
    return address;
  }
  uint32_t SystemCallEntry() override { return syscallEntry; }
  // Without the service the entry stays as it was, which is how the command can tell that the move
  // had no effect.
  void MoveSystemCallEntry(uint32_t entry) override {
    if (syscallServiceAvailable) syscallEntry = entry;
  }
  void ShowSourceAtPc() override { log.push_back("source-at-pc"); }
  void ShowCodeAt(uint32_t) override { log.push_back("code-at-pc"); }
  void RequestRepaint() override { log.push_back("repaint"); }
  void UnlockCodeWindows() override { log.push_back("unlock"); }
  void NotifyIdeStatus(int status) override { log.push_back("ide " + std::to_string(status)); }

  // Tells whether a step happened at all, not when or how often.
  bool Logged(const std::string& what) const { return std::find(log.begin(), log.end(), what) != log.end(); }

  FakeLoadTarget* target = nullptr;
  std::vector<int> messages, status;
  std::vector<std::string> log;
  std::set<std::string> existing;
  std::string workDir;
  uint32_t syscallEntry = 0;
  bool syscallServiceAvailable = true;  // false: moving the entry does nothing
  bool running = false;
  bool linkFailed = false;

 private:
  SymbolDb& db_;
};

// Joins the load command to its fakes for the little-endian demo.
class LoadCommandTest : public ::testing::Test {
 protected:
  LoadCommandTest() : services(db), command(db, target, console, services) {
    services.target = &target;
    db.settings.targetLittleEndian = true;
  }
  static std::string Demo() { return test::MipsProgram("demo", true); }

  // Members are constructed in this order, so the database and the fakes exist before the command
  // that refers to them, and they outlive it.
  SymbolDb db;
  FakeLoadTarget target;
  FakeConsole console;
  FakeServices services;
  LoadCommand command;
};

TEST_F(LoadCommandTest, LoadsTheDemoWithRisingTextProgressAndSetsItUp) {
  command.Run(Demo(), false);
  EXPECT_EQ(command.errorFlag, 0);
  EXPECT_TRUE(services.messages.empty());
  EXPECT_NE(console.out.find("Load " + Demo() + "\n"), std::string::npos);
  // "\r%3d %%" rising to 100, then "\rComplete".
  std::vector<int> shown;
  // Each progress text is a carriage return and five characters, such as "  0 %", so a percent
  // sign at index 4 marks a number. "Complete" has an "l" there and is passed over.
  for (size_t at = console.out.find('\r'); at != std::string::npos; at = console.out.find('\r', at + 1)) {
    std::string field = console.out.substr(at + 1, 5);
    if (field[4] == '%') shown.push_back(std::stoi(field.substr(0, 3)));
  }
  ASSERT_FALSE(shown.empty());
  // Sorted and without equal neighbours together mean that the percentage strictly rises; a
  // repeated value would fail the second check.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown.back(), 100);
  EXPECT_EQ(console.out.substr(console.out.size() - 9), "\rComplete");

  uint32_t syscall = 0;
  // The address of this symbol in the program becomes the system call entry, and the status line
  // announces it with kind 5.
  ASSERT_TRUE(db.globals.LookupAddress("orvan_syscall", syscall));
  EXPECT_EQ(services.syscallEntry, syscall);
  EXPECT_EQ(services.status, std::vector<int>{LoadCommand::kMessageSyscallOn * 100 + 5});
  for (const char* step : {"close-sources", "save-breakpoints", "save-settings", "load-settings", "BC*", "SYSC OFF",
                           "Y*", "source-at-pc", "repaint", "unlock"})
    EXPECT_TRUE(services.Logged(step)) << step;
  EXPECT_TRUE(command.mainAddress.has_value());
  EXPECT_TRUE(command.hasLineInfo);
  EXPECT_EQ(command.stepMode, 2);
  // The work directory is the program's path up to its last slash.
  EXPECT_EQ(services.workDir, Demo().substr(0, Demo().rfind('/')));
  EXPECT_EQ(command.programFile, Demo());
}

TEST_F(LoadCommandTest, SecondLoadWithTheSameEntryLeavesTheStatusLineAlone) {
  command.Run(Demo(), false);
  // The first load has already moved the entry to the same address, so a second load has no change
  // to announce.
  services.status.clear();
  command.Run(Demo(), false);
  EXPECT_TRUE(services.status.empty());
}

TEST_F(LoadCommandTest, WithoutASystemCallServiceTheStatusLineDoesNotClaimSystemCalls) {
  services.syscallServiceAvailable = false;
  command.Run(Demo(), false);
  // The entry is still 0 after the attempted move, so there is nothing for the status line to
  // announce.
  EXPECT_EQ(services.syscallEntry, 0u);
  EXPECT_TRUE(services.status.empty());
}

TEST_F(LoadCommandTest, NoNameAndNoProgramReportsTheMissingFile) {
  // Blanks alone count as no name, and with no earlier program to fall back on the command reports
  // an error before it writes to the target.
  command.Run("  ", false);
  EXPECT_EQ(services.messages, std::vector<int>{LoadCommand::kMessageNoFile});
  EXPECT_EQ(command.errorFlag, 1);
  EXPECT_EQ(target.writes, 0u);
}

TEST_F(LoadCommandTest, NoNameAsksBeforeLoadingTheLastProgramAgain) {
  command.programFile = Demo();
  console.keys = {'n'};
  command.Run("", false);
  // The remembered name is shown between the \xFF and \xFE marks and the key is echoed after the
  // question. Answering n ends the command without an error.
  EXPECT_NE(console.out.find(" \xFF" + Demo() + "\xFE\nSure ? (Y/N) n"), std::string::npos);
  EXPECT_EQ(target.writes, 0u);
  EXPECT_EQ(command.errorFlag, 0);

  console.keys = {'y'};
  command.Run("", false);
  EXPECT_GT(target.writes, 0u);
  EXPECT_EQ(command.errorFlag, 0);
}

TEST_F(LoadCommandTest, TheProgramNamedAtStartLoadsWithoutAsking) {
  command.programFile = Demo();
  // This flag skips the question for one load only; the command clears it, so a later L without a
  // name asks again.
  command.loadAtStart = true;
  command.Run("", false);
  EXPECT_EQ(console.out.find("Sure"), std::string::npos);
  EXPECT_GT(target.writes, 0u);
  EXPECT_FALSE(command.loadAtStart);
}

TEST_F(LoadCommandTest, RefusedWhileTheTargetRuns) {
  services.running = true;
  command.Run(Demo(), false);
  EXPECT_EQ(services.messages, std::vector<int>{LoadCommand::kMessageTargetRunning});
  EXPECT_EQ(target.writes, 0u);
}

TEST_F(LoadCommandTest, DefaultExtensions) {
  struct Case {
    uint8_t toolchain;
    const char* written;
    std::vector<std::string> existing;
    // A name without an extension gets .out, whether or not the file exists. One that already ends
    // in .out, in either case, stays as written, and one with another extension is lengthened only
    // if the longer file exists. A dot in the directory part does not count as an extension. The
    // kToolchainCw rows try .elf first and fall back to .out.
    const char* loaded;
  } cases[] = {
      {kToolchainNone, "PROG", {"PROG.out"}, "PROG.out"},
      {kToolchainNone, "PROG", {}, "PROG.out"},
      {kToolchainNone, "PROG.OUT", {"PROG.OUT.out"}, "PROG.OUT"},
      {kToolchainNone, "PROG.outx", {}, "PROG.outx"},
      {kToolchainNone, "PROG.ABS", {"PROG.ABS.out"}, "PROG.ABS.out"},
      {kToolchainNone, "PROG.ABS", {}, "PROG.ABS"},
      {kToolchainNone, "dir.x\\PROG", {}, "dir.x\\PROG.out"},
      {kToolchainCw, "PROG", {"PROG.elf", "PROG.out"}, "PROG.elf"},
      {kToolchainCw, "PROG", {}, "PROG.out"},
      {kToolchainCw, "PROG.Elf", {"PROG.Elf"}, "PROG.Elf"},
      {kToolchainCw, "PROG.ABS", {"PROG.ABS.out"}, "PROG.ABS.out"},
  };
  for (const Case& c : cases) {
    // CanOpen answers from this set, so each row sees only its own files.
    services.existing = std::set<std::string>(c.existing.begin(), c.existing.end());
    command.settings.toolchain = c.toolchain;
    EXPECT_EQ(command.ResolveName(c.written), c.loaded) << c.written;
  }
}

TEST_F(LoadCommandTest, CodeOnlyLoadKeepsSymbolsBreakpointsAndWatches) {
  command.Run(Demo(), false);
  uint32_t globals = db.globals.Count();
  // The log and the write count are reset so that the checks below see only the code-only load.
  services.log.clear();
  target.writes = 0;
  command.Run(Demo(), true);
  EXPECT_EQ(command.errorFlag, 0);
  EXPECT_GT(target.writes, 0u);
  EXPECT_EQ(db.globals.Count(), globals);
  // These steps belong to a full load: a code-only load replaces the program bytes while
  // breakpoints, watches and settings stay as they are.
  for (const char* step : {"BC*", "Y*", "save-settings", "unlock", "save-breakpoints"})
    EXPECT_FALSE(services.Logged(step)) << step;
  EXPECT_TRUE(services.Logged("ide 80"));
}

TEST_F(LoadCommandTest, FailedLoadReportsEmptiesTheDatabaseAndForgetsTheName) {
  std::string bad = ::testing::TempDir() + "melotax_load_command_bad_program.out";
  {
    std::ofstream out(bad, std::ios::binary);
    // The file has the ELF magic but a meaningless header, so it is recognised as ELF and then
    // refused for its format. The literal is split because "E" is a hex digit and would be taken
    // into the \x7F escape.
    out << "\x7F"
           "ELF"
        << std::string(100, '\x01');
  }
  // A good load comes first, so that the failed one has symbols, a program name and a step mode to
  // clear.
  command.Run(Demo(), false);
  command.Run(bad, false);
  std::remove(bad.c_str());
  EXPECT_EQ(services.messages, std::vector<int>{LoadErrorMessageId(kLoadBadFormat)});
  EXPECT_EQ(command.errorFlag, 1);
  EXPECT_EQ(db.globals.Count(), 0u);
  EXPECT_TRUE(command.programFile.empty());
  EXPECT_EQ(command.stepMode, 0);
  // The reason follows the message on a line of its own, and the end word on the next.
  const std::size_t detail = console.out.find("\n detail ");
  ASSERT_NE(detail, std::string::npos) << console.out;
  EXPECT_EQ(console.out.substr(console.out.find('\n', detail + 1)), "\n\rError   ");
}

TEST_F(LoadCommandTest, FullSymbolAreaIsReportedAndRemembered) {
  std::vector<ElfSymbol> symbols;
  // 200000 names, 4 bytes apart, are more than the symbol area takes, while the section itself has
  // only 16 bytes.
  for (uint32_t i = 0; i < 200000; ++i) symbols.push_back({"s" + std::to_string(i), 0x80001000 + 4 * i, 1});
  ElfWriter elf(true);
  elf.Add({".text", 1, 6, 0x80001000, Bytes(16, 0)});
  elf.Symbols(symbols);
  Bytes bytes = elf.Build();
  std::string path = ::testing::TempDir() + "melotax_many_symbols.out";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  command.Run(path, false);
  std::remove(path.c_str());
  EXPECT_EQ(services.messages, std::vector<int>{LoadErrorMessageId(kLoadAreaFull)});
  EXPECT_EQ(LoadErrorMessageId(kLoadAreaFull), 45);
  // The flag survives the clearing of the database, so the shortage is still known after the
  // symbols are gone.
  EXPECT_TRUE(db.settings.symbolAreaFull);
  EXPECT_EQ(db.globals.Count(), 0u);
}

// A write the target refused: the file's fault unless the link failed, when
// the link's own message tells the cause; the detail names the address either way.
TEST_F(LoadCommandTest, ARefusedWriteIsTheLinksFaultWhenTheLinkFailed) {
  for (const bool linkFailed : {false, true}) {
    // Both passes share one fixture, so the messages of the first are dropped before the second.
    services.messages.clear();
    services.linkFailed = linkFailed;
    target.refuseFrom = 0x80010000;
    command.Run(Demo(), false);
    EXPECT_EQ(services.messages,
              std::vector<int>{linkFailed ? LoadCommand::kMessageLinkText : LoadErrorMessageId(kLoadBadFormat)});
    EXPECT_NE(console.out.find("\n detail " + std::to_string(int(LoadDetail::TargetRefusedWrite))), std::string::npos);
    EXPECT_EQ(command.errorFlag, 1);
  }
}

TEST_F(LoadCommandTest, MissingFileShowsItsMessage) {
  command.Run("/nonexistent/prog.out", false);
  EXPECT_EQ(services.messages, std::vector<int>{LoadErrorMessageId(kLoadCannotOpen)});
  EXPECT_EQ(LoadErrorMessageId(kLoadCannotOpen), 35);
  EXPECT_EQ(command.errorFlag, 1);
}

TEST_F(LoadCommandTest, EscCancelsQuietlyAndEmptiesTheDatabase) {
  // Esc is seen at the second poll, once the load is under way.
  console.escAtPoll = 2;
  command.Run(Demo(), false);
  // A cancel is neither an error nor a message, yet it leaves the database empty and the program
  // name forgotten, as a failed load does.
  EXPECT_EQ(command.errorFlag, 0);
  EXPECT_TRUE(services.messages.empty());
  EXPECT_EQ(db.globals.Count(), 0u);
  EXPECT_TRUE(command.programFile.empty());
  EXPECT_EQ(console.out.substr(console.out.size() - 9), "\rCancel  ");
  EXPECT_LE(target.writes, 1u);  // writing stopped at the key
  // The system call entry is untouched because the set-up that follows a complete load does not
  // run.
  EXPECT_EQ(services.syscallEntry, 0u);
}

// Records the title, the percentages and the closing, so a test can see what the command sent to
// the dialog. Open answers with canOpen, which lets a test refuse the dialog.
class FakeDialog : public LoadProgressDialog {
 public:
  bool Open(std::string_view t) override {
    title = t;
    return canOpen;
  }
  bool SetPercent(int p) override {
    shown.push_back(p);
    return false;
  }
  void Close() override { closed = true; }
  std::string title;
  std::vector<int> shown;
  bool canOpen = true, closed = false;
};

TEST(LoadProgressDialogTest, LoadFromADialogShowsItsProgressThere) {
  SymbolDb db;
  // The demo named without the second argument is the big-endian build, so the database must
  // expect that order.
  db.settings.targetLittleEndian = false;
  FakeLoadTarget target;
  FakeConsole console;
  FakeServices services(db);
  services.target = &target;
  FakeDialog dialog;
  LoadCommand command(db, target, console, services, &dialog);
  command.RunFromDialog(test::MipsProgram("demo"), false);
  // The progress mode ends as Text once the dialog load is over, so that a later typed command
  // reports on the console.
  EXPECT_EQ(command.progress.mode, ProgressMode::Text);
  EXPECT_TRUE(dialog.closed);
  EXPECT_EQ(dialog.title, test::MipsProgram("demo"));
  ASSERT_FALSE(dialog.shown.empty());
  // With the dialog open, no percentage may reach the console as well.
  EXPECT_EQ(console.out.find('%'), std::string::npos);
}

TEST(TransferPercent, FirstCallPrintsTheStoredValueThenOnlyRises) {
  SymbolDb db;
  FakeConsole console;
  LoadProgressDisplay display(console, nullptr);
  display.ResetTransferCount();
  // After the reset the stored value is 0, so the call with 10 prints 0. Then 20 is higher and is
  // printed, 15 and the second 20 do not rise above it and print nothing, and 30 is printed.
  for (int p : {10, 20, 15, 20, 30}) display.PrintTransferPercent(p);
  EXPECT_EQ(console.out, "\r  0 %\r 20 %\r 30 %");
}

}  // namespace
}  // namespace melotax::testing
