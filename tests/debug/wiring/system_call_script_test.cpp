// The system-call service end to end: melotax-script with the whole debugger
// against the simulated board. L turns the service on at the program's
// orvan_syscall; G serves every console and file call and runs to the end.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/demo_program.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

constexpr const char* kExitStop = "\nkit_exit:       BREAK";

// What the command typed at the prompt printed: the text from behind its
// line to the next prompt.
std::string Reply(const std::string& out, const std::string& command) {
  const std::string line = ">" + command + "\n";
  const std::size_t at = out.find(line);
  if (at == std::string::npos) return "<" + command + " not typed>";
  const std::size_t from = at + line.size();
  const std::size_t prompt = out.find("\n>", from);
  return out.substr(from, prompt == std::string::npos ? std::string::npos : prompt + 1 - from);
}

class SystemCallScript : public ByteOrderBoardTest {
 protected:
  std::string Demo() const { return MipsProgram("demo", LittleEndian()); }

  // The command pane's text (UTF-8) after the keys, with the debugger started
  // in the test's directory.
  std::string Run(const std::string& keys) {
    const ScriptRun run = board().RunScript(keys);
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  }

  std::string FileText(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_P(SystemCallScript, GoPrintsTheDemosWholeOutputAndStopsAtItsEnd) {
  // G,/W: the script's time for a key does not end the run early.
  const std::string reply = Reply(Run("L " + Demo() + "\nG,/W\n"), "G,/W");
  EXPECT_EQ(reply.rfind(kDemoConsoleText, 0), 0u) << reply;
  EXPECT_NE(reply.find(kExitStop), std::string::npos) << reply;
}

TEST_P(SystemCallScript, SyscShowsTheEntryThatLoadSetAndTurnsTheServiceOffAndOn) {
  const std::string out = Run("L " + Demo() + "\nSYSC\nSYSC OFF\nSYSC\nG,/W\nSYSC orvan_syscall\nSYSC\n");
  EXPECT_NE(out.find(">SYSC\nSYSTEM CALL = ON Entry Point=80010070\n>SYSC OFF\n>SYSC\nSYSTEM CALL = OFF\n"),
            std::string::npos)
      << out;
  // Off, the entry is a plain no-operation: the program runs through silently.
  const std::string run = Reply(out, "G,/W");
  EXPECT_EQ(run.find("MELOTAX demo shop"), std::string::npos) << run;
  EXPECT_NE(run.find(kExitStop), std::string::npos) << run;
  EXPECT_NE(out.find(">SYSC orvan_syscall\n>SYSC\nSYSTEM CALL = ON Entry Point=80010070\n"), std::string::npos) << out;
}

TEST_P(SystemCallScript, AnEntryWhoseWordIsNotZeroIsRefusedAndTheOldOneKept) {
  const std::string out = Run("L " + Demo() + "\nSYSC main\nSYSC\n");
  EXPECT_NE(out.find(">SYSC main\n アドレス指定が誤りです\n>SYSC\nSYSTEM CALL = ON Entry Point=80010070\n"),
            std::string::npos)
      << out;
}

// A breakpoint of the user's at the entry: the call is served, then the
// run stops there as at any breakpoint.
TEST_P(SystemCallScript, AUserBreakpointAtTheEntryStopsAfterTheCallIsServed) {
  const std::string reply = Reply(Run("L " + Demo() + "\nBP orvan_syscall\nG,/W\n"), "G,/W");
  EXPECT_EQ(reply.rfind("MELOTAX demo shop\n\n", 0), 0u) << reply;
  EXPECT_EQ(reply.find("Stock:"), std::string::npos) << reply;
  EXPECT_NE(reply.find("\norvan_syscall:  NOP\n"), std::string::npos) << reply;
}

// The map guards the commands, not the load: a program below the MAP lines
// loads and runs, while D and the disassembly of its code are refused.
TEST_P(SystemCallScript, AProgramOutsideTheMapLinesLoadsAndRuns) {
  std::ofstream(board().DebuggerConfig(), std::ios::binary)
      << "MAP 80100000,807FFFFF\r\nINIT_PC 80010000\r\nINIT_SP 8007FFF0\r\n";
  const std::string out = Run("L " + Demo() + "\nG,/W\nD 80010000\n");
  EXPECT_NE(out.find("\nComplete\n"), std::string::npos) << out;
  const std::string reply = Reply(out, "G,/W");
  EXPECT_EQ(reply.rfind(kDemoConsoleText, 0), 0u) << reply;
  // The stop at the end; its instruction lies outside the map too.
  EXPECT_NE(reply.find("\nkit_exit:       ???\n"), std::string::npos) << reply;
  EXPECT_EQ(Reply(out, "D 80010000"), "バス／アドレス／マップエラー\n") << out;
}

// The file program asks for a key, which is not waiting (0, at once), reads
// in.txt (5000 bytes into a 10000-byte buffer: two transfers), writes it
// upper-cased to out.txt, appends, and is refused an exclusive create of an
// existing file, a name outside its directory and a handle it never opened.
// Names are relative to the program's directory, where L leaves the debugger.
TEST_P(SystemCallScript, TheFileProgramReadsAndWritesHostFiles) {
  const std::filesystem::path work = board().directory() / "work";
  std::filesystem::create_directory(work);
  std::filesystem::copy_file(MipsProgram("files", LittleEndian()), work / "files.elf");
  std::string text;
  for (int i = 0; text.size() < 5000; ++i) text += "line " + std::to_string(i) + " of the host file\n";
  text.resize(5000);
  std::ofstream(work / "in.txt", std::ios::binary) << text;

  const std::string reply = Reply(Run("L work/files.elf\nG,/W\n"), "G,/W");
  EXPECT_EQ(reply.rfind("key 0\n"
                        "open in.txt 1\n"
                        "read 5000\n"
                        "close 1\n"
                        "write 5000\n"
                        "size 5004\n"
                        "exclusive -1\n"
                        "outside -1\n"
                        "unknown close -1\n",
                        0),
            0u)
      << reply;
  EXPECT_NE(reply.find(kExitStop), std::string::npos) << reply;
  std::string upper = text;
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  EXPECT_EQ(FileText(work / "out.txt"), upper + "end\n");
  EXPECT_FALSE(std::filesystem::exists(board().directory() / "escape.txt"));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SystemCallScript, ::testing::Bool(), ByteOrderName);

}  // namespace
}  // namespace melotax::test
