// The call stack end to end: melotax-script against the simulated board with
// the call-chain program (target/calls), unoptimised and optimised, both byte
// orders. K, the stop report's back-trace line, G @, the frame variables of
// the current and of an outer frame, the locals and stack windows, and walks
// through recursion, a leaf without a frame, a call through a function
// pointer, an overwritten return address and code without debug information.
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax {
namespace {

using test::From;
using test::ScriptRun;

class CallStackScript : public test::ByteOrderBoardTest {
 protected:
  ScriptRun Run(const std::string& keys, const std::string& program = "calls") {
    ScriptRun run = board().RunScript("L " + test::MipsProgram(program, LittleEndian()) + "\n" + keys,
                                      {.startup = {"-XG", "-SD" + test::ProjectPath("target/calls")}});
    EXPECT_EQ(run.status, 0) << run.output;
    return run;
  }
};

// The lines of a K listing: from "K" to the next prompt.
std::vector<std::string> KLines(const std::string& pane) {
  std::vector<std::string> lines;
  std::string rest = From(pane, ">K");
  std::size_t at = rest.find('\n');
  while (at != std::string::npos) {
    const std::size_t end = rest.find('\n', at + 1);
    const std::string line = rest.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (line.empty() || line[0] == '>') break;
    lines.push_back(line);
    at = end;
  }
  return lines;
}

struct Call {
  std::string function;
  std::vector<std::string> values;  // in the order the program printed them (hexadecimal)
  bool operator==(const Call&) const = default;
};

// "depth_sum n=10 step=3" as the program prints its calls.
std::vector<Call> PrintedCalls(const std::string& pane, const std::string& function) {
  std::vector<Call> calls;
  static const std::regex pair(R"( \w+=(-?\d+))");
  std::istringstream in(pane);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(function + " ", 0) != 0) continue;
    Call call{function, {}};
    for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(std::stol((*it)[1])));
      call.values.push_back(hex);
    }
    calls.push_back(call);
  }
  return calls;
}

// "... depth_sum+E0(n = a,step = 3)" as K lists them, outermost first.
std::vector<Call> ListedCalls(const std::vector<std::string>& lines, const std::string& function) {
  std::vector<Call> calls;
  static const std::regex value(R"((?:\(|,)\w+ = ([0-9a-f]+))");
  for (const std::string& line : lines) {
    const std::size_t at = line.find(" " + function);
    if (at == std::string::npos || (line[at + 1 + function.size()] != '+' && line[at + 1 + function.size()] != '('))
      continue;
    Call call{function, {}};
    const std::string arguments = line.substr(line.find('(', at));
    for (std::sregex_iterator it(arguments.begin(), arguments.end(), value), end; it != end; ++it)
      call.values.push_back((*it)[1]);
    calls.push_back(call);
  }
  return calls;
}

TEST_P(CallStackScript, TenFramesDeepKListsEveryFrameWithTheArgumentsPassed) {
  for (const char* program : {"calls", "calls-o2"}) {
    SCOPED_TRACE(program);
    const ScriptRun run = Run("BP bottom\nG,/W\nK\n", program);
    const std::string pane = run.CommandPane();
    const std::vector<std::string> k = KLines(pane);
    ASSERT_GE(k.size(), 13u) << pane;
    EXPECT_NE(k.front().find(" main+"), std::string::npos) << pane;
    EXPECT_NE(k.back().find(" bottom("), std::string::npos) << pane;
    EXPECT_NE(k.back().find("scale_by = 3)"), std::string::npos) << pane;
    const std::vector<Call> printed = PrintedCalls(pane, "depth_sum");
    ASSERT_EQ(printed.size(), 11u) << pane;
    EXPECT_EQ(ListedCalls(k, "depth_sum"), printed) << pane;
    // Each frame carries its source position.
    EXPECT_NE(k[1].find("CALLS.C     :"), std::string::npos) << pane;
  }
}

TEST_P(CallStackScript, MutualRecursionAndTheRecursiveSort) {
  const ScriptRun run = Run("BP pong\nG,/W\nG,/W\nG,/W\nK\n");
  const std::vector<std::string> k = KLines(run.CommandPane());
  std::vector<std::string> chain;
  for (const std::string& line : k)
    for (const char* name : {" main+", " ping+", " pong", " ping("})
      if (line.find(name) != std::string::npos) chain.push_back(line.substr(line.find(name) + 1, 4));
  EXPECT_EQ(chain, (std::vector<std::string>{"main", "ping", "pong", "ping", "pong", "ping", "pong"}))
      << run.CommandPane();
  EXPECT_NE(k.back().find("pong(n = 0)"), std::string::npos) << run.CommandPane();

  const ScriptRun sort = Run("BP sort_range\nG,/W\nG,/W\nG,/W\nG,/W\nK\n");
  // The fourth call: sort_range(0,7) called (0,5), which called (0,0) and now (2,5).
  const std::vector<Call> frames = ListedCalls(KLines(sort.CommandPane()), "sort_range");
  ASSERT_EQ(frames.size(), 3u) << sort.CommandPane();
  EXPECT_EQ(frames[0].values, (std::vector<std::string>{"0", "7"})) << sort.CommandPane();
  EXPECT_EQ(frames[1].values, (std::vector<std::string>{"0", "5"})) << sort.CommandPane();
  EXPECT_EQ(frames[2].values, (std::vector<std::string>{"2", "5"})) << sort.CommandPane();
}

