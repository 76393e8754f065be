// The IDE link under Wine: the program loads the test IDE library beside
// it, whose calls drive the debugger as an IDE's would.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "tests/support/program_paths.h"
#include "tests/ui/ide_driver.h"
#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

const std::string kTestIdeLibrary = MELOTAX_TEST_IDE_LIBRARY;

// The program in a folder of its own with the test IDE library beside it
// (beside the program in the build every other case would load it), started
// without a program: the demo is loaded by L typed in the command window.
class WineIde : public WineGui {
 protected:
  void StartWithIdeLibrary(const std::string& folderName, std::vector<std::string> extraEnvironment = {}) {
    if (!fs::exists(kTestIdeLibrary)) GTEST_SKIP() << "no test IDE library (" << kTestIdeLibrary << ")";
    folder_ = DemoFolder(folderName);
    fs::copy_file(kTestIdeLibrary, folder_ / fs::path(kTestIdeLibrary).filename(),
                  fs::copy_options::overwrite_existing);
    ide_ = std::make_unique<IdeDriver>(folder_ / "ide");
    extraEnvironment.push_back("MELOTAX_TEST_IDE_DIR=" + WindowsPath(folder_ / "ide"));
    StartCopyIn(folder_, extraEnvironment);
  }
  std::uint32_t Address(const std::string& answer) {
    return static_cast<std::uint32_t>(std::stoul(AnswerValue(answer, "address"), nullptr, 16));
  }
  static std::string Hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
  }
  // The bytes as D shows them: "12 34 56 78".
  static std::string DumpBytes(const std::string& hex) {
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) text += (text.empty() ? "" : " ") + hex.substr(i, 2);
    return text;
  }

  fs::path folder_;
  std::unique_ptr<IdeDriver> ide_;
};

// The library's calls move the code window, set a breakpoint that BP lists,
// run to it with the run's notices, read R4 and a global's bytes as R and D
// show them, write memory that D then shows, and reach the debugger from a
// thread of their own; the frame is in the server registry while it runs.
TEST_F(WineIde, TheIdeLibraryDrivesTheDebugger) {
  StartWithIdeLibrary("ide");
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(ide_->WaitForLine("init value=0 slots=43", 10s)) << ide_->Log();
  TypeLine("L demo.elf");
  ASSERT_TRUE(WaitForScreen("Complete")) << ReadFile(dump_.string());

  const std::string main = ide_->Call("symbol main");
  ASSERT_EQ(AnswerValue(main, "rc"), "0") << main;
  const std::uint32_t mainAddress = Address(main);
  const std::string source = ide_->Call("source " + Hex8(mainAddress));
  EXPECT_EQ(AnswerValue(source, "file"), "MAIN.C") << source;
  EXPECT_EQ(AnswerValue(source, "function"), "main") << source;
  EXPECT_NE(AnswerValue(source, "line"), "0") << source;

  // A source line marked in the code window, then an address.
  const std::uint32_t takeOrder = Address(ide_->Call("symbol take_order"));
  const std::string takeOrderLine = AnswerValue(ide_->Call("source " + Hex8(takeOrder)), "line");
  EXPECT_EQ(ide_->Call("showline " + Hex8(takeOrder + 4)), "rc=0");
  const std::string numbered = std::string(4 - std::min<size_t>(4, takeOrderLine.size()), '0') + takeOrderLine;
  EXPECT_TRUE(WaitFor([&] { return RowText(RowWithBar("20")).rfind(numbered, 0) == 0; }, 10s))
      << ReadFile(dump_.string()) << ReadFile(dump_.string() + ".bars");
  Screenshot("ide-source-line");
  EXPECT_EQ(ide_->Call("showcode " + Hex8(mainAddress + 8)), "rc=0");
  EXPECT_TRUE(WaitFor([&] { return RowText(RowWithBar("20")).find(Hex8(mainAddress + 8)) != std::string::npos; }, 10s))
      << ReadFile(dump_.string()) << ReadFile(dump_.string() + ".bars");

  // A breakpoint the break list shows, and a run to it.
  const std::uint32_t find = Address(ide_->Call("symbol inventory_find"));
  EXPECT_EQ(ide_->Call("break " + Hex8(find)), "rc=0");
  TypeLine("BP");
  EXPECT_TRUE(WaitForScreen("inventory_find")) << ReadFile(dump_.string());
  EXPECT_EQ(ide_->Call("go"), "rc=0");
  EXPECT_TRUE(ide_->WaitForLine("status 4", 10s)) << ide_->Log();
  EXPECT_TRUE(ide_->WaitForLine("status 104", 20s)) << ide_->Log();
  const std::string pc = ide_->Call("reg 20");
  EXPECT_EQ(AnswerValue(pc, "value"), Hex8(find)) << pc;

  // R4 and a global's bytes as R and D show them.
  const std::string r4 = AnswerValue(ide_->Call("reg 4"), "value");
  ASSERT_EQ(r4.size(), 8u);
  TypeLine("R");
  EXPECT_TRUE(WaitFor([&] { return ReadFile(dump_.string()).find("\nR 0- 7:") != std::string::npos; }, 10s));
  const std::string screen = ReadFile(dump_.string());
  const std::size_t registers = screen.rfind("\nR 0- 7:");
  ASSERT_NE(registers, std::string::npos) << screen;
  EXPECT_EQ(screen.substr(registers + 8 + 4 * 9, 8), r4) << screen.substr(registers, 90);
  const std::uint32_t filled = Address(ide_->Call("symbol orders_filled"));
  const std::string read = ide_->Call("read " + Hex8(filled) + " 4");
  ASSERT_EQ(AnswerValue(read, "count"), "4") << read;
  TypeLine("DB " + Hex8(filled));
  EXPECT_TRUE(WaitForScreen(Hex8(filled) + "  " + DumpBytes(AnswerValue(read, "bytes")))) << ReadFile(dump_.string());

  // A write through the library, seen by D.
  EXPECT_EQ(ide_->Call("write " + Hex8(filled) + " 12345678"), "rc=0 count=4");
  TypeLine("DB " + Hex8(filled));
  EXPECT_TRUE(WaitForScreen(Hex8(filled) + "  12 34 56 78")) << ReadFile(dump_.string());

  // From a thread of the library's own.
  const std::string fromThread = ide_->Call("thread reg 4");
  EXPECT_EQ(AnswerValue(fromThread, "value"), r4) << fromThread;
  EXPECT_EQ(AnswerValue(fromThread, "thread"), "own") << fromThread;

  EXPECT_EQ(ide_->Call("trace"), "rc=0");
  EXPECT_EQ(AnswerValue(ide_->Call("busy"), "busy"), "0");
  // The address comes up in the memory window, which comes to the front;
  // the command window gets the keys back for what follows.
  EXPECT_EQ(ide_->Call("showmem " + Hex8(filled)), "rc=0");
  EXPECT_TRUE(WaitForActiveKind(1)) << "the memory window did not come forward";
  EXPECT_TRUE(WaitForWindowRow(1, Hex8(filled))) << ReadFile(dump_.string() + ".windows");
  ASSERT_TRUE(ActivateWithKeys("c", 10));

  // The frame joined the server registry after the library.
  EXPECT_TRUE(ide_->WaitForLine("server 1174 1", 1s)) << ide_->Log();
  const std::string servers = ide_->Call("servers");
  EXPECT_NE(servers.find(" 7:TestIdeLibrary"), std::string::npos) << servers;
  EXPECT_NE(servers.find(" 1:MelotaxFrame"), std::string::npos) << servers;

  // LP tells the library of the load.
  TypeLine("LP demo.elf");
  EXPECT_TRUE(ide_->WaitForLine("status 80", 20s)) << ide_->Log();
  Screenshot("ide-driven");

  // Closing leaves the registry and says goodbye to the library.
  CloseAnswering("Return");
  EXPECT_EQ(first_->Wait(30s), 0);
  const std::string log = ide_->Log();
  EXPECT_NE(log.find("server 1175 1\nexit\n"), std::string::npos) << log;
}

