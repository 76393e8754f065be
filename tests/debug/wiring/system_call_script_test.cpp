// The system-call service end to end: melotax-script with the whole debugger
// against the simulated board. L turns the service on at the program's
// orvan_syscall; G serves every console and file call and runs to the end.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/debug/board_script_fixture.h"
#include "tests/link/board_process.h"

namespace melotax {
namespace {

constexpr const char* kDemoOutput =
    "MELOTAX demo shop\n"
    "Stock:\n"
    "  apple: 20 at 0.45\n"
    "  pear: 15 at 0.60\n"
    "  plum: 25 at 0.30\n"
    "  total value 25.50\n"
    "3 x apple: filled, charged 1.35\n"
    "12 x pear: filled, charged 6.48\n"
    "1 x banana: unknown item\n"
    "40 x plum: not enough stock\n"
    "6 x apple: filled, charged 2.57\n"
    "Orders filled: 3, takings 10.40\n"
    "Stock:\n"
    "  apple: 11 at 0.45\n"
    "  pear: 3 at 0.60\n"
    "  plum: 25 at 0.30\n"
    "  total value 14.25\n";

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

class SystemCallScript : public BoardScriptFixture {
 protected:
  bool Little() const { return GetParam(); }
  std::string Demo() const { return Little() ? MELOTAX_DEMO_EL : MELOTAX_DEMO_EB; }

  // The command pane's text (UTF-8) after the keys, with the debugger started
  // in the test's directory.
  std::string Run(const std::string& keys) {
    std::ofstream(directory_ / "keys.txt", std::ios::binary) << keys;
    const std::string command = "cd '" + directory_.string() +
                                "' && VOZUZO_COM1=tcp:127.0.0.1:" + std::to_string(board_->port()) + " '" +
                                MELOTAX_SCRIPT_PROGRAM + "' --utf8 --rows 60 -COM1:3 < keys.txt";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
  }

  std::string FileText(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_P(SystemCallScript, GoPrintsTheDemosWholeOutputAndStopsAtItsEnd) {
  // G,/W: the script's time for a key does not end the run early.
  const std::string reply = Reply(Run("L " + Demo() + "\nG,/W\n"), "G,/W");
  EXPECT_EQ(reply.rfind(kDemoOutput, 0), 0u) << reply;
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

// The file program asks for a key, which is not waiting (0, at once), reads
// in.txt (5000 bytes into a 10000-byte buffer: two transfers), writes it
// upper-cased to out.txt, appends, and is refused an exclusive create of an
// existing file, a name outside its directory and a handle it never opened.
// Names are relative to the program's directory, where L leaves the debugger.
TEST_P(SystemCallScript, TheFileProgramReadsAndWritesHostFiles) {
  const std::filesystem::path work = directory_ / "work";
  std::filesystem::create_directory(work);
  std::filesystem::copy_file(Little() ? MELOTAX_FILES_EL : MELOTAX_FILES_EB, work / "files.elf");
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
  EXPECT_FALSE(std::filesystem::exists(directory_ / "escape.txt"));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SystemCallScript, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });

}  // namespace
}  // namespace melotax
