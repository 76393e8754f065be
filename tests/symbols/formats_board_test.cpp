// The compiled gallery program, its DWARF 2 information replaced by each
// other debug format (DWARF 1 added to the ELF file with objcopy, VDEBUG,
// COFF and ECOFF written around its sections), loaded with L and run on the
// simulated board: breakpoints by line, globals, statics, locals and their
// types show as they do when the same program is loaded with its DWARF 2.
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
  }

  // The session's output from the first breakpoint on, on a board just started.
  std::string Session(const std::string& program) {
    board().StopBoard();
    board().StartBoard();
    test::ScriptRun run = board().RunScript("L " + program + "\n" + kSession);
    return test::From(run.output, ">BP .gallery.c:19");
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
  std::string expected_, expectedScopes_;
};

TEST_P(FormatsOnTheBoard, Dwarf1AddedToTheCompiledProgram) {
  Dwarf1Sections d = WriteDwarf1(program_);
  std::string stripped = WriteScratchFile("gallery-stripped" + Order() + ".elf", {});
  std::string out = WriteScratchFile("gallery-dwarf1" + Order() + ".elf", {});
  RunTool("mips-linux-gnu-objcopy --strip-debug " + elfPath_ + " " + stripped);
  RunTool("mips-linux-gnu-objcopy --add-section .debug=" + WriteScratchFile("gallery.debug", d.debug) +
          " --add-section .line=" + WriteScratchFile("gallery.line", d.line) + " " + stripped + " " + out);
  ExpectAsCompiled(out);
}

TEST_P(FormatsOnTheBoard, VdebugAroundTheCompiledSections) {
  VdebugSections v = WriteVdebug(program_);
  std::string out = WriteScratchFile(
      "gallery-vdebug" + Order() + ".elf",
      WriteElf(program_,
               {{".vdebug", 1, 0, 0, v.records}, {".vdbstrtab", 3, 0, 0, v.strings}, {".vline", 1, 0, 0, v.lines}}));
  ExpectAsCompiled(out);
}

TEST_P(FormatsOnTheBoard, CoffAroundTheCompiledSections) {
  ExpectAsCompiled(WriteScratchFile("gallery" + Order() + ".coff", WriteCoff(program_)));
}

TEST_P(FormatsOnTheBoard, EcoffAroundTheCompiledSections) {
  std::string out = WriteScratchFile("gallery" + Order() + ".ecoff", WriteEcoff(program_));
  ExpectAsCompiled(out);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, FormatsOnTheBoard, ::testing::Bool(), test::ByteOrderName);

}  // namespace
}  // namespace melotax::testing::formats