TEST_P(CallStackScript, ACallThroughAFunctionPointer) {
  const ScriptRun run = Run("BP twice\nG,/W\nK\n");
  const std::vector<std::string> k = KLines(run.CommandPane());
  ASSERT_EQ(k.size(), 3u) << run.CommandPane();
  EXPECT_NE(k[0].find(" main+"), std::string::npos) << run.CommandPane();
  EXPECT_NE(k[1].find(" apply+"), std::string::npos) << run.CommandPane();
  EXPECT_NE(k[1].find("(which = 0,x = 15)"), std::string::npos) << run.CommandPane();
  EXPECT_NE(k[2].find(" twice(x = 15)"), std::string::npos) << run.CommandPane();
}

TEST_P(CallStackScript, FrameVariablesOfTheCurrentAndOfAnOuterFrame) {
  const ScriptRun run =
      Run("BP .depth_sum+12\nG,/W\n? n\n? weights[2]\n? box.weight,main\nH ?1\nH ?2\nG,/W\n? n\n? weights[2]\n");
  const std::string pane = From(run.CommandPane(), ">? n");
  EXPECT_NE(pane.find(">? n\n(int ) 10 (0xa)\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find(">? weights[2]\n(int ) 1003 (0x3eb)\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find(">? box.weight,main\n(int ) 500 (0x1f4)\n"), std::string::npos) << pane;
  // The frame words: argument 1 (step), and no argument 2.
  EXPECT_NE(pane.find(">H ?1\n          oct           dec       hex"), std::string::npos) << pane;
  EXPECT_NE(pane.find("\n      00000000003            3  00000003"), std::string::npos) << pane;
  EXPECT_NE(pane.find(">H ?2\n データ指定が誤りです\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find(">? n\n(int ) 9 (0x9)\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find(">? weights[2]\n(int ) 903 (0x387)\n"), std::string::npos) << pane;
}

// At a function's first instruction the arguments are still in a0-a3 and the
// caller's stack: a structure passed by value, more arguments than registers.
TEST_P(CallStackScript, TheStopLineShowsTheArgumentsAtAFunctionsFirstInstruction) {
  const ScriptRun run = Run("BP grow\nBP blend\nG,/W\nG,/W\n");
  const std::string pane = run.CommandPane();
  EXPECT_NE(pane.find("\ngrow(p = @"), std::string::npos) << pane;
  EXPECT_NE(pane.find(" {width=3,height=4,weight=1f4,volume=3c,label=\"box\\0\\0\\0\\0\\0\"},by = 5)"),
            std::string::npos)
      << pane;
  EXPECT_NE(pane.find("\nblend(c = 41,s = fed4,i = 11170,wide = 4886718345 (0x123456789),f = 2.5,d = -7.25,tail = c8)"),
            std::string::npos)
      << pane;
}

// T and P in the disassembly view: stepping into a function through a
// function pointer (P steps over JAL only) stops at its first instruction.
TEST_P(CallStackScript, TheStopLineAfterTAndP) {
  for (const char* step : {"T", "P"}) {
    const ScriptRun run = Run(std::string("BP .apply+7\nG,/W\n{F3}") + step + " 6\n");
    EXPECT_NE(run.CommandPane().find("\ntwice(x = 15)"), std::string::npos) << step << "\n" << run.CommandPane();
  }
  // In the middle of a function the stop report shows the instruction.
  const ScriptRun run = Run("BP .apply+7\nG,/W\n{F3}P\n");
  EXPECT_EQ(run.CommandPane().find("apply("), std::string::npos) << run.CommandPane();
}

// In the disassembly view G @ stops at the return address itself (the source
// view finishes the caller's line after it).
TEST_P(CallStackScript, GoToTheCallersReturnAddress) {
  const ScriptRun run = Run("BP bottom\nG,/W\n{F3}K\nG @\nK\n");
  const std::string pane = run.CommandPane();
  const std::vector<std::string> before = KLines(pane);
  ASSERT_GE(before.size(), 2u) << pane;
  std::smatch found;
  const std::string caller = before[before.size() - 2];
  ASSERT_TRUE(std::regex_search(caller, found, std::regex(" : ([0-9A-F]{8}) depth_sum\\+"))) << caller;
  const std::string address = found[1];
  const std::vector<std::string> after = KLines(From(pane, ">G @"));
  ASSERT_EQ(after.size(), before.size() - 1) << pane;
  EXPECT_NE(after.back().find(" : " + address + " depth_sum+"), std::string::npos) << pane;
  EXPECT_NE(after.back().find("(n = 0,step = 3)"), std::string::npos) << pane;
}

TEST_P(CallStackScript, LocalsAtTheFirstInstructionAndInsideANestedBlock) {
  const ScriptRun run = Run("BP nest\nBP .nest+9\nG,/W\n{SHOW LOCALS}G,/W\n{SHOW LOCALS}");
  const std::vector<std::string> locals = run.Window("locals");
  ASSERT_EQ(locals.size(), 2u) << run.output;
  EXPECT_EQ(locals[0], "  base = 4 (0x4)\n") << run.output;
  // The inner block's level hides the outer one; every enclosing block follows.
  EXPECT_NE(locals[1].find("  level = 50 (0x32)\n  inner = 5 (0x5)\n"), std::string::npos) << locals[1];
  EXPECT_NE(locals[1].find("  base = 4 (0x4)\n  level = 4 (0x4)\n"), std::string::npos) << locals[1];
}

TEST_P(CallStackScript, TheStackWindowShowsTheWordsAboveTheStackPointer) {
  const ScriptRun run = Run("BP bottom\nG,/W\n{SHOW STACK 4}DD _SP,_SP+F\n");
  const std::vector<std::string> stack = run.Window("stack");
  ASSERT_EQ(stack.size(), 1u) << run.output;
  const std::regex shape(
      R"( SP     : ([0-9A-F]{8})\n SP\+  4 : ([0-9A-F]{8})\n SP\+  8 : [0-9A-F]{8}\n SP\+  c : [0-9A-F]{8}\n)");
  std::smatch words;
  ASSERT_TRUE(std::regex_match(stack[0], words, shape)) << stack[0];
  EXPECT_NE(run.CommandPane().find(" " + words[1].str() + " " + words[2].str()), std::string::npos)
      << run.CommandPane();
}

// Walks that end early: in code without debug information, past an
// overwritten return address, from a leaf that keeps no frame.
TEST_P(CallStackScript, WalksEndCleanly) {
  const ScriptRun start = Run("K\n");
  std::vector<std::string> k = KLines(start.CommandPane());
  ASSERT_EQ(k.size(), 1u) << start.CommandPane();
  EXPECT_NE(k[0].find(" _start()"), std::string::npos) << start.CommandPane();

  const ScriptRun syscall = Run("SYSC 0\nBP orvan_syscall\nG,/W\nK\n");
  k = KLines(syscall.CommandPane());
  ASSERT_GE(k.size(), 3u) << syscall.CommandPane();
  EXPECT_NE(k.front().find(" main+"), std::string::npos) << syscall.CommandPane();
  EXPECT_NE(k.back().find(" orvan_syscall()"), std::string::npos) << syscall.CommandPane();

  // The words above smashed_frame's frame are tried for a return address:
  // main's saved one, which returns into the start file.
  const ScriptRun smashed = Run("BP stop_here\nG,/W\nK\n");
  k = KLines(smashed.CommandPane());
  ASSERT_EQ(k.size(), 3u) << smashed.CommandPane();
  EXPECT_NE(k[2].find(" stop_here()"), std::string::npos) << smashed.CommandPane();
  EXPECT_NE(k[1].find(" smashed_frame+"), std::string::npos) << smashed.CommandPane();
  EXPECT_NE(k[0].find(" _start+"), std::string::npos) << smashed.CommandPane();

  // Optimised, stop_here keeps no frame at all: its caller comes from ra.
  // (What lies above smashed_frame then is the optimised main's frame, larger
  // than the words the walk tries.)
  for (const char* where : {"stop_here", "stop_here+4"}) {
    const ScriptRun leaf = Run(std::string("BP ") + where + "\nG,/W\nK\n", "calls-o2");
    k = KLines(leaf.CommandPane());
    ASSERT_GE(k.size(), 2u) << where << "\n" << leaf.CommandPane();
    EXPECT_NE(k.back().find(" stop_here"), std::string::npos) << leaf.CommandPane();
    EXPECT_NE(k[k.size() - 2].find(" smashed_frame+1C()"), std::string::npos) << leaf.CommandPane();
  }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CallStackScript, ::testing::Bool(), test::ByteOrderName);

}  // namespace
}  // namespace melotax