// A run the library starts goes on behind its call (the program with system
// calls on waits for its stop); while it runs only a stop is taken.
TEST_F(WineIde, TheIdeStopsARunItStarted) {
  StartWithIdeLibrary("ide-run");
  if (IsSkipped() || HasFatalFailure()) return;
  fs::copy_file(test::MipsProgram("spin"), folder_ / "spin.elf", fs::copy_options::overwrite_existing);
  TypeLine("L spin.elf");
  ASSERT_TRUE(WaitForScreen("Complete")) << ReadFile(dump_.string());
  EXPECT_EQ(ide_->Call("go"), "rc=0");
  EXPECT_TRUE(ide_->WaitForLine("status 4", 10s)) << ide_->Log();
  EXPECT_EQ(AnswerValue(ide_->Call("busy"), "busy"), "1");
  EXPECT_EQ(AnswerValue(ide_->Call("read 80010000 4"), "rc"), "1026");
  EXPECT_EQ(ide_->Call("go"), "rc=1026");
  EXPECT_EQ(ide_->Call("stop"), "rc=0");
  EXPECT_TRUE(ide_->WaitForLine("status 104", 20s)) << ide_->Log();
  EXPECT_TRUE(WaitFor([&] { return AnswerValue(ide_->Call("busy"), "busy") == "0"; }, 20s));
  EXPECT_EQ(AnswerValue(ide_->Call("read 80010000 4"), "count"), "4");
}

// A program chosen in the File menu's load dialog is told to the library as
// a load, as LP tells it.
TEST_F(WineIde, AProgramLoadedFromTheFileMenuIsToldToTheLibrary) {
  StartWithIdeLibrary("ide-file-load");
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(ide_->WaitForLine("init value=0 slots=43", 10s)) << ide_->Log();
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  Xdotool({"key", "alt+f"});
  Xdotool({"key", "l"});
  ASSERT_TRUE(WaitFor([&] { return !Frame().dialog.empty(); }, 30s))
      << "no file dialog; see " << Screenshot("ide-file-load-no-dialog");
  EXPECT_EQ(ide_->Log().find("status"), std::string::npos) << ide_->Log();
  Xdotool({"type", "--delay", "20", "demo.elf"});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForPcRow("__stack_top", 60s)) << ReadFile(dump_.string());
  EXPECT_TRUE(ide_->WaitForLine("status 80", 20s)) << ide_->Log();
}

// A library that refuses the link is let go; the program goes on as usual.
TEST_F(WineIde, ALibraryThatRefusesIsLetGo) {
  StartWithIdeLibrary("ide-refused", {"MELOTAX_TEST_IDE_REFUSE=1"});
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_TRUE(ide_->WaitForLine("refuse", 10s)) << ide_->Log();
  TypeLine("db a0001000");
  EXPECT_TRUE(WaitForScreen("A0001000  00 00 00 00")) << ReadFile(dump_.string());
  TypeLine("LP demo.elf");
  EXPECT_TRUE(WaitForScreen("Complete")) << ReadFile(dump_.string());
  CloseAnswering("Return");
  EXPECT_EQ(first_->Wait(30s), 0);
  EXPECT_EQ(ide_->Log(), "init value=0 slots=43\nrefuse\n") << "no notices, no goodbye";
}

}  // namespace
}  // namespace melotax::uitest
