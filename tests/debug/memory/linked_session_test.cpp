// The command task with the link open on the simulated board, as the window
// program runs it: the memory layer against real target memory, a running
// target's reads and writes, the fills the link is asked for (seen in its byte
// log), and the board going away and coming back in the middle of a session.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/install_link_access.h"
#include "access/register_image.h"
#include "access/run_access.h"
#include "access/target_environment.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/install_memory_commands.h"
#include "debug/install_paged_listings.h"
#include "debug/install_run_control.h"
#include "debug/memory/memory_dump.h"
#include "debug/memory/port_commands.h"
#include "debug/run/run_control.h"
#include "kernel/codeview/code_view.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"
#include "tests/kernel/kernel_session.h"
#include "tests/support/board_fixture.h"
#include "tests/support/board_link.h"
#include "tests/support/file_text.h"

namespace melotax::test {
namespace {

class LinkedSession : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    if (HasFatalFailure()) return;
    link = std::make_unique<BoardLink>(board(), "-COM1:3 -LOG");
    ASSERT_TRUE(link->opened());
    InstallLinkAccess();
    InstallMemoryCommands();
    InstallPagedListings();
    session = std::make_unique<KernelSession>();
    session->Start("-COM1:3 -LOG");
  }
  void TearDown() override {
    session.reset();
    link.reset();
  }
  // Writes a marker into the byte log (an operation the link only logs, even
  // while the target runs).
  void Mark(const std::string& name) { Emulator()->LumUnsupported(name); }
  // The byte log after the link was closed, from one marker to the next.
  std::string LogBetween(const std::string& from, const std::string& to) {
    const std::string log = FileText(board().directory() / "VkdMon.log");
    const std::size_t start = log.find(from);
    const std::size_t end = to.empty() ? std::string::npos : log.find(to, start);
    return start == std::string::npos ? ""
                                      : log.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string Run(const std::string& line) {
    session->Type(line + "\n");
    return session->LastOutputLine();
  }

  std::unique_ptr<BoardLink> link;
  std::unique_ptr<KernelSession> session;
};

TEST_F(LinkedSession, StartUpReadsTheConfigurationFile) {
  EXPECT_EQ(TargetMemoryMap.count(), 2);
  EXPECT_EQ(TargetMemoryMap.range(1).start, 0xA0000000u);
  EXPECT_EQ(ConfigStart.initPc, 0x80010000u);
  EXPECT_EQ(ConfigStart.initSp, 0x8007FFF0u);
  EXPECT_STRNE(MonitorVersionText, "");
  EXPECT_EQ(RegisterImage.pc(), 0x80010000u);
  EXPECT_EQ(RegisterImage.sp(), 0x8007FFF0u);
  EXPECT_EQ(TargetLittleEndian, 0);  // the board's Config register says big-endian
}

TEST_F(LinkedSession, InitReadsTheConfigurationAgain) {
  ASSERT_EQ(Symbols().globals.Add("main", 0x80010000, 0), 0);
  ProgramFile = "demo.elf";
  RunKind = kRunKindSystemCall;
  int filesClosed = 0;
  CloseSysCallFiles = [&] { ++filesClosed; };
  std::ofstream("VKDVR4300X.CFG") << "; no MAP lines\r\n";
  InitTargetEnvironment(1);
  CloseSysCallFiles = [] {};
  EXPECT_EQ(filesClosed, 1) << "the program's host files are closed";
  EXPECT_EQ(RunKind, 0) << "the reconnection forgets the run";
  EXPECT_EQ(Symbols().globals.Count(), 0u) << "a new load starts from an empty database";
  EXPECT_EQ(ProgramFile, "");
  EXPECT_EQ(TargetMemoryMap.count(), 0);
  EXPECT_TRUE(TargetMemoryMap.Holds(0x12345678));
  EXPECT_EQ(RegisterImage.pc(), 0u);
  EXPECT_EQ(RegisterImage.sp(), 0x100u);

  // At INIT every malformed line is shown and the good ones are still read.
  const std::size_t boxesBefore = session->frontEnd().boxes().size();
  std::ofstream("VKDVR4300X.CFG") << "FLASH_MEM 0\nMAP 80000000,807FFFFF\nROM 1\nINIT_PC 80000400\n";
  InitTargetEnvironment(1);
  ASSERT_EQ(session->frontEnd().boxes().size(), boxesBefore + 2);
  EXPECT_NE(session->frontEnd().boxes().back().find("VKDVR4300X.CFG:ROM 1"), std::string::npos);
  EXPECT_EQ(TargetMemoryMap.count(), 1);
  EXPECT_EQ(RegisterImage.pc(), 0x80000400u);
  EXPECT_EQ(ExitFlag & ExitClosing, 0) << "INIT does not end the program";
}

TEST_F(LinkedSession, InitWithoutTheFileKeepsTheMapAndStartValues) {
  ASSERT_EQ(std::remove("VKDVR4300X.CFG"), 0);
  const std::size_t boxesBefore = session->frontEnd().boxes().size();
  StepMode = 2;
  CodeViewAddress = 0;
  InitTargetEnvironment(1);
  ASSERT_EQ(session->frontEnd().boxes().size(), boxesBefore + 1);
  EXPECT_NE(session->frontEnd().boxes().back().find("(VKDVR4300X.CFG)"), std::string::npos);
  EXPECT_EQ(TargetMemoryMap.count(), 2);
  EXPECT_EQ(TargetMemoryMap.range(1).start, 0xA0000000u);
  EXPECT_EQ(RegisterImage.pc(), 0x80010000u);
  EXPECT_EQ(RegisterImage.sp(), 0x8007FFF0u);
  EXPECT_EQ(StepMode, 0) << "a fresh program steps by instructions";
  EXPECT_EQ(CodeViewAddress, 0x80010000u) << "the code view shows the PC";
  EXPECT_EQ(ExitFlag & ExitClosing, 0);
}

TEST_F(LinkedSession, ReadsOutsideTheMapGiveAllOnesAndTheMemoryError) {
  MemoryErrorCode = 0;
  EXPECT_EQ(ReadTarget32(0x90000000), 0xFFFFFFFFu);
  EXPECT_EQ(MemoryErrorCode, kMemoryErrorOutsideMap);
  MemoryErrorCode = 0;
  EXPECT_EQ(ReadTarget16(0x10), 0xFFFFu);
  EXPECT_EQ(ReadTarget8(0x807FFFFF + 1), 0xFFu);
  // Block transfers are not tested against the map: the board's bytes past
  // its RAM read as 0xFF, and no memory error is left.
  std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  MemoryErrorCode = 0;
  ReadTargetMemory(block, 0x807FFFFC, sizeof block);
  EXPECT_EQ(MemoryErrorCode, 0);
  EXPECT_EQ(block[4], 0xFF);
  EXPECT_EQ(block[7], 0xFF);
  WriteTarget32(0x807FFFFC, 0x12345678);
  EXPECT_EQ(ReadTarget32(0x807FFFFC), 0x12345678u);
  EXPECT_EQ(ReadTarget32(0xA07FFFFC), 0x12345678u);  // kseg1 sees the same RAM
}

TEST_F(LinkedSession, TheLinkErrorIsShownWhileTheBoardIsGoneAndClearsAfterItComesBack) {
  Run("F 80000100,8000010F,11");
  EXPECT_EQ(Run("D 80000100"), "80000100  11 11 11 11 11 11 11 11  11 11 11 11 11 11 11 11  ................");

  board().StopBoard();
  session->Type("D 80000100\n");
  const std::string linkError = LinkErrorText;
  ASSERT_FALSE(linkError.empty());
  EXPECT_NE(session->CommandPane().find("80000100  ????"), std::string::npos) << session->CommandPane();
  EXPECT_EQ(session->LastOutputLine(), linkError);
  EXPECT_EQ(ErrorWord, ErrorWordLinkText);
  EXPECT_NE(Emulator()->monitor().linkError(), 0u);  // sticky until a reconnection
  // Further commands fail at once with the same error.
  EXPECT_EQ(Run("E 80000100,22"), linkError);
  EXPECT_EQ(Run("PI 80000200"), linkError);
  EXPECT_EQ(session->CommandPane().find("address  :"), std::string::npos) << "no header without a port value";

  board().StartBoard();
  ASSERT_TRUE(board().started());
  link->PointComAtBoard();
  InitTargetEnvironment(1);
  EXPECT_EQ(Emulator()->monitor().linkError(), 0u);
  Run("F 80000100,8000010F,22");
  EXPECT_EQ(Run("D 80000100"),
            "80000100  22 22 22 22 22 22 22 22  22 22 22 22 22 22 22 22  \"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"");
}

TEST_F(LinkedSession, AStopWithoutACauseLeavesNoExceptionOfAnEarlierStop) {
  WriteTarget32(0x80010000, 0x08004000);  // j 80010000
  WriteTarget32(0x80010004, 0);
  RegisterImage.pc() = 0x80010000;
  StartTargetRun(0);
  ASSERT_EQ(PollTargetStop(), 0);
  ExceptionStop = 1;  // left by an earlier stop
  // The board goes away: the run ends without a cause to report.
  board().StopBoard();
  EXPECT_EQ(PollTargetStop(), 1);
  EXPECT_EQ(ExceptionStop, 0);
}

TEST_F(LinkedSession, FillsGoToTheLinkInPieces) {
  Mark("FILL1");
  Run("F 80000000,80030D3F,5");  // 200000 bytes of one value
  Mark("FILL2");
  Run("F 80040000,80040009,1,2,3,4");  // 10 bytes of a 4-byte pattern
  Mark("FILL3");
  EXPECT_EQ(Run("D 80040000,80040009,10"),
            "80040000  01 02 03 04 01 02 03 04  01 02 00 00 00 00 00 00  ................");
  CloseEmulator();
  const std::string ones = LogBetween("FILL1", "FILL2");
  EXPECT_EQ(Count(ones, "BEGIN { LumFillMemory()"), 4);
  EXPECT_EQ(Count(ones, "len     - 00010000"), 3);
  EXPECT_EQ(Count(ones, "len     - 00000D40"), 1);
  const std::string pattern = LogBetween("FILL2", "FILL3");
  EXPECT_EQ(Count(pattern, "BEGIN { LumWriteMemory()"), 3);
  EXPECT_EQ(Count(pattern, "len     - 00000004"), 2);
  EXPECT_EQ(Count(pattern, "len     - 00000002"), 1);
}

TEST_F(LinkedSession, ARunningTargetIsReadThroughTheCacheAndPausedForWrites) {
  InstallRunControl();  // it pauses and resumes the run around the accesses
  Run("F 80001000,8000101F,0,1,2,3,4,5,6,7,8,9,0A,0B,0C,0D,0E,0F");
  WriteTarget32(0x80010000, 0x08004000);  // j 80010000
  WriteTarget32(0x80010004, 0);           // nop
  RegisterImage.pc() = 0x80010000;
  StepKind = 0;
  ExceptionStop = 0;
  StartTargetRun(0);
  TargetRunState = 1;
  std::vector<int> told;
  NotifyIdeStatus = [&](int status) { told.push_back(status); };

  // Inside the command task, as the memory commands run: GUI-side readers
  // never pause a running target.
  Mark("RUN1");
  session->Type("ED 8000100E\n.\n");  // a word across two cache lines
  EXPECT_NE(session->CommandPane().find("8000100E '....' 01603600001   235864065 0E0F0001"), std::string::npos)
      << session->CommandPane();
  Mark("RUN2");
  // The cache is emptied after every command: each of these loads its line once.
  session->Type("EB 80001003\n.\n");
  session->Type("EW 80001004\n.\n");
  EXPECT_NE(session->CommandPane().find("80001003 '.' 003    3 03"), std::string::npos);
  EXPECT_NE(session->CommandPane().find("80001004 '..' 002005   1029 0405"), std::string::npos);
  // A window's read of a running target gets 0xFF, which the next command
  // must not find in the cache.
  EXPECT_EQ(ReadTarget8(0x80001006), 0xFFu);
  session->Type("EB 80001006\n.\n");
  EXPECT_NE(session->CommandPane().find("80001006 '.' 006    6 06"), std::string::npos) << session->CommandPane();
  Mark("RUN3");
  Run("ED 80001020,11223344");
  Mark("RUN4");

  uint16_t running = 0;
  Emulator()->LumInfo(running);
  EXPECT_NE(running, 0) << "the target runs on after the accesses";
  EXPECT_EQ(TargetRunState, RunStateRunning);
  // The pauses warned of the stopped CPU and took the running notice off this run.
  EXPECT_EQ(DescribeErrorWord(ErrorWord).text, std::string(StringText(720)));
  EXPECT_EQ(RunNotice, RunNoticeNotWanted);
  EXPECT_EQ(TargetBusy, 1);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), kIdeStatusRunning) << "the IDE last heard that the target runs";
  NotifyIdeStatus = [](int) {};
  BreakTarget();
  while (PollTargetStop() == 0) {
  }
  TargetRunState = 0;
  EXPECT_EQ(ReadTarget32(0x80001020), 0x11223344u);
  CloseEmulator();

