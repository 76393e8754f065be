// The IDE link's callback table against the whole debugger in the test's own
// process: what each slot answers, the target memory and registers it reads
// and writes as D and R see them, symbol and line look-ups in the demo, and
// the requests the command task serves when the callback wakes it.
#include "debug/ide/ide_callbacks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/register_image.h"
#include "access/run_access.h"
#include "access/target_memory.h"
#include "debug/run/break_table.h"
#include "kernel/codeview/code_view.h"
#include "kernel/services/error_report.h"
#include "tests/debug/wiring/debugger_in_process.h"

namespace melotax::test {
namespace {

// Calls the slots of the callback table directly, as the IDE would, and compares the answers with
// what typed commands show and what the shared state holds. A slot that needs the command task
// leaves a request in IdeRequest and calls IdeHooks.wakeTask, which is set here to step the task
// once, so such a request is normally served before the slot returns. A run started by go takes
// longer and is followed with AwaitStop. Mark and ServedSince tell which GUI requests a call
// caused. The hooks, the request and NotifyIdeStatus are global, so they are put back after use.
class IdeCallbacks : public DebuggerInProcess {
 protected:
  void SetUp() override {
    DebuggerInProcess::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Without this check the
    // hook would be installed for a session that may not have been set up.
    if (HasFatalFailure()) return;
    // The window side wakes the task through the first code window's
    // heartbeat: one step of the task.
    IdeHooks.wakeTask = [this] {
      session->frontEnd().Advance(55);
      StepCmdTask(session->frontEnd(), false);
    };
  }
  void TearDown() override {
    // The hook holds this fixture's pointer and uses its session, so it is removed before the base
    // class takes the session down.
    IdeHooks = IdeHostHooks{};
    IdeRequest = {};
    DebuggerInProcess::TearDown();
  }

  const IdeCallbackTableRecord& table = IdeCallbackTable;

