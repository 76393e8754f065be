// L and LP through the command kernel's handler table.
#include "symbols/bindings/load_binding.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"
#include "tests/support/program_paths.h"

namespace melotax {
namespace {

// Runs the kernel's load handler with the target replaced by a byte map and a PC variable, so a
// test can see what a load wrote. The settings hooks become counters, which tell a full load from
// a code-only one.
class LoadBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Hooks;
    savedTarget_ = EvalTargetHooks;
    // The tests here load the little-endian build of the demo, so the byte order is set to match
    // before the database is initialised.
    TargetLittleEndian = 1;
    InstallSymbolHooks();
    Hooks.InitSymbolDb();
    InstallLoadCommand();
    EvalTargetHooks.writeProgram = [this](uint32_t address, const uint8_t* data, uint32_t count) {
      for (uint32_t i = 0; i < count; ++i) memory[address + i] = data[i];
      return true;
    };
    // Only register 32, the PC, is kept; writes to other registers are dropped.
    EvalTargetHooks.writeRegister = [this](unsigned n, uint32_t value) {
      if (n == 32) pc = value;
    };
    EvalTargetHooks.readRegister = [this](unsigned n) { return n == 32 ? pc : 0u; };
    // These replace the hooks after the Install calls, so that nothing installed there overwrites
    // the counters.
    Hooks.SaveDatFile = [this] { ++settingsSaved; };
    Hooks.LoadDatFile = [this] { ++settingsLoaded; };
    ErrorFlag = 0;
    // With no program remembered and no start-up load pending, a test cannot pick up a name left
    // by an earlier one.
    ProgramFile.clear();
    LoadAtStart = 0;
  }
  void TearDown() override {
    Hooks = saved_;
    EvalTargetHooks = savedTarget_;
    SetNumberEvaluator(nullptr);
    ErrorFlag = 0;
  }
  // Takes the text that follows the letter L: " name" is a plain load and "P name" is LP. The
  // member string keeps the text alive while the handler moves ParseCursor through it.
  void Command(const std::string& arguments) {
    line = arguments;
    ParseCursor = line.data();
    CommandHandlerFor(CommandCode::Load)();
  }

  SubsystemHooks saved_;
  EvaluatorTargetHooks savedTarget_;
  std::map<uint32_t, uint8_t> memory;
  uint32_t pc = 0;
  int settingsSaved = 0, settingsLoaded = 0;
  std::string line;
};

TEST_F(LoadBinding, LoadsTheDemoIntoTargetMemoryAndTheDatabase) {
  const std::filesystem::path before = std::filesystem::current_path();
  Command(" " + test::MipsProgram("demo", true));
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_EQ(ProgramFile, test::MipsProgram("demo", true));
  EXPECT_GT(memory.size(), 4000u);
  uint32_t start = 0;
  ASSERT_TRUE(Symbols().globals.LookupAddress("_start", start));
  EXPECT_EQ(pc, start);
  EXPECT_EQ(settingsSaved, 1);
  EXPECT_EQ(settingsLoaded, 1);
  // The program's directory becomes the working directory; the process stays where it was.
  const std::string demo = test::MipsProgram("demo", true);
  char work[WorkDirectorySize];
  GetWorkDirectory(work);
  // The kernel's work directory is compared with the canonical path, so links or relative parts in
  // the demo's path do not matter.
  EXPECT_EQ(std::filesystem::path(work), std::filesystem::canonical(demo.substr(0, demo.rfind('/'))));
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(LastLoad().stepMode, 2);
  EXPECT_TRUE(LastLoad().mainAddress.has_value());
  const char* end = nullptr;
  EXPECT_EQ(EvaluateNumber("_start", &end), start);  // the evaluator sees the new symbols
}

TEST_F(LoadBinding, LpLoadsTheCodeAndKeepsTheSymbols) {
  Command(" " + test::MipsProgram("demo", true));
  uint32_t globals = Symbols().globals.Count();
  // Memory and PC are emptied so that what is found afterwards can only come from the second load.
  memory.clear();
  pc = 0;
  Command("P " + test::MipsProgram("demo", true));
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_GT(memory.size(), 4000u);
  EXPECT_NE(pc, 0u);
  EXPECT_EQ(Symbols().globals.Count(), globals);
  EXPECT_EQ(settingsSaved, 1);  // no reset for the code-only form
}

}  // namespace
}  // namespace melotax