  EXPECT_EQ(Count(LogBetween("RUN1", "RUN2"), "BEGIN { LumReadMemory()"), 2);
  EXPECT_EQ(Count(LogBetween("RUN2", "RUN3"), "BEGIN { LumReadMemory()"), 3);  // the window's read none
  const std::string writes = LogBetween("RUN3", "RUN4");
  EXPECT_EQ(Count(writes, "BEGIN { LumWriteMemory()"), 4);
  // Four pauses for the bytes, one for the line the verifying read loads.
  EXPECT_EQ(Count(writes, "BEGIN { LumBreak()"), 5);
  // Most significant byte first: 11 at the lowest address of a big-endian target.
  EXPECT_LT(writes.find("LumWriteMemory() address - 80001020"), writes.find("LumWriteMemory() address - 80001023"));
}

TEST_F(LinkedSession, MemoryWindowRowsAreDumpLines) {
  Run("F 80000100,8000013F,11,22,33,44");
  char row[200];
  MemoryViewRecord view;
  view.base = 0x80000100;
  view.letterIndex = 2;  // D
  view.recompute = 2;    // settle the layout, no row this time
  DumpForWindow(row, 0, view, 0);
  EXPECT_STREQ(row, "");
  EXPECT_EQ(view.units, 4);
  EXPECT_EQ(view.unitSize, 4);
  EXPECT_EQ(view.columnWidth, 8);
  DumpForWindow(row, 1, view, 0);
  EXPECT_STREQ(row, "80000110   11223344 11223344  11223344 11223344 ");
  DumpForWindow(row, 2, view, 3);
  EXPECT_STREQ(row, "80000120+C 11223344 11223344  11223344 11223344 ");
  view.base = 0x807FFFF8;  // the row runs out of the map
  DumpForWindow(row, 0, view, 0);
  EXPECT_STREQ(row, "807FFFF8   00000000 00000000  ????");
}

