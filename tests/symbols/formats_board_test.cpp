// The compiled gallery program, its DWARF 2 information replaced by each
// other debug format (DWARF 1 added to the ELF file with objcopy, VDEBUG,
// COFF and ECOFF written around its sections), loaded with L and run on the
// simulated board: breakpoints by line, globals, statics, locals, parameters
// and their types show as they do when the same program is loaded with its
// DWARF 2.
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"
#include "tests/symbols/binutils_oracle.h"
#include "tests/symbols/dwarf_fixture.h"
#include "tests/symbols/formats/coff_writer.h"
#include "tests/symbols/formats/compiled_gallery.h"
#include "tests/symbols/formats/dwarf1_writer.h"
#include "tests/symbols/formats/ecoff_writer.h"
#include "tests/symbols/formats/elf_program.h"
#include "tests/symbols/formats/scratch_files.h"
#include "tests/symbols/formats/vdebug_writer.h"

namespace melotax::testing::formats {
namespace {

// Stops in the nested block of area() and in clamp(), and shows the
// program's globals and statics with their types there.
constexpr const char* kSession =
    "BP .gallery.c:19\n"
    "BP .util.c:18\n"
    "G,/W\n"
    "? origin\n"
    "? origin.grid\n"
    "? origin.on_change\n"
    "? origin.label\n"
    "? origin.next->corner[1]\n"
    "? table[1]\n"
    "? label\n"
    "? hidden\n"
    "? total\n"
    "G,/W\n"
    "? calls\n"
    "? scale_factor\n"
    "? counter\n"
    "? total\n";

// Stops in the same places and shows the locals and parameters there. The
// call-stack walk that finds their frames needs a toolchain option, and the
// option decides where it takes a frame's base: at the function's own stack
// pointer (-XG with DWARF, -XV) or at its caller's (-XG without DWARF, -XD).
constexpr const char* kLocalsSession =
    "BP .gallery.c:19\n"
    "BP .util.c:18\n"
    "G,/W\n"
    "? tmp\n"
    "? w\n"
    "? h\n"
    "? scale\n"
    "? s->corner[1]\n"
    "G,/W\n"
    "? v\n"
    "? r\n"
    "? lo\n"
    "? hi\n";

// Each question of a session and the line that answers it.
std::string Answers(const std::string& output) {
  std::string answers;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(">? ")) continue;
    std::string answer;
    std::getline(in, answer);
    answers += line + "\n" + answer + "\n";
  }
  return answers;
}

// The scope records of the gallery's own functions in the listing of X
// %%LOCAL%%: kind, range, value and name of each, the type numbers left out
// (each format numbers its types in its own order), function by function in
// the order of their names (the formats list them in their own orders).
std::string FunctionScopes(const std::string& listing) {
  static const std::regex record(R"(^\s*\d+ (\s*t:\S+)\s+c:\S+\s+s:(\S+)\s+n:\S+\s+(\S+) ?(.*)$)");
  std::map<std::string, std::string> functions;
  std::string* current = nullptr;
  int depth = 0;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, record)) continue;
    std::string kind = m[1].str().substr(m[1].str().find('t'));
    if (depth == 0) {
      if (kind != "t:2" || !std::regex_match(m[4].str(), std::regex("area|main|clamp|twice"))) continue;
      current = &functions[m[4].str()];
    }
    if (kind == "t:2") ++depth;
    if (kind == "t:ff") --depth;
    *current += kind + " " + m[2].str() + " " + m[3].str() + " " + m[4].str() + "\n";
  }
  std::string out;
  for (const auto& [name, records] : functions) out += records;
  return out;
}

class FormatsOnTheBoard : public test::ByteOrderBoardTest {
 protected:
  void SetUp() override {
    test::ByteOrderBoardTest::SetUp();
    if (HasFatalFailure()) return;
    elfPath_ = test::MipsProgram("gallery", LittleEndian());
    elf_ = ReadFileBytes(elfPath_);
    LoadRun dwarf2;
    dwarf2.Load(elf_, LittleEndian());
    ASSERT_TRUE(dwarf2.result.Ok()) << LoadDetailText(dwarf2.result, false);
    program_ = CompiledGallery(dwarf2.db, elf_, LittleEndian());
    expected_ = Session(elfPath_);
    ASSERT_NE(expected_.find(">? origin\n(struct shape ) @"), std::string::npos) << expected_;
    expectedScopes_ = Scopes(elfPath_);
    ASSERT_NE(expectedScopes_.find(" tmp\n"), std::string::npos) << expectedScopes_;
    expectedLocals_ = Locals(elfPath_, "-XG");
    ASSERT_NE(expectedLocals_.find(">? tmp\n(int ) 6 (0x6)\n"), std::string::npos) << expectedLocals_;
  }

