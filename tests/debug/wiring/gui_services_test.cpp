// The core services the windows call, against the whole debugger in the
// test's own process with the demo program on the simulated board: core
// calls made between task steps (the GUI's side), the IDE's requests that
// the task serves at its next idle poll, and a key typed while a target's
// file transfer runs.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "access/register_image.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/install_debugger.h"
#include "debug/run/break_table.h"
#include "debug/run/run_hooks.h"
#include "kernel/codeview/code_view.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/error_report.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/code_window_symbols.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"
#include "tests/debug/wiring/debugger_in_process.h"

namespace melotax::test {
namespace {

// Each test leaves work where the GUI or the IDE would leave it, then reads the result from the
// debugger's global state. The GUI's side goes through RunCoreCall, with text as the argument,
// further values in GuiRequest.params and an answer of 0 for done or 1 for failed. The IDE's side
// goes through LeaveIdeRequest, and nothing happens to that request until Step lets the command
// task run. Breakpoints, code view and registers are shared by both sides and by the typed
// commands, so the tests mix all three freely.
class GuiServices : public DebuggerInProcess {};

TEST_F(GuiServices, BreakPointsFromTheDialogsAndTheProjectFile) {
  // The number behind the comma becomes the pass count, so "take_order,3" gives one entry with the
  // symbol's address and passCount 3.
  EXPECT_EQ(RunCoreCall("take_order,3", CoreCallKind::SetBreakPoint), 0);
  ASSERT_EQ(BreakPointTable.size(), 1u);
  EXPECT_EQ(BreakPointTable[0].address, SymbolAddress("take_order"));
  EXPECT_EQ(BreakPointTable[0].passCount, 3);
  EXPECT_EQ(RunCoreCall("nosuch", CoreCallKind::SetBreakPoint), 1);
  EXPECT_EQ(ErrorWord, 1) << "message 0, the address error, on the status bar";

  // A copy of the text, since the calls below build the list anew and this one is still needed to
  // restore from.
  const std::string list = ProjectBreakList();
  EXPECT_EQ(list, "E take_order,3\r\n");
  // The table has to be empty first, or the two entries counted after the restore would not show
  // that both came from the list.
  session->Type("BC *\n");
  ASSERT_TRUE(BreakPointTable.empty());
  EXPECT_EQ(ProjectBreakList(), "") << "an empty table keeps nothing";
  // Called with text, the function takes a list in. The table is filled from it by the
  // RestoreBreakPoints call that follows.
  ProjectBreakList((list + "D main,1\r\n").c_str());
  EXPECT_EQ(RunCoreCall("", CoreCallKind::RestoreBreakPoints), 0);
  ASSERT_EQ(BreakPointTable.size(), 2u);
  // The leading letter carries the state: E is an enabled entry, and D comes back as
  // BreakDisabled.
  EXPECT_EQ(BreakPointTable[1].flags, BreakDisabled);
  EXPECT_EQ(RunCoreCall("", CoreCallKind::SaveBreakPoints), 0);
  EXPECT_EQ(SavedBreakList, "E take_order,3\r\nD main,1\r\n");
}

TEST_F(GuiServices, MemoryWindowEditWritesInItsUnitAndRadix) {
  const std::uint32_t address = SymbolAddress("orders_filled");
  // The call takes its address from w[0], the radix from w[1] and the unit from w[2], and leaves
  // the number of bytes written in w[3]. Two values in four-byte units make 8.
  GuiRequest.params.w[0] = address;
  GuiRequest.params.w[1] = 16;
  GuiRequest.params.w[2] = 2;  // "D": words
  EXPECT_EQ(RunCoreCall("12345678,9abcdef0", CoreCallKind::EditMemoryWindow), 0);
  EXPECT_EQ(GuiRequest.params.w[3], 8u);
  EXPECT_EQ(ReadTarget32(address), 0x12345678u);
  EXPECT_EQ(ReadTarget32(address + 4), 0x9ABCDEF0u);
  GuiRequest.params.w[1] = 10;
  GuiRequest.params.w[2] = 0;  // "B": bytes
  EXPECT_EQ(RunCoreCall("255,1", CoreCallKind::EditMemoryWindow), 0);
  EXPECT_EQ(GuiRequest.params.w[3], 2u);
  // Decimal 255 and 1 become the bytes FF and 01 at the two lowest addresses. The target is
  // big-endian, so they replace the top half of 12345678 and leave 5678.
  EXPECT_EQ(ReadTarget32(address), 0xFF015678u);
  EXPECT_EQ(RunCoreCall("1,", CoreCallKind::EditMemoryWindow), 1) << "a bad list writes nothing";
}

TEST_F(GuiServices, PcPositionAndTheCodeRangesAroundIt) {
  session->Type("BP take_order\nG,/W\n");
  ASSERT_EQ(RegisterImage.pc(), SymbolAddress("take_order"));
  // Mode and address are moved away from the PC on purpose, so that ShowPc has to bring both the
  // source view and the file back.
  CodeViewMode = ViewDisassembly;
  CodeViewAddress = 0x80010000;
  EXPECT_EQ(RunCoreCall("", CoreCallKind::ShowPc), 0);
  EXPECT_EQ(CodeViewMode, ViewSource) << "the demo steps by source lines";
  EXPECT_EQ(CodeFileName, "ORDERS.C");
  EXPECT_NE(RowWithAttribute(AttrPcBar), 0);

  CodeRange range;
  ASSERT_EQ(GetCodeRangeAtPc(FunctionAtPc, range), 1);
  EXPECT_EQ(range.name, "take_order");
  EXPECT_STREQ(MessageText, "take_order");
  EXPECT_EQ(range.start, SymbolAddress("take_order"));
  EXPECT_GT(range.length, 0u);
  ASSERT_EQ(GetCodeRangeAtPc(SourceFileAtPc, range), 1);
  EXPECT_EQ(range.name, "ORDERS.C");
  // The file's range begins at or before the PC, as it covers the function that the PC is in.
  EXPECT_LE(range.start, RegisterImage.pc());
}

TEST_F(GuiServices, IdeShowsASourceLineAndAnAddressMarked) {
  // For a source line the parameter is the line number and the text names the file; for a code
  // address the parameter is the address itself.
  LeaveIdeRequest(IdeShowSourceLine, 30, "MAIN.C");
  Step();
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
  EXPECT_TRUE(Served(GuiRequestCode::ActivateWindowKind));
  EXPECT_EQ(CodeFileName, "MAIN.C");
  const int marked = RowWithAttribute(AttrMarkerBar);
  // RowWithAttribute answers 0 when no row has the attribute, so this is checked before the result
  // is used as an index.
  ASSERT_NE(marked, 0);
  // A row's entry is a line number in the source view and an address in the disassembly, as the
  // second half of this test shows.
  EXPECT_EQ(CodeRowTable.entry[static_cast<std::size_t>(marked)], 30u);

  const std::uint32_t main = SymbolAddress("main");
  LeaveIdeRequest(IdeShowCodeAddress, main);
  Step();
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  const int row = RowWithAttribute(AttrMarkerBar);
  ASSERT_NE(row, 0);
  EXPECT_EQ(CodeRowTable.entry[static_cast<std::size_t>(row)], main);
  EXPECT_EQ(CodeRowTable.kind[static_cast<std::size_t>(row)], RowInstruction);
}

TEST_F(GuiServices, IdeSetsAndClearsBreakPointsAndShowsMemory) {
  const std::uint32_t address = SymbolAddress("inventory_find");
  LeaveIdeRequest(IdeSetBreak, address);
  Step();
  ASSERT_EQ(BreakPointTable.size(), 1u);
  EXPECT_EQ(BreakPointTable[0].address, address);
  EXPECT_TRUE(Served(GuiRequestCode::RefreshBreakWindow));
  LeaveIdeRequest(IdeClearBreak, address);
  Step();
  EXPECT_TRUE(BreakPointTable.empty());

  std::uint32_t memoryAddress = 0;
  session->frontEnd().ScriptAnswer(GuiRequestCode::ActivateWindowKind, [&memoryAddress](GuiRequestRecord& request) {
    // In this request w[0] is the kind of window and w[1] the address to show; only kind 1 is of
    // interest here.
    if (request.params.w[0] == 1) memoryAddress = request.params.w[1];
  });
  LeaveIdeRequest(IdeShowMemoryAddress, 0x80011000);
  Step();
  EXPECT_EQ(memoryAddress, 0x80011000u);
}

TEST_F(GuiServices, IdeRunsToABreakPoint) {
  session->Type("BP inventory_find\n");
  LeaveIdeRequest(IdeRunGo, 0);
  Step();
  // One step only starts the run, so the task is stepped on until the PC arrives. The limit of
  // 2000 turns a run that never arrives into a failed check instead of a hang.
  for (int tick = 0; tick < 2000 && RegisterImage.pc() != SymbolAddress("inventory_find"); ++tick) {
    session->frontEnd().Advance(55);
    StepCmdTask(session->frontEnd(), false);
  }
  EXPECT_EQ(RegisterImage.pc(), SymbolAddress("inventory_find"));
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
}

// Esc typed while a target's write of four megabytes runs ends the transfer
// there and stops the run; the link stays sound.
TEST_F(GuiServices, EscEndsALongTargetWriteWhileItRuns) {
  // Its files go to the folder of the program.
  const std::filesystem::path folder = board().directory();
  std::filesystem::copy_file(MipsProgram("long_write"), folder / "long_write.elf");
  session->Type("L " + (folder / "long_write.elf").string() + "\n");
  ASSERT_NE(session->CommandPane().find("Complete"), std::string::npos) << session->CommandPane();
  const std::filesystem::path written = folder / "long.bin";
  constexpr std::uintmax_t kFull = 0x400000;
  // The keys go in singly because Type with G,/W comes back only after the run has stopped, and
  // this test has to act while it is still going.
  for (const char ch : std::string("G,/W")) session->Key(static_cast<std::uint8_t>(ch), 0);
  session->Key(13, 0, 0);
  // Stepped until the first bytes are in the file, the transfer still running.
  const auto writing = [&written] {
    std::error_code error;
    // For a missing file file_size returns the largest value of its type, which is also greater
    // than 0. Only the error code tells that case from real bytes.
    return std::filesystem::file_size(written, error) > 0 && !error;
  };
  for (int tick = 0; tick < 20000 && CoreState == CoreBusy && !writing(); ++tick) {
    session->frontEnd().Advance(55);
    StepCmdTask(session->frontEnd(), false);
  }
  // The loop also ends when the run finishes or the ticks run out; here the transfer must still be
  // going, or Esc would have nothing to interrupt.
  ASSERT_EQ(CoreState, CoreBusy) << session->CommandPane();
  // The stop waits for the board in real time: stepped until the prompt.
  session->Key(27, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (CoreState == CoreBusy && std::chrono::steady_clock::now() < deadline) {
    session->frontEnd().Advance(55);
    StepCmdTask(session->frontEnd(), false);
  }
  ASSERT_EQ(CoreState, CoreWaitingForKey) << session->CommandPane();
  const std::uintmax_t size = std::filesystem::file_size(written);
  EXPECT_GT(size, 0u);
  // Some bytes but fewer than 0x400000 prove that the transfer was cut short, neither prevented
  // nor completed.
  EXPECT_LT(size, kFull);
  EXPECT_EQ(session->CommandPane().find("long write 4194304"), std::string::npos) << session->CommandPane();
  EXPECT_EQ(DeadLinkFlag, 0);
  // A dump that shows its row needs a working exchange with the board, so it checks the link
  // beyond the flag.
  session->Type("D 80010000\n");
  EXPECT_NE(session->CommandPane().find("\n80010000  "), std::string::npos) << session->CommandPane();
}

}  // namespace
}  // namespace melotax::test
