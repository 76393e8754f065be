// The code pane over the demo program as the loader reads it: source view
// with the PC bar and a breakpoint row, mixed view interleaving labels,
// source lines and the real disassembly, paging and the view history.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "debug/code/code_pane_services.h"
#include "kernel/codeview/code_navigation.h"
#include "kernel/services/string_table.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/readers/load_object.h"
#include "tests/support/program_paths.h"
#include "tests/support/text_screen_reset.h"
#include "tests/symbols/fake_load_target.h"

namespace melotax {
namespace {

// Target code as the loader wrote it.
class LoadedCode final : public CodeSource {
 public:
  explicit LoadedCode(const testing::FakeLoadTarget& target) : target_(target) {}
  // Puts four bytes together with the lowest address as the low byte: 18 00 BD 27 gives
  // 0x27BD0018. If one of the four was not loaded, there is no word.
  std::optional<std::uint32_t> FetchInstructionWord(std::uint32_t address) override {
    std::uint32_t word = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
      auto it = target_.memory.find(address + i);
      if (it == target_.memory.end()) return std::nullopt;
      word |= std::uint32_t{it->second} << (8 * i);
    }
    return word;
  }
  bool IsMapped(std::uint32_t) const override { return true; }
  // Labels and source lines are left empty here, so the label and source rows that the tests
  // expect cannot come from this class.
  std::string LabelText(std::uint32_t, bool) const override { return {}; }
  std::optional<std::string> SourceLineAt(std::uint32_t) override { return std::nullopt; }
  const DisasmSymbols* Symbols() const override { return nullptr; }

 private:
  const testing::FakeLoadTarget& target_;
};

class CodePaneLoadTest : public ::testing::Test {
 protected:
  static constexpr int kTop = 1;
  // Rows 1 to 14 are the ones searched and compared, which makes a page of 14 lines in the paging
  // test.
  static constexpr int kBottom = 15;  // exclusive

  // The pane's state lives in globals that outlast a test, so each test puts them back before it
  // installs its own services. The program is loaded and its symbol index sorted first, because
  // the services answer from db.
  void SetUp() override {
    db.settings.targetLittleEndian = true;
    LoadContext ctx(db, target);
    ASSERT_TRUE(LoadObjectFile(ctx, test::MipsProgram("demo", true), true).Ok());
    db.SortSymbolIndex();
    StepMode = ctx.stepMode;

    test::ResetTextScreen(16, 10);
    JapaneseText = 0;
    CodeWindowFocus = 0;
    CodeRowTable = {};
    CodeCursor = {};
    CodeCursor.screenRow = kTop;
    CodeHScroll = 0;
    CodeViewMode = ViewNothing;
    ResetCodeView();

    CodePaneTarget wiring;
    // The callbacks capture the fixture and read pc and breaks when called, so a test can set them
    // after SetUp and see the change at the next drawing.
    wiring.pc = [this] { return pc; };
    wiring.breakAtAddress = [this](std::uint32_t address) { return breaks.count(address) != 0; };
    // Line breaks come from the same address set: the line is turned into its address and looked
    // up in breaks, and a line without an address has no break. services is still null when this
    // lambda is made and is used just when it runs.
    wiring.breakAtLine = [this](std::uint32_t module, std::uint32_t line) {
      const std::optional<std::uint32_t> address = services->LineAddress(services->ModuleFile(module), line);
      return address && breaks.count(*address) != 0;
    };
    services = std::make_unique<CodePaneServices>([this]() -> SymbolDb& { return db; }, code, wiring);
    // The debug information may name the sources by a path that no longer
    // exists; the -SD search path finds them by their last part (-XGX).
    StartupString = test::ProjectPath("target/demo");
    GccExtFlag = 1;
    services->TakeStartupOptions();
    InstallCodePane(*services);
  }
  // Runs before the fixture's members are destroyed, so the globals stop pointing at the services
  // while these still exist.
  void TearDown() override {
    InstallCodeViewServices(nullptr);
    AfterSymbolReset = [] { ResetCodeView(); };  // the services go with the test
    StartupString.clear();
    GccExtFlag = 0;
  }

  // A line without an address is reported as a failure and gives 0. EXPECT is used because ASSERT
  // cannot leave a function that returns a value.
  std::uint32_t AddressOf(std::uint32_t line) {
    const std::optional<std::uint32_t> address = services->LineAddress(MainFile(), line);
    EXPECT_TRUE(address.has_value()) << line;
    return address.value_or(0);
  }
  std::string MainFile() { return services->ModuleFile(db.modules.FindByName("main.c")); }

  // Reads the first 100 columns of a screen row and drops blanks and null cells at the end, so
  // that expected texts need no padding.
  static std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 100; ++column) text.push_back(static_cast<char>(GetCellChar(column, row)));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
  }
  // Returns 0 when no row fits, which cannot be mistaken for a hit because the search starts at
  // row 1.
  static int RowStarting(const std::string& prefix) {
    for (int row = kTop; row < kBottom; ++row)
      if (Row(row).rfind(prefix, 0) == 0) return row;
    return 0;
  }

  // Members are destroyed in reverse order, so services goes before code, target and db, which it
  // refers to. code also needs target to be declared ahead of it.
  SymbolDb db;
  testing::FakeLoadTarget target;
  LoadedCode code{target};
  std::unique_ptr<CodePaneServices> services;
  std::uint32_t pc = 0;
  std::set<std::uint32_t> breaks;
};

