// A small program for the code pane: code from 0x80000000, "main" at
// 0x80000100 whose source lines 10-12 start at 0x80000100, 0x80000108 and
// 0x80000110, a 40-line main.c and a 100-line wide.c, and a 10-row screen
// whose code pane is rows 1-8.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/string_table.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "tests/support/text_screen_reset.h"

namespace melotax {

// Answers the code view's questions about the debugged program from plain containers, so a test
// sets up a situation by assigning to fields and then draws. The containers are read at each
// query, and a change to the PC, breakpoints or memory map therefore shows at the next draw. The
// test fixture further down resets the screen and the code view's globals before it installs its
// own instance. Its helpers draw one of the two views and read the outcome back from the screen
// cells and from CodeRowTable.
class FakeCodeServices final : public CodeViewServices {
 public:
  std::uint32_t pc = 0x80000100;
  bool running = false;
  std::vector<AddressRange> map{{0x80000000u, 0x800FFFFFu}};
  std::map<std::uint32_t, std::string> labels{{0x80000100u, "main"}};
  std::map<std::uint32_t, CodeLinePosition> lineStarts{
      {0x80000100u, {1, 10, "main.c"}}, {0x80000108u, {1, 11, "main.c"}}, {0x80000110u, {1, 12, "main.c"}}};
  std::map<std::string, std::vector<std::string>> files;
  std::set<std::uint32_t> breakAddresses;
  std::set<std::uint32_t> breakLines;  // lines of module 1
  std::map<std::uint32_t, ModuleViewState> viewStates;

  FakeCodeServices() {
    for (int i = 1; i <= 40; ++i) files["main.c"].push_back("main line " + std::to_string(i));
    for (int i = 1; i <= 100; ++i) files["wide.c"].push_back("w" + std::to_string(i));
  }

  std::uint32_t Pc() override { return pc; }
  bool TargetRunning() override { return running; }
  // A range includes its end address, so 0x800FFFFF is still in the default map and 0x80100000 is
  // not.
  std::optional<AddressRange> MemoryRange(std::uint32_t address) override {
    for (const AddressRange& range : map)
      if (address >= range.start && address <= range.end) return range;
    return std::nullopt;
  }
  std::string InstructionText(std::uint32_t address) override {
    char text[40];
    std::snprintf(text, sizeof text, "%08X 00000000    nop", address);
    return text;
  }
  std::optional<std::string> LabelAt(std::uint32_t address) override {
    auto it = labels.find(address);
    return it == labels.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::string SymbolTitle(std::uint32_t address) override { return LabelAt(address).value_or(""); }
  std::optional<CodeLinePosition> LineStartingAt(std::uint32_t address) override {
    auto it = lineStarts.find(address);
    return it == lineStarts.end() ? std::nullopt : std::optional<CodeLinePosition>(it->second);
  }
  std::optional<CodeLinePosition> LineHolding(std::uint32_t address) override {
    std::optional<CodeLinePosition> found;
    for (const auto& [start, position] : lineStarts)
      if (start <= address && address < start + 8) found = position;
    return found;
  }
  std::optional<std::uint32_t> LineAddress(std::string_view, std::uint32_t line) override {
    for (const auto& [start, position] : lineStarts)
      if (position.line == line) return start;
    return std::nullopt;
  }
  std::uint32_t FindModule(std::string_view file) override { return file == "main.c" ? 1 : file == "wide.c" ? 2 : 0; }
  bool HasLineInformation() override { return !lineStarts.empty(); }
  std::string ModuleFile(std::uint32_t module) override { return module == 1 ? "main.c" : module == 2 ? "wide.c" : ""; }
  // A module without a saved state gets a default one instead of an empty optional, so the caller
  // always receives a state.
  std::optional<ModuleViewState> LoadViewState(std::uint32_t module) override {
    auto it = viewStates.find(module);
    return it == viewStates.end() ? ModuleViewState{} : it->second;
  }
  void SaveViewState(std::uint32_t module, const ModuleViewState& state) override { viewStates[module] = state; }
  bool BreakAtAddress(std::uint32_t address) override { return breakAddresses.count(address) != 0; }
  // Module 2, wide.c, has no line breakpoints whatever breakLines holds.
  bool BreakAtLine(std::uint32_t module, std::uint32_t line) override {
    return module == 1 && breakLines.count(line) != 0;
  }
  bool SourceAvailable(std::string_view file) override { return files.count(std::string(file)) != 0; }
  std::optional<CodeSourceLine> SourceLine(std::string_view file, std::uint32_t line) override {
    auto it = files.find(std::string(file));
    if (it == files.end() || line == 0 || line > it->second.size()) return std::nullopt;
    return CodeSourceLine{it->second[line - 1], false};
  }
  // An unknown file reports 32767 lines, not 0.
  std::uint32_t SourceLastLine(std::string_view file) override {
    auto it = files.find(std::string(file));
    return it == files.end() ? 32767 : static_cast<std::uint32_t>(it->second.size());
  }
  std::uint32_t ReadSourceToEnd(std::string_view file) override { return SourceLastLine(file); }
  std::string SourceNote(std::string_view) override { return {}; }
};

class CodeViewTest : public testing::Test {
 protected:
  static constexpr int kTop = 1;
  static constexpr int kBottom = 9;  // exclusive

  void SetUp() override {
    test::ResetTextScreen(10, 10);
    JapaneseText = 1;
    CodeWindowFocus = 0;
    KeyEvent = {};
    PaneCells = {};
    CodeRowTable = {};
    CodeCursor = {};
    CodeCursor.screenRow = kTop;
    CodeHScroll = 0;
    CodeScrollFlags = 0;
    StepMode = 0;
    LastDrawnView = 0;
    ResetCodeView();
    InstallCodeViewServices(&services);
  }
  // The installed pointer leads to a member of this test object, so it has to be withdrawn before
  // the object is destroyed.
  void TearDown() override { InstallCodeViewServices(nullptr); }

  // Trailing blanks and null cells are dropped, so expected texts need no padding; an untouched
  // row reads as an empty string.
  static std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 60; ++column) text.push_back(static_cast<char>(GetCellChar(column, row)));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
  }
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int row = kTop; row < kBottom; ++row) rows.push_back(Row(row));
    return rows;
  }
  // The columns run from "from" up to but not including "to": 0, 5 covers the four digits and the
  // bar of a source row's prefix.
  static bool RowHasAttr(int row, std::uint8_t attribute, int from = 0, int to = 60) {
    for (int column = from; column < to; ++column)
      if (GetCellAttr(column, row) != attribute) return false;
    return true;
  }
  // 0 means the text is not in the pane. It cannot be mistaken for a hit, because the pane's first
  // row is 1.
  static int RowOf(const std::string& text) {
    for (int row = kTop; row < kBottom; ++row)
      if (Row(row) == text) return row;
    return 0;
  }
  // The entry is an address in disassembly and a line number in source view.
  static std::uint32_t FirstEntry() { return CodeRowTable.entry[kTop]; }

  void ShowDisassembly(std::uint32_t address) {
    SetCodeViewMode(ViewDisassembly);
    CodeViewAddress = address;
    FillDisassemblyView();
  }
  void ShowSource(const char* file, std::uint32_t line) {
    StepMode = 2;
    CodeViewMode = ViewNothing;
    ShowCodeWindow(file, line);
  }

  FakeCodeServices services;
};

}  // namespace melotax