  // The session's output from the first breakpoint on, on a board just started.
  std::string Session(const std::string& program) {
    board().StopBoard();
    board().StartBoard();
    test::ScriptRun run = board().RunScript("L " + program + "\n" + kSession);
    return test::From(run.output, ">BP .gallery.c:19");
  }
  // The answers of the locals session under a toolchain option, on a board just started.
  std::string Locals(const std::string& program, const std::string& toolchain) {
    board().StopBoard();
    board().StartBoard();
    return Answers(board().RunScript("L " + program + "\n" + kLocalsSession, {.startup = {toolchain}}).output);
  }
  // The compiled program with its DWARF 2 information replaced by the DWARF 1 of p.
  std::string WithDwarf1(const Program& p, const std::string& name) {
    Dwarf1Sections d = WriteDwarf1(p);
    std::string stripped = WriteScratchFile(name + "-stripped" + Order() + ".elf", {});
    std::string out = WriteScratchFile(name + Order() + ".elf", {});
    RunTool("mips-linux-gnu-objcopy --strip-debug " + elfPath_ + " " + stripped);
    RunTool("mips-linux-gnu-objcopy --add-section .debug=" + WriteScratchFile(name + ".debug", d.debug) +
            " --add-section .line=" + WriteScratchFile(name + ".line", d.line) + " " + stripped + " " + out);
    return out;
  }
  // The compiled sections in an ELF file with the VDEBUG information of p.
  std::string WithVdebug(const Program& p, const std::string& name) {
    VdebugSections v = WriteVdebug(p);
    return WriteScratchFile(name + Order() + ".elf", WriteElf(p, {{".vdebug", 1, 0, 0, v.records},
                                                                  {".vdbstrtab", 3, 0, 0, v.strings},
                                                                  {".vline", 1, 0, 0, v.lines}}));
  }
  // The scope records of the program's functions, as X %%LOCAL%% lists them.
  std::string Scopes(const std::string& program) {
    return FunctionScopes(board().RunScript("L " + program + "\nX %%LOCAL%%\n", {.rows = 140}).output);
  }
  void ExpectAsCompiled(const std::string& program) {
    EXPECT_EQ(Session(program), expected_);
    EXPECT_EQ(Scopes(program), expectedScopes_);
  }
  std::string Order() const { return LittleEndian() ? "-el" : "-eb"; }

  std::string elfPath_;
  Bytes elf_;
  Program program_;
  std::string expected_, expectedScopes_, expectedLocals_;
};

TEST_P(FormatsOnTheBoard, Dwarf1AddedToTheCompiledProgram) {
  ExpectAsCompiled(WithDwarf1(program_, "gallery-dwarf1"));
  EXPECT_EQ(Locals(WithDwarf1(FramesFromOwnStack(program_), "gallery-dwarf1-own"), "-XG"), expectedLocals_);
}

TEST_P(FormatsOnTheBoard, VdebugAroundTheCompiledSections) {
  ExpectAsCompiled(WithVdebug(program_, "gallery-vdebug"));
  EXPECT_EQ(Locals(WithVdebug(FramesFromOwnStack(program_), "gallery-vdebug-own"), "-XV"), expectedLocals_);
}

TEST_P(FormatsOnTheBoard, CoffAroundTheCompiledSections) {
  std::string out = WriteScratchFile("gallery" + Order() + ".coff", WriteCoff(program_));
  ExpectAsCompiled(out);
  EXPECT_EQ(Locals(out, "-XD"), expectedLocals_);
}

TEST_P(FormatsOnTheBoard, EcoffAroundTheCompiledSections) {
  std::string out = WriteScratchFile("gallery" + Order() + ".ecoff", WriteEcoff(program_));
  ExpectAsCompiled(out);
  EXPECT_EQ(Locals(out, "-XG"), expectedLocals_);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, FormatsOnTheBoard, ::testing::Bool(), test::ByteOrderName);

}  // namespace
}  // namespace melotax::testing::formats