  // Heartbeats until the run has stopped and its request is served.
  void AwaitStop() {
    // A stop passes through several states: the target may be halted while its request or the
    // task's own work is still open, so all three must be clear. The limit on ticks keeps a run
    // that never stops from hanging the test.
    for (int tick = 0; tick < 2000 && (TargetBusy || IdeRequest.code != IdeRequestNone || CoreState == CoreBusy);
         ++tick) {
      session->frontEnd().Advance(55);
      StepCmdTask(session->frontEnd(), false);
    }
  }
  // The requests the GUI served from here on.
  std::size_t Mark() const { return session->frontEnd().served().size(); }
  // Only entries from the mark on are searched, so a refresh caused by an earlier command cannot
  // satisfy the check. The mark must be taken before the call under test.
  bool ServedSince(std::size_t mark, GuiRequestCode code) const {
    const auto& served = session->frontEnd().served();
    return std::find(served.begin() + static_cast<std::ptrdiff_t>(mark), served.end(), code) != served.end();
  }
  std::string Hex(const std::uint8_t* bytes, std::size_t n) {
    std::string text;
    // Room for two digits, a blank and the closing null. Each byte thus takes three characters,
    // the same spacing as in a row of D.
    char digits[4];
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
      text += digits;
    }
    return text;
  }
  // What D shows of the bytes at the address.
  std::string DumpRow(std::uint32_t address) {
    char command[32];
    std::snprintf(command, sizeof command, "D %08X\n", address);
    session->Type(command);
    const std::string pane = session->CommandPane();
    char head[16];
    std::snprintf(head, sizeof head, "\n%08X  ", address);
    // The search runs from the end because the same address may have been dumped earlier, and the
    // pane still holds that older row.
    const std::size_t at = pane.rfind(head);
    // The head is a line break, eight digits and two blanks, 11 characters in all; the 24 behind
    // it are 8 bytes of three characters each. A missing row gives an empty string.
    return at == std::string::npos ? "" : pane.substr(at + 11, 24);
  }
};

TEST_F(IdeCallbacks, TheTableHasEverySlotAndTheFixedAnswers) {
  // The table is walked as a plain array of pointers, which holds only while each slot is one
  // pointer wide and nothing else lies between them.
  const auto* slots = reinterpret_cast<void* const*>(&table);
  for (int slot = 0; slot < kIdeCallbackSlots; ++slot) EXPECT_NE(slots[slot], nullptr) << "slot " << slot;
  EXPECT_EQ(table.callback0(), IdeDone);
  EXPECT_EQ(table.callback1(), IdeDone);
  EXPECT_EQ(table.callback21(), IdeDone);
  EXPECT_EQ(table.callback17(), IdeNotSupported);
  for (auto* unsupported : table.unsupported) EXPECT_EQ(unsupported(), IdeNotSupported);
  std::uint32_t level = 0;
  EXPECT_EQ(table.getInterfaceLevel(7, 8, &level), IdeDone);
  EXPECT_EQ(level, 1u);
  // Starts at a value other than 0, so that the 0 read afterwards shows the slot wrote it.
  std::uint16_t out = 5;
  EXPECT_EQ(table.callback18(&out), IdeDone);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(table.isBusy(&out), IdeDone);
  EXPECT_EQ(out, 0);
}

TEST_F(IdeCallbacks, MemoryIsReadAndWrittenAsDShowsIt) {
  // Rounded down to a multiple of 16, the start of a dump row; an address ending in 8 would become
  // one ending in 0.
  const std::uint32_t address = SymbolAddress("orders_filled") & ~15u;
  std::array<std::uint8_t, 8> bytes{};
  std::uint16_t count = 99;
  ASSERT_EQ(table.readMemory(address, 8, &count, bytes.data()), IdeDone);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(Hex(bytes.data(), 8), DumpRow(address));

  const std::array<std::uint8_t, 4> written{0xCA, 0xFE, 0x12, 0x34};
  const std::size_t mark = Mark();
  ASSERT_EQ(table.writeMemory(address + 2, 4, written.data(), &count), IdeDone);
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(ServedSince(mark, GuiRequestCode::RefreshDataWindows)) << "the data windows show the write";
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
  // The write began at byte 2 of the row, so its text starts at character 2 * 3 = 6 and takes 4 *
  // 3 = 12 characters.
  EXPECT_EQ(DumpRow(address).substr(6, 12), "CA FE 12 34 ");
}

// Nothing outside the memory map is read or written, not even the part of a
// block that lies inside it.
TEST_F(IdeCallbacks, MemoryOutsideTheMapIsRefusedAndLeftAlone) {
  // The last word inside the map. Eight bytes from here run to 0x80800003, so half of that block
  // lies inside and half outside.
  const std::uint32_t last = 0x807FFFFC;
  WriteTarget32(last, 0x11223344);
  const std::array<std::uint8_t, 8> ones{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::array<std::uint8_t, 8> bytes{};
  struct Case {
    std::uint32_t address;
    std::uint16_t length;
  };
  // The three cases lie wholly outside, cross the end of the map, and wrap round the address
  // space: 0xFFFFFFFC plus 8 is 4 in 32 bits, which would pass a check made on the end address
  // alone.
  for (const Case c : {Case{0x00001000, 4}, Case{last, 8}, Case{0xFFFFFFFC, 8}}) {
    // Preset so that a refusal is seen to set the count to 0. An answer of busy, by contrast,
    // leaves the count untouched.
    std::uint16_t count = 99;
    EXPECT_EQ(table.readMemory(c.address, c.length, &count, bytes.data()), IdeReadFailed) << std::hex << c.address;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(table.writeMemory(c.address, c.length, ones.data(), &count), IdeWriteFailed) << std::hex << c.address;
    EXPECT_EQ(count, 0);
  }
  // The word inside the map keeps its value, so the crossing write was refused as a whole and not
  // cut to the part that fits.
  EXPECT_EQ(ReadTarget32(last), 0x11223344u);
  EXPECT_EQ(IdeRequest.code, IdeRequestNone) << "no refresh after a refused write";
}

TEST_F(IdeCallbacks, BadPointersAndRegisterNumbersAreRefused) {
  std::uint8_t byte = 0;
  std::uint16_t count = 0;
  std::uint32_t word = 0;
  char text[kIdeFileNameBytes] = {};
  const std::uint32_t main = SymbolAddress("main");
  EXPECT_EQ(table.readMemory(0x80001000, 1, nullptr, &byte), IdeReadFailed);
  EXPECT_EQ(table.readMemory(0x80001000, 1, &count, nullptr), IdeReadFailed);
  // With a length of 0 the data pointer is not needed, so null is accepted; the same holds for
  // writing below.
  EXPECT_EQ(table.readMemory(0x80001000, 0, &count, nullptr), IdeDone) << "nothing to read";
  EXPECT_EQ(table.writeMemory(0x80001000, 1, nullptr, &count), IdeWriteFailed);
  EXPECT_EQ(table.writeMemory(0x80001000, 0, nullptr, &count), IdeDone) << "nothing to write";
  EXPECT_EQ(table.writeMemory(0x80001000, 1, &byte, nullptr), IdeWriteFailed);
  EXPECT_EQ(table.readRegister(4, nullptr), IdeRegisterReadFailed);
  // Numbers that belong to no register, the last being the largest a 16-bit number can hold.
  // Reading and writing must refuse the same set.
  for (std::uint16_t number : {35, 63, 96, 0xFFFF}) {
    EXPECT_EQ(table.readRegister(number, &word), IdeNoSuchRegister) << number;
    EXPECT_EQ(table.writeRegister(number, 1), IdeNoSuchRegister) << number;
  }
  EXPECT_EQ(table.symbolAddress(nullptr, &word), IdeNoSymbol);
  EXPECT_EQ(table.symbolAddress("main", nullptr), IdeNoSymbol);
  EXPECT_EQ(table.addressSymbol(main, nullptr, &word), IdeNoSymbol);
  EXPECT_EQ(table.addressSymbol(main, text, nullptr), IdeNoSymbol);
  EXPECT_EQ(table.sourceOfAddress(main, nullptr, text, &count), IdeNoSymbol);
  EXPECT_EQ(table.sourceOfAddress(main, text, nullptr, &count), IdeNoSymbol);
  EXPECT_EQ(table.sourceOfAddress(main, text, text, nullptr), IdeNoSymbol);
  EXPECT_EQ(table.getInterfaceLevel(0, 0, nullptr), IdeNotSupported);
  EXPECT_EQ(table.isBusy(nullptr), IdeNotSupported);
  EXPECT_EQ(table.callback18(nullptr), IdeNotSupported);
  // A name without its end is read no further than a name can be long.
  std::vector<char> unended(4 * kIdeNameBytes, 'x');
  EXPECT_EQ(table.symbolAddress(unended.data(), &word), IdeNoSymbol);
}

TEST_F(IdeCallbacks, RegistersComeFromTheImageWithLoAndHiInTheirPlaces) {
  session->Type("_R4=1234ABCD\n");
  // Two different values are put straight into the image, so that exchanging the two slots would
  // show up in the reads below.
  RegisterImage.low[kSlotHi] = 0x48490000;
  RegisterImage.low[kSlotLo] = 0x4C4F0000;
  std::uint32_t value = 0;
  ASSERT_EQ(table.readRegister(4, &value), IdeDone);
  EXPECT_EQ(value, 0x1234ABCDu);
  session->Type("R\n");
  EXPECT_NE(session->CommandPane().find("\nR 0- 7:00000000 00000000 00000000 00000000 1234ABCD "), std::string::npos)
      << session->CommandPane();
  EXPECT_EQ(table.readRegister(IdeRegisterLo, &value), IdeDone);
  EXPECT_EQ(value, 0x4C4F0000u);
  EXPECT_EQ(table.readRegister(IdeRegisterHi, &value), IdeDone);
  EXPECT_EQ(value, 0x48490000u);
  EXPECT_EQ(table.readRegister(IdeRegisterPc, &value), IdeDone);
  EXPECT_EQ(value, RegisterImage.pc());
  // The CP0 registers are numbered in a row from IdeRegisterCp0First, so adding 12 reaches
  // cp0Low[12].
  EXPECT_EQ(table.readRegister(IdeRegisterCp0First + 12, &value), IdeDone);
  EXPECT_EQ(value, RegisterImage.cp0Low[12]) << "CP0 12, STATUS";

  std::size_t mark = Mark();
  ASSERT_EQ(table.writeRegister(IdeRegisterLo, 0x600D), IdeDone);
  EXPECT_EQ(RegisterImage.low[kSlotLo], 0x600Du);
  EXPECT_TRUE(ServedSince(mark, GuiRequestCode::RefreshDataWindows));
  ASSERT_EQ(table.writeRegister(IdeRegisterCp0First + 11, 0x77), IdeDone);
  EXPECT_EQ(RegisterImage.cp0Low[11], 0x77u);

  // A new PC: the code window follows it at its next refresh; the value
  // reaches the board with the next run.
  const std::uint32_t takeOrder = SymbolAddress("take_order");
  mark = Mark();
  ASSERT_EQ(table.writeRegister(IdeRegisterPc, takeOrder), IdeDone);
  EXPECT_EQ(RegisterImage.pc(), takeOrder);
  EXPECT_TRUE(ServedSince(mark, GuiRequestCode::RefreshDataWindows));
  session->Type("T\n");
  EXPECT_NE(RegisterImage.pc(), takeOrder);
  // The step ends a little beyond take_order, which shows that it began at the new PC and not
  // where the target stood before. A range is checked because the step may cover more than one
  // instruction.
  EXPECT_GT(RegisterImage.pc(), takeOrder);
  EXPECT_LT(RegisterImage.pc(), takeOrder + 0x40);
}

TEST_F(IdeCallbacks, SymbolsAndSourceLinesOfTheDemo) {
  const std::uint32_t main = SymbolAddress("main");
  std::uint32_t address = 0;
  ASSERT_EQ(table.symbolAddress("main", &address), IdeDone);
  EXPECT_EQ(address, main);
  EXPECT_EQ(table.symbolAddress("no_such_symbol", &address), IdeNoSymbol);

  char name[kIdeNameBytes] = {};
  std::uint32_t offset = 0;
  // An address inside a function gives the function's name and the distance from its start, here
  // main and 8.
  ASSERT_EQ(table.addressSymbol(main + 8, name, &offset), IdeDone);
  EXPECT_STREQ(name, "main");
  EXPECT_EQ(offset, 8u);
  EXPECT_EQ(table.addressSymbol(Symbols().globals.LowAddress() - 4, name, &offset), IdeNoSymbol)
      << "before the first symbol";

  char file[kIdeFileNameBytes] = {};
  char function[kIdeNameBytes] = {};
  std::uint16_t line = 0;
  const std::optional<AddressLine> first = Symbols().modules.AddressToLine(main);
  ASSERT_TRUE(first);
  ASSERT_EQ(table.sourceOfAddress(main, file, function, &line), IdeDone);
  EXPECT_STREQ(file, "MAIN.C");
  EXPECT_EQ(line, first->line);
  EXPECT_STREQ(function, "main");
  // A condition for the next check: the look-up finds a line only at the address where that line
  // begins, and sourceOfAddress follows the same rule.
  ASSERT_FALSE(Symbols().modules.AddressToLine(main + 4)) << "main + 4 lies inside main's first line";
  EXPECT_EQ(table.sourceOfAddress(main + 4, file, function, &line), IdeNoSymbol);
  EXPECT_EQ(table.showSourceLine(0x80700000), IdeNoSourceLine) << "no code there";
}

TEST_F(IdeCallbacks, TheCodeWindowShowsASourceLineAndAnAddress) {
  const std::uint32_t takeOrder = SymbolAddress("take_order");
  const std::optional<AddressLine> line = Symbols().modules.AddressToLine(takeOrder);
  ASSERT_TRUE(line);
  // Four bytes into the function is still its first line. Unlike sourceOfAddress, this slot
  // accepts an address in the middle of a line and marks the line around it.
  ASSERT_EQ(table.showSourceLine(takeOrder + 4), IdeDone);
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(CodeFileName, "ORDERS.C");
  int marked = RowWithAttribute(AttrMarkerBar);
  ASSERT_NE(marked, 0);
  EXPECT_EQ(CodeRowTable.entry[static_cast<std::size_t>(marked)], line->line);

  ASSERT_EQ(table.showCodeAddress(takeOrder + 8), IdeDone);
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  marked = RowWithAttribute(AttrMarkerBar);
  ASSERT_NE(marked, 0);
  EXPECT_EQ(CodeRowTable.entry[static_cast<std::size_t>(marked)], takeOrder + 8);

  std::uint32_t memoryWindowAt = 0;
  session->frontEnd().ScriptAnswer(GuiRequestCode::ActivateWindowKind, [&](GuiRequestRecord& request) {
    // Kind 1 is the window that shows memory, and w[1] carries the address it should go to.
    if (request.params.w[0] == 1) memoryWindowAt = request.params.w[1];
  });
  ASSERT_EQ(table.showMemoryAddress(0x80011000), IdeDone);
  EXPECT_EQ(memoryWindowAt, 0x80011000u);
}

TEST_F(IdeCallbacks, BreakpointsSetByTheIdeAreListedAndStopTheRun) {
  std::vector<int> told;
  NotifyIdeStatus = [&](int status) { told.push_back(status); };
  const std::uint32_t find = SymbolAddress("inventory_find");
  const std::size_t mark = Mark();
  ASSERT_EQ(table.setBreak(find), IdeDone);
  EXPECT_TRUE(ServedSince(mark, GuiRequestCode::RefreshBreakWindow));
  // BP without an argument lists the table, so the IDE's breakpoint is seen just as a typed one
  // would be.
  session->Type("BP\n");
  EXPECT_NE(session->CommandPane().find(" 1  E  "), std::string::npos) << session->CommandPane();
  ASSERT_EQ(BreakPointTable.size(), 1u);
  EXPECT_EQ(BreakPointTable[0].address, find);

  ASSERT_EQ(table.go(), IdeDone);
  AwaitStop();
  EXPECT_EQ(RegisterImage.pc(), find);
  // Exactly one notice of each kind, in this order; a repeated or missing notice would fail the
  // comparison.
  EXPECT_EQ(told, (std::vector<int>{kIdeStatusRunning, kIdeStatusStopped}));

  // Cleared while the target stands on it, so the step below starts from an address without a
  // breakpoint.
  ASSERT_EQ(table.clearBreak(find), IdeDone);
  EXPECT_TRUE(BreakPointTable.empty());
  // One instruction step from the breakpoint.
  ASSERT_EQ(table.trace(), IdeDone);
  // One instruction is four bytes. The step is complete when trace returns, so no AwaitStop is
  // needed.
  EXPECT_EQ(RegisterImage.pc(), find + 4);
  // The notice refers to the local vector, so it is replaced before that vector goes out of scope.
  NotifyIdeStatus = [](int) {};
}

// A callback that would leave a request while an earlier one still waits
// answers busy and leaves the earlier one as it was.
TEST_F(IdeCallbacks, AnEarlierRequestStillWaitingMakesTheIdeWait) {
  IdeHooks.wakeTask = [] {};  // the task is not stepped meanwhile
  const std::uint32_t main = SymbolAddress("main");
  // The slot answers done once its request has been left, even though the task has not served it.
  ASSERT_EQ(table.showCodeAddress(main), IdeDone) << "the request stays set after the wake-ups";
  ASSERT_EQ(IdeRequest.code, IdeShowCodeAddress);
  const std::uint8_t byte = 0x5A;
  std::uint16_t count = 0;
  EXPECT_EQ(table.setBreak(main), IdeBusy);
  EXPECT_EQ(table.go(), IdeBusy);
  EXPECT_EQ(table.writeMemory(0x80001000, 1, &byte, &count), IdeBusy);
  EXPECT_EQ(table.writeRegister(4, 1), IdeBusy);
  EXPECT_EQ(IdeRequest.code, IdeShowCodeAddress);
  EXPECT_EQ(IdeRequest.parameter, main);
  // One step by hand serves the request that was waiting. The table is still empty afterwards, so
  // the refused setBreak was dropped and not kept for later.
  Step();
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
  EXPECT_TRUE(BreakPointTable.empty());
}

// While the IDE hears of a stop it may read the registers the stop fetched;
// the target itself waits until the task has taken the stop.
TEST_F(IdeCallbacks, TheStopNoticeMayReadRegistersButNotTheTarget) {
  session->Type("BP inventory_find\n");
  std::uint32_t pcSeen = 0;
  std::vector<std::uint32_t> answers;
  std::uint16_t busy = 0;
  NotifyIdeStatus = [&](int status) {
    // The notice also comes when the run starts; only the one for the stop is examined.
    if (status != kIdeStatusStopped) return;
    // The slots are called from inside the notice, while the stop is still being handled. The
    // order of these calls must match the list of expected answers below: the register read and
    // isBusy are done, the five between them busy.
    answers.push_back(table.readRegister(IdeRegisterPc, &pcSeen));
    std::uint8_t byte = 0;
    std::uint16_t count = 0;
    answers.push_back(table.readMemory(pcSeen, 1, &count, &byte));
    answers.push_back(table.writeMemory(pcSeen, 1, &byte, &count));
    answers.push_back(table.writeRegister(4, 1));
    answers.push_back(table.go());
    answers.push_back(table.stop());
    answers.push_back(table.isBusy(&busy));
  };
  session->Type("G,/W\n");
  NotifyIdeStatus = [](int) {};
  const std::uint32_t find = SymbolAddress("inventory_find");
  // The PC was already in the register image when the notice came, so the IDE reads the place of
  // the stop and not an older value.
  EXPECT_EQ(pcSeen, find);
  EXPECT_EQ(answers, (std::vector<std::uint32_t>{IdeDone, IdeBusy, IdeBusy, IdeBusy, IdeBusy, IdeBusy, IdeDone}));
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
  EXPECT_NE(session->CommandPane().find("inventory_find: ADDIU"), std::string::npos)
      << "the stop report shows the stopped target\n"
      << session->CommandPane();
  EXPECT_EQ(RegisterImage.pc(), find) << "the target stays stopped";

  std::array<std::uint8_t, 4> code{};
  std::uint16_t count = 0;
  ASSERT_EQ(table.readMemory(find, 4, &count, code.data()), IdeDone);
  session->Type("\n");  // here a key takes the stop's status text off, as the heartbeat does
  const std::string row = DumpRow(find & ~15u);
  ASSERT_FALSE(row.empty()) << session->CommandPane();
  // The row starts at the address rounded down to 16, so the code begins three characters further
  // for each byte of the remainder: a remainder of 4 starts at character 12. Four bytes take 12
  // characters.
  EXPECT_EQ(Hex(code.data(), 4), row.substr((find & 15) * 3, 12));
}

// Runs the same fixture with a program that keeps running until it is stopped, which the checks on
// a busy target need.
class IdeCallbacksWhileRunning : public IdeCallbacks {
 protected:
  std::string ProgramName() const override { return "spin"; }
};

// While the target runs only the stop request and the look-ups answer; the
// rest is refused with busy and changes nothing.
TEST_F(IdeCallbacksWhileRunning, OnlyAStopIsTakenWhileTheTargetRuns) {
  // Without system calls the run goes on freely behind the prompt.
  session->Type("SYSC OFF\n");
  ASSERT_EQ(table.go(), IdeDone);
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
  std::uint16_t busy = 0;
  ASSERT_EQ(table.isBusy(&busy), IdeDone);
  ASSERT_EQ(busy, 1);

  const std::uint32_t main = SymbolAddress("main");
  std::uint8_t byte = 0;
  // A busy answer must leave the caller's count alone, so it starts at a value that the slot would
  // not give for one byte.
  std::uint16_t count = 7;
  std::uint32_t value = 0;
  EXPECT_EQ(table.readMemory(main, 1, &count, &byte), IdeBusy);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(table.writeMemory(main, 1, &byte, &count), IdeBusy);
  EXPECT_EQ(table.readRegister(4, &value), IdeBusy);
  EXPECT_EQ(table.writeRegister(4, 1), IdeBusy);
  EXPECT_EQ(table.showSourceLine(main), IdeBusy);
  EXPECT_EQ(table.showCodeAddress(main), IdeBusy);
  EXPECT_EQ(table.showMemoryAddress(main), IdeBusy);
  EXPECT_EQ(table.go(), IdeBusy);
  EXPECT_EQ(table.trace(), IdeBusy);
  EXPECT_EQ(table.setBreak(main), IdeBusy);
  EXPECT_EQ(table.clearBreak(main), IdeBusy);
  EXPECT_EQ(IdeRequest.code, IdeRequestNone);
  EXPECT_TRUE(BreakPointTable.empty());
  // A symbol look-up needs nothing from the target, so it is answered even during the run.
  EXPECT_EQ(table.symbolAddress("main", &value), IdeDone);

  // The slot only asks for the stop. The target halts and the task takes the stop in later steps,
  // so the checks have to wait for AwaitStop.
  ASSERT_EQ(table.stop(), IdeDone);
  AwaitStop();
  EXPECT_EQ(TargetBusy, 0);
  ASSERT_EQ(table.isBusy(&busy), IdeDone);
  EXPECT_EQ(busy, 0);
  // The same read was refused during the run; the stop has made the registers available again.
  EXPECT_EQ(table.readRegister(4, &value), IdeDone);
}

}  // namespace
}  // namespace melotax::test