TEST_F(CodePaneLoadTest, StopInMainShowsTheSourceLineWithPcBarAndBreakRow) {
  ASSERT_EQ(StepMode, 2);
  pc = AddressOf(32);
  breaks = {AddressOf(33)};
  ShowCodeWindow(MainFile().c_str(), 32);
  EXPECT_EQ(CodeViewMode, ViewSource);
  const int pcRow = RowStarting("0032|");
  ASSERT_NE(pcRow, 0);
  EXPECT_EQ(Row(pcRow), "0032|    stock_shop(&stock);");
  // The PC bar covers the row from the line number on. On the break row the number keeps its own
  // colour and the mark starts at column 5, because "0033|" fills columns 0 to 4.
  EXPECT_EQ(GetCellAttr(0, pcRow), AttrPcBar);
  EXPECT_EQ(GetCellAttr(20, pcRow), AttrPcBar);
  const int breakRow = RowStarting("0033|");
  EXPECT_EQ(Row(breakRow), "0033|    print_inventory(&stock);");
  EXPECT_EQ(GetCellAttr(0, breakRow), AttrLineNumbers);
  EXPECT_EQ(GetCellAttr(5, breakRow), AttrBreakRow);
  EXPECT_EQ(GetCellAttr(5, RowStarting("0031|")), AttrNormal);
  EXPECT_EQ(CodeTitle, MainFile());
}

TEST_F(CodePaneLoadTest, MixedViewInterleavesSourceAndDisassembly) {
  pc = AddressOf(29);
  SetCodeViewMode(ViewDisassembly);
  CodeViewAddress = AddressOf(27);
  FillDisassemblyView();
  EXPECT_EQ(Row(kTop), "main:");
  EXPECT_EQ(Row(kTop + 1), "0028|{");
  char address[16];
  std::snprintf(address, sizeof address, "%08X ", AddressOf(27));
  EXPECT_EQ(Row(kTop + 2).rfind(address, 0), 0u) << Row(kTop + 2);
  // The prologue's instructions, then line 29 with the PC on its first instruction.
  const int line29 = RowStarting("0029|");
  ASSERT_GT(line29, kTop + 2);
  EXPECT_EQ(CodeRowTable.kind[static_cast<std::size_t>(line29)], RowSourceLine);
  EXPECT_EQ(CodeRowTable.kind[static_cast<std::size_t>(line29) + 1], RowInstruction);
  EXPECT_EQ(GetCellAttr(0, line29 + 1), AttrPcBar);
  EXPECT_EQ(GetCellAttr(0, line29), AttrLineNumbers);
  for (int row = kTop + 2; row < line29; ++row) {
    EXPECT_EQ(CodeRowTable.kind[static_cast<std::size_t>(row)], RowInstruction) << row;
    EXPECT_NE(Row(row).find("    "), std::string::npos) << Row(row);
  }
  // Setting SHOW_PANE in the environment prints the pane for a look by eye; the checks do not
  // depend on it.
  if (std::getenv("SHOW_PANE") != nullptr)
    for (int row = kTop; row < kBottom; ++row) std::printf("%s\n", Row(row).c_str());
}

TEST_F(CodePaneLoadTest, PagingAndTheViewHistory) {
  pc = AddressOf(32);
  ShowCodeWindow(MainFile().c_str(), 32);
  const std::uint32_t first = CodeRowTable.entry[kTop];
  EXPECT_TRUE(CodePageDown());
  // A page moves by the full 14 rows, with no line shown twice.
  EXPECT_EQ(CodeRowTable.entry[kTop], first + 14);
  EXPECT_FALSE(CodePageDown());  // the file ends within the next page
  EXPECT_TRUE(CodePageDown(true));
  // Going to the end puts the last line, 49, on row 13, one above the last row of the pane.
  EXPECT_EQ(Row(kBottom - 2), "0049|}");
  EXPECT_TRUE(CodePageUp(true));
  EXPECT_EQ(Row(kTop), "0001|/* The demo shop: stock a few items, take a day's orders, print the takings. */");

  pc = AddressOf(45);
  ShowCodeWindow(MainFile().c_str(), 45);  // a later stop
  const std::uint32_t later = CodeRowTable.entry[kTop];
  EXPECT_EQ(StepViewHistory(0), 1);
  EXPECT_EQ(CodeRowTable.entry[kTop], first);
  EXPECT_EQ(GetCellAttr(0, MarkerRow), AttrMarkerBar);
  EXPECT_EQ(StepViewHistory(1), 1);
  EXPECT_EQ(CodeRowTable.entry[kTop], later);
}

TEST_F(CodePaneLoadTest, ListingLinesNameTheFileAndLine) {
  // The literal is split after \x06 because a hex escape takes in each hex digit that follows;
  // joined to "0032" it would be read as one long escape.
  EXPECT_EQ(services->ListingSourceLine(AddressOf(32)).value_or(""), MainFile() +
                                                                         ":\xFF\x06"
                                                                         "0032\xFE:    stock_shop(&stock);");
  EXPECT_FALSE(services->ListingSourceLine(AddressOf(32) + 4).has_value());
}

TEST_F(CodePaneLoadTest, ASourceThatCannotBeFoundSaysSo) {
  services->Locator().settings.startupText = std::string("/nonexistent");
  // The main source could be found through the search path set in SetUp, so what the locator and
  // the services remember is dropped after the path changes. The pane then keeps its source view,
  // with line numbers and no text.
  services->Locator().Forget();
  services->OnSymbolReset();
  pc = AddressOf(32);
  ShowCodeWindow(MainFile().c_str(), 32);
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(Row(RowStarting("0032|")), "0032|");
  EXPECT_NE(CodeTitle.find("not found"), std::string::npos) << CodeTitle;
}

}  // namespace
}  // namespace melotax