TEST_F(LinkedSession, StopsAreClassifiedWithTheirTexts) {
  const uint32_t program[] = {
      0x24020005,  // 80010000  addiu v0, zero, 5
      0x24030007,  // 80010004  addiu v1, zero, 7
      0x0000000D,  // 80010008  break
      0x08004003,  // 8001000C  j 8001000C
      0x00000000,  // 80010010  nop
  };
  for (uint32_t i = 0; i < 5; ++i) WriteTarget32(0x80010000 + 4 * i, program[i]);
  const auto runUntilStopped = [](int mode) {
    StartTargetRun(mode);
    while (PollTargetStop() == 0) {
    }
  };
  RegisterImage.pc() = 0x80010000;
  StepKind = 1;
  runUntilStopped(1);
  StepKind = 0;
  EXPECT_EQ(LastStopCode, kStopCodeStepEnd);
  EXPECT_EQ(ExceptionStop, 0);
  EXPECT_EQ(BreakAddressMask, 0xFFFFFFFFu);
  EXPECT_EQ(RegisterImage.pc(), 0x80010004u);

  SetTargetBreakpoint(0x80010008);
  runUntilStopped(0);
  EXPECT_EQ(LastStopCode, kStopCodeSoftwareBreak);
  EXPECT_EQ(RegisterImage.pc(), 0x80010008u);
  EXPECT_EQ(RegisterImage.low[3], 7u);  // all registers fetched after a run
  EXPECT_EQ(TargetBusy, 0);
  RemoveTargetBreakpoint(0x80010008);

  runUntilStopped(0);  // into the BREAK instruction: an exception with its text
  EXPECT_EQ(LastStopCode, kStopCodeBase + 17);
  EXPECT_EQ(ExceptionStop, 1);
  EXPECT_EQ(StepKind, 0) << "a go runs no step loop to end";
  EXPECT_NE(std::string(LinkErrorText).find(" code="), std::string::npos) << LinkErrorText;
  StepKind = kStepKindSourceLine;  // the same exception inside a source-line step ends it
  runUntilStopped(1);
  EXPECT_EQ(LastStopCode, kStopCodeBase + 17);
  EXPECT_EQ(StepKind, kStepKindEnd);
  StepKind = 0;
}

