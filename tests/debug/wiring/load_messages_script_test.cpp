// A load that fails says so in the user's language: the load message, the
// detail of what was wrong on a line of its own, and the word the progress
// ends with on the next; nothing overwrites any of them.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

namespace fs = std::filesystem;

struct FailedLoad {
  const char* name;
  const char* file;     // loaded from the session folder
  const char* message;  // the load message, as shown (UTF-8)
  const char* detail;
};

const FailedLoad kFailedLoads[] = {
    // Not ELF, so read as COFF: "A " and "no" are a magic number and a section count.
    {"NotAProgram", "notes.txt", "デバッグ情報のフォーマットが不正です",
     "COFF ファイルヘッダのセクション数が 28271 です（255 まで）"},
    {"CutShort", "cut.elf", "デバッグ情報のフォーマットが不正です", "ファイルが短く ELF ヘッダがありません"},
    {"OtherByteOrder", "demo-el.elf", "デバッグ情報のフォーマットが不正です",
     "ファイルはリトルエンディアン、ターゲットはビッグエンディアンです"},
    {"Missing", "none.elf", "指定ファイルがありません", "none.elf を開けません"},
};

class LoadMessagesScript : public BoardTest, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(LoadMessagesScript, MessageDetailAndEndWordStandOnLinesOfTheirOwn) {
  const fs::path folder = board().directory();
  std::ofstream(folder / "notes.txt") << "A note, not a program.\n";
  std::ofstream(folder / "cut.elf", std::ios::binary) << FileText(MipsProgram("demo")).substr(0, 40);
  fs::copy_file(MipsProgram("demo", true), folder / "demo-el.elf");

  const FailedLoad& load = GetParam();
  const ScriptRun run = board().RunScript(std::string("L ") + load.file + "\n");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string expected = std::string(">L ") + load.file + "\nLoad " + load.file + "\n\n " + load.message + "\n " +
                               load.detail + "\nError\n>";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadMessagesScript, ::testing::ValuesIn(kFailedLoads),
                         [](const auto& info) { return std::string(info.param.name); });

// A load empties the database of the load before it: whatever the code view
// and run control took from that load must not be read from the emptied one.
// Under the sanitizer build a read of a freed record stops the program.
struct Reload {
  const char* name;
  const char* keys;  // after L of the demo; {DEMO} stands for its file
};

const Reload kReloads[] = {
    {"FailedLoad", "L nosuchfile\n"},
    {"SecondLoad", "L {DEMO}\n"},
    {"FailedLoadThenLoad", "L nosuchfile\nL {DEMO}\n"},
};

void PrintTo(const Reload& reload, std::ostream* os) { *os << reload.name; }

class ReloadScript : public BoardTest, public ::testing::WithParamInterface<Reload> {};

TEST_P(ReloadScript, TheSessionGoesOnAndRunsToMain) {
  const std::string demo = MipsProgram("demo");
  std::string keys = GetParam().keys;
  for (std::size_t at = keys.find("{DEMO}"); at != std::string::npos; at = keys.find("{DEMO}"))
    keys.replace(at, 6, demo);
  const ScriptRun run = board().RunScript("L " + demo + "\n" + keys + "L " + demo + "\nG main\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(From(run.output, ">G main").find("main:"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Loads, ReloadScript, ::testing::ValuesIn(kReloads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace melotax::test
