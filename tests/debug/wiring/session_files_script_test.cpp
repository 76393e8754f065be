// The files of a session: the settings file (history, function-key strings,
// #define texts) and the memo file stay in the folder the debugger started
// in, however the working directory moves with L, and a damaged settings
// file is dropped without a word, keeping the #define texts read before the
// damage. Each case starts melotax-script twice in the session's folder.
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

constexpr const char* kSettingsFile = "VKDVR4300X.DAT";

class SessionFilesScript : public BoardTest {
 protected:
  ScriptRun Run(const std::string& keys) {
    const ScriptRun run = board().RunScript(keys);
    EXPECT_EQ(run.status, 0) << run.output;
    return run;
  }
};

// L with a name in a subfolder makes that folder the working directory, but
// what is typed after the load is saved where the next start finds it.
TEST_F(SessionFilesScript, HistoryAndDefinesTypedAfterALoadInAnotherFolderOutliveTheSession) {
  const fs::path programs = board().directory() / "prog";
  fs::create_directory(programs);
  fs::copy_file(MipsProgram("demo"), programs / "demo.elf");
  Run("L prog/demo.elf\n#define SHOP 7\n? 1+1\n> copy.txt\n? 2+2\n>\n{END-TASK}");
  EXPECT_TRUE(fs::exists(board().directory() / kSettingsFile));
  // An output copy of a relative name goes where the program is.
  EXPECT_NE(FileText(programs / "copy.txt").find("(int ) 4 (0x4)"), std::string::npos);
  EXPECT_TRUE(fs::exists(board().directory() / "Memo.QV"));
  EXPECT_FALSE(fs::exists(programs / kSettingsFile));
  EXPECT_FALSE(fs::exists(programs / "Memo.QV"));

  const ScriptRun next = Run("#define\n{SHIFT-UP}{SHIFT-UP}{SHIFT-UP}{SHIFT-UP}{SHIFT-UP}\n");
  EXPECT_NE(next.output.find(">#define\n#define SHOP 7\n"), std::string::npos) << next.output;
  EXPECT_NE(next.output.find(">? 1+1\n(int ) 2 (0x2)\n"), std::string::npos) << "the history came back\n"
                                                                             << next.output;
}

// The file is cut inside the second #define text: no message, no history,
// the first #define kept.
TEST_F(SessionFilesScript, ADamagedSettingsFileIsDroppedSilentlyAndKeepsTheDefinesReadBeforeTheDamage) {
  Run("#define ONE 1\n#define TWO 2\n{END-TASK}");
  const fs::path settings = board().directory() / kSettingsFile;
  const std::string bytes = FileText(settings);
  const std::size_t second = bytes.rfind("TWO 2");  // the #define text, after the history's copy
  ASSERT_NE(second, std::string::npos);
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << bytes.substr(0, second + 2);

  const ScriptRun next = Run("#define\n{SHIFT-UP}{SHIFT-UP}\n");
  EXPECT_NE(next.output.find(">#define\n#define ONE 1\n>"), std::string::npos) << next.output;
  EXPECT_EQ(next.output.find(kSettingsFile), std::string::npos) << "a message about the file\n" << next.output;
  EXPECT_EQ(next.output.find("#define TWO"), std::string::npos) << "history recalled\n" << next.output;
}

}  // namespace
}  // namespace melotax::test