TEST_F(LinkedSession, TheIdeHearsOfRunsAndStopsButNotOfSystemCallStops) {
  WriteTarget32(0x80010000, 0x24020005);  // addiu v0, zero, 5
  WriteTarget32(0x80010004, 0x24030007);  // addiu v1, zero, 7
  WriteTarget32(0x80010008, 0x08004002);  // j 80010008
  WriteTarget32(0x8001000C, 0);           // nop
  std::vector<int> told;
  NotifyIdeStatus = [&](int status) { told.push_back(status); };
  const auto runUntilStopped = [] {
    StartTargetRun(0);
    while (PollTargetStop() == 0) {
    }
  };
  StopRequestCode = 0;
  RegisterImage.pc() = 0x80010000;
  SetTargetBreakpoint(0x80010004);
  SystemCallEntry = 0x80010004;
  runUntilStopped();
  EXPECT_EQ(RegisterImage.pc(), 0x80010004u);
  EXPECT_EQ(TargetBusy, 1) << "a system call is served while the run goes on";
  EXPECT_EQ(told, std::vector<int>{kIdeStatusRunning});

  RemoveTargetBreakpoint(0x80010004);
  SystemCallEntry = 0;
  SetTargetBreakpoint(0x80010008);
  told.clear();
  runUntilStopped();
  EXPECT_EQ(RegisterImage.pc(), 0x80010008u);
  EXPECT_EQ(TargetBusy, 0);
  EXPECT_EQ(told, (std::vector<int>{kIdeStatusRunning, kIdeStatusStopped}));
  RemoveTargetBreakpoint(0x80010008);
  NotifyIdeStatus = [](int) {};
}

