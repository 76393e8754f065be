// L and LP in the command task with the link open on the simulated board:
// the program reaches the board's memory, the PC its entry, and the
// evaluator its symbols.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/install_link_access.h"
#include "access/register_image.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/install_memory_commands.h"
#include "kernel/macro/statement.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"
#include "tests/kernel/kernel_session.h"
#include "tests/support/board_fixture.h"
#include "tests/support/board_link.h"
#include "tests/support/file_text.h"
#include "tests/support/program_paths.h"

namespace melotax {
namespace {

class LinkedLoad : public test::BoardTest {
 protected:
  void SetUp() override {
    test::BoardTest::SetUp();
    if (HasFatalFailure()) return;
    link = std::make_unique<test::BoardLink>(board(), "-COM1:3");
    ASSERT_TRUE(link->opened());
    InstallLinkAccess();
    InstallSymbolHooks();
    InstallLoadCommand();
    InstallMemoryCommands();
    session = std::make_unique<KernelSession>();
    session->Start("-COM1:3");
  }
  void TearDown() override {
    session.reset();
    link.reset();
  }
  static std::vector<uint8_t> DemoBytes() {
    const std::string text = test::FileText(test::MipsProgram("demo"));
    return {text.begin(), text.end()};
  }

  std::unique_ptr<test::BoardLink> link;
  std::unique_ptr<KernelSession> session;
};

TEST_F(LinkedLoad, TheDemoReachesTheBoardAndThePcItsEntry) {
  ASSERT_EQ(TargetLittleEndian, 0);  // the board is big-endian
  session->Type("L " + test::MipsProgram("demo") + "\n");
  std::string pane = session->CommandPane();
  EXPECT_NE(pane.find("Complete"), std::string::npos) << pane;
  EXPECT_EQ(LastErrorCode, 0) << pane;

  uint32_t start = 0;
  ASSERT_TRUE(Symbols().globals.LookupAddress("_start", start));
  EXPECT_EQ(RegisterImage.pc(), start);

  // The code as the board holds it is the file's .text (at file offset 0x10000).
  std::vector<uint8_t> file = DemoBytes();
  std::vector<uint8_t> code(256);
  ReadTargetMemory(code.data(), 0x80010000, uint16_t(code.size()));
  ASSERT_GT(file.size(), 0x10000u + code.size());
  EXPECT_TRUE(std::equal(code.begin(), code.end(), file.begin() + 0x10000));

  // Commands reach the program's globals by name: a dump at a global starts at its address.
  uint32_t filled = 0;
  ASSERT_TRUE(Symbols().globals.LookupAddress("orders_filled", filled));
  session->Type("DW orders_filled\n");
  EXPECT_EQ(LastErrorCode, 0) << session->CommandPane();
  char address[16];
  std::snprintf(address, sizeof address, "%08X", unsigned(filled));
  EXPECT_NE(session->CommandPane().find(address), std::string::npos) << session->CommandPane();
}

TEST_F(LinkedLoad, CodeOnlyLoadWritesAgainAndKeepsTheSymbols) {
  session->Type("L " + test::MipsProgram("demo") + "\n");
  uint32_t globals = Symbols().globals.Count();
  uint8_t zero[16] = {};
  WriteTargetMemory(zero, 0x80010000, sizeof zero);
  session->Type("LP " + test::MipsProgram("demo") + "\n");
  EXPECT_EQ(LastErrorCode, 0) << session->CommandPane();
  EXPECT_EQ(Symbols().globals.Count(), globals);
  std::vector<uint8_t> file = DemoBytes();
  uint8_t code[16];
  ReadTargetMemory(code, 0x80010000, sizeof code);
  EXPECT_TRUE(std::equal(std::begin(code), std::end(code), file.begin() + 0x10000));
}

}  // namespace
}  // namespace melotax