TEST_F(LinkedSession, MonitorCommandsPassThrough) {
  ASSERT_TRUE(Emulator()->log().byteLogFlag);
  Run("&LOGOFF");
  EXPECT_FALSE(Emulator()->log().byteLogFlag);
  CodeWindowFocus = 1;
  session->Type("&\n");
  EXPECT_EQ(CodeWindowFocus, 0) << "the dialogue is typed into the command window";
  session->Type("LOGON\nERRON\n&\n");
  EXPECT_EQ(CodeWindowFocus, 1) << "and the code window has its focus back";
  CodeWindowFocus = 0;
  EXPECT_TRUE(Emulator()->log().byteLogFlag);
  EXPECT_TRUE(Emulator()->log().errorLogFlag);
  EXPECT_NE(session->CommandPane().find("#LOGON\n\n#ERRON\n\n#&\n>"), std::string::npos) << session->CommandPane();
}

TEST_F(LinkedSession, RepeatedPortReadsRunUntilAKey) {
  Run("POB 80000200,5A");
  const auto readUntilKey = [&](const std::string& command) {
    session->Type(command);
    session->Key(13, 0, 3);  // a few heartbeats of reading
    session->Key(' ', 0);
  };
  const auto codePane = [] {
    std::string text;
    for (int row = 0; row < CodeRows; ++row) {
      for (int column = 0; column < 80; ++column) text.push_back(static_cast<char>(GetCellChar(column, row)));
      text.push_back('\n');
    }
    return text;
  };
  const auto count = [](const std::string& text) { return Count(text, "80000200    5A        0101 1010"); };
  readUntilKey("PIB 80000200,/C,/S");
  EXPECT_GE(count(session->CommandPane()), 2) << "a new line for every read\n" << session->CommandPane();
  Run("CLS");
  readUntilKey("PIB 80000200,/C");
  EXPECT_EQ(count(session->CommandPane()), 0) << session->CommandPane();
  EXPECT_EQ(count(codePane()), 1) << "one line rewritten in the code pane\n" << codePane();
  EXPECT_EQ(Run("D 80000200,80000200"), "80000200  5A 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  Z...............")
      << "the prompt is back";
}

TEST_F(LinkedSession, MalformedMemoryCommandsAreRefusedWithTheirMessage) {
  const std::string addressError =
      " \x83\x41\x83\x68\x83\x8c\x83\x58\x8e\x77\x92\xe8\x82\xaa\x8c\xeb\x82\xe8\x82\xc5\x82\xb7";
  const std::string valueError = " \x83\x66\x81\x5b\x83\x5e\x8e\x77\x92\xe8\x82\xaa\x8c\xeb\x82\xe8\x82\xc5\x82\xb7";
  const struct {
    const char* command;
    const std::string& message;
  } cases[] = {
      {"DA 80000000,,81", addressError},  // 129 characters
      {"D 80000000,,21", addressError},   // 33 units
      {"D 80000000,,0", addressError},
      {"D 80000010,80000000", addressError},                                 // end below start
      {"SL 80000000,8000000F,1", addressError},                              // L is no unit of the block commands
      {"F 80000000,8000000F", addressError},                                 // no values
      {"E 80000000,1,2,3,4,5,6,7,8,9,0A,0B,0C,0D,0E,0F,10,11", valueError},  // 17 values
      {"EB 80000000,'0123456789ABCDEFG'", valueError},                       // 17 characters
      {"H 1,2,3", valueError},
      {"PO 80000200,1,2", valueError},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.command), c.message) << c.command;
  EXPECT_NE(Run("DA 80000000,,80"), addressError) << "128 characters fit";
}

TEST_F(LinkedSession, RepeatedPortWritesRunUntilAKey) {
  SetPortSleep([](std::uint32_t) {});
  for (const char* command : {"POB 80000200,5A,/C,0", "POB 80000201,5B,/C 2", "POB 80000202,5C,/C"}) {
    session->Type(command);
    session->Key(13, 0, 3);  // a few heartbeats of writing
    session->Key(' ', 0);
    EXPECT_NE(CoreState, CoreBusy) << command << " ends at a key";
  }
  SetPortSleep(nullptr);
  EXPECT_EQ(Run("PIW 80000200"), "80000200   5A5B       0101 1010 0101 1011");
  EXPECT_EQ(Run("PIB 80000202"), "80000202    5C        0101 1100");
}

TEST_F(LinkedSession, LineDownAtTheEndGoesOnWithTheLastDump) {
  Run("F 80000300,8000033F,33");
  Run("DW 80000300,,4");
  session->Key(0, CoreLineDown);
  EXPECT_EQ(session->LastOutputLine(), "80000308  3333 3333  3333 3333  33333333") << session->CommandPane();
  session->Key(0, CoreLineDown);
  EXPECT_EQ(session->LastOutputLine(), "80000310  3333 3333  3333 3333  33333333");
  // A typed key ends the paging: the pane stays as it is.
  session->Key('x', 0);
  session->Key(8, 0);
  session->Key(0, CoreLineDown);
  EXPECT_EQ(session->LastOutputLine(), "80000310  3333 3333  3333 3333  33333333");
  // So does any other statement.
  Run("D 80000300");
  Run("H 1");
  const std::string before = session->CommandPane();
  session->Key(0, CoreLineDown);
  EXPECT_EQ(session->CommandPane(), before);
}

TEST_F(LinkedSession, WritesRefreshTheDataWindowsUnlessAStatementFileRuns) {
  int repaints = 0;
  Hooks.RequestRepaint = [&] { ++repaints; };
  const struct {
    const char* command;
    std::uint32_t written;
  } writes[] = {{"E 80000100,5", 0x80000100},
                {"F 80000120,8000012F,5", 0x80000120},
                {"M 80000120,8000012F,80000140", 0x80000140}};
  for (const bool fromFile : {true, false}) {
    for (const auto& w : writes) {
      WriteTarget8(w.written, 0);
      repaints = 0;
      if (fromFile) {
        // A statement file holding the one command, as "<" opens it.
        std::string text = std::string(w.command) + "\r";
        std::size_t next = 0;
        bool open = true;
        Hooks.StatementFileOpen = [&] { return open; };
        Hooks.ReadStatementFileChar = [&] {
          if (next == text.size()) open = false;
          return open ? static_cast<int>(text[next++]) : 0;
        };
        for (int step = 0; step < 100 && open; ++step) session->Key(0, 0);
        Hooks.StatementFileOpen = [] { return false; };
      } else {
        Run(w.command);
      }
      EXPECT_EQ(ReadTarget8(w.written), 5u) << w.command;
      EXPECT_EQ(repaints, fromFile ? 0 : 1) << w.command << (fromFile ? " from a statement file" : "");
    }
  }
}

TEST_F(LinkedSession, WordsAreShownInTheTargetsByteOrder) {
  const struct {
    std::uint16_t littleEndian;
    const char* fill;
  } orders[] = {{0, "F 80000400,80000403,11,22,33,44"}, {1, "F 80000400,80000403,44,33,22,11"}};
  const std::uint16_t saved = TargetLittleEndian;
  for (const auto& order : orders) {
    Run(order.fill);
    TargetLittleEndian = order.littleEndian;
    EXPECT_EQ(Run("DD 80000400,80000403,1"), "80000400  11223344  D3\".") << order.littleEndian;
    TargetLittleEndian = saved;
  }
}

TEST_F(LinkedSession, PortsOfEveryWidth) {
  Run("POD 80000200,89ABCDEF");
  Run("POQ 80000208,0123456789ABCDEF");
  session->Type("PIW 80000200,80000203\n");
  EXPECT_NE(session->CommandPane().find("address  : data     : bit data\n"
                                        "80000200   89AB       1000 1001 1010 1011\n"
                                        "80000202   CDEF       1100 1101 1110 1111\n"),
            std::string::npos)
      << session->CommandPane();
  EXPECT_EQ(Run("PIQ 80000208"),
            "80000208   01234567 89ABCDEF   0000 0001 0010 0011 0100 0101 0110 0111 1000 1001 1010 1011 1100 1101 1110 "
            "1111");
  const std::string addressError =
      " \x83\x41\x83\x68\x83\x8c\x83\x58\x8e\x77\x92\xe8\x82\xaa\x8c\xeb\x82\xe8\x82\xc5\x82\xb7";
  EXPECT_EQ(Run("PIW 80000201"), addressError);  // misaligned
  EXPECT_EQ(Run("PIQ 80000204"), addressError);
  EXPECT_EQ(Run("POD 80000202,1"), addressError);
  EXPECT_EQ(Run("D 80000200,8000020F"),
            "80000200  89 AB CD EF 00 00 00 00  01 23 45 67 89 AB CD EF  \x89\xAB\xCD......#Eg\x89\xAB\xCD.");
}

// Esc while RD runs: the records written so far stay, the rest does not come.
TEST_F(LinkedSession, EscDuringRdKeepsWhatWasWritten) {
  constexpr int kRecords = 2048;
  {
    std::ofstream file("BIG.S", std::ios::binary);
    for (int i = 0; i < kRecords; ++i) {
      const std::uint32_t address = 0x80100000u + 32u * static_cast<std::uint32_t>(i);
      unsigned sum = 0x25;
      char record[96];
      int n = std::snprintf(record, sizeof record, "S325%08X", address);
      for (int shift = 24; shift >= 0; shift -= 8) sum += (address >> shift) & 0xFF;
      for (int b = 0; b < 32; ++b) {
        n += std::snprintf(record + n, sizeof record - n, "5A");
        sum += 0x5A;
      }
      std::snprintf(record + n, sizeof record - n, "%02X\r\n", ~sum & 0xFF);
      file << record;
    }
    file << "S70500000000FA\r\n";
  }
  Run("F 80100000,8010FFFF,0");
  session->Type("RD BIG.S");
  session->Key(13, 0, 0);  // Enter; the transfer is still busy when it returns
  ASSERT_EQ(CoreState, CoreBusy);
  session->Key(27, 0);  // Esc
  EXPECT_EQ(session->LastOutputLine(), "Cancel") << session->CommandPane();
  EXPECT_EQ(Run("D 80100000,8010000F"), "80100000  5A 5A 5A 5A 5A 5A 5A 5A  5A 5A 5A 5A 5A 5A 5A 5A  ZZZZZZZZZZZZZZZZ");
  EXPECT_EQ(Run("D 8010FFF0,8010FFFF"), "8010FFF0  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ................");
  // The next transfer starts afresh.
  EXPECT_EQ(Run("RD BIG.S"), "Complete: 80100000-8010FFFF");
}

}  // namespace
}  // namespace melotax::test
