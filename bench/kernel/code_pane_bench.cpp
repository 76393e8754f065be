// Prints how long the code pane takes to redraw in disassembly (labels and
// source lines between the instructions) and in source view, to page, and
// to move only the PC bar, on a 40-row pane.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_timing.h"
#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view.h"
#include "kernel/screen/text_screen.h"
#include "tests/support/text_screen_reset.h"

namespace {

using namespace melotax;

// A program with a label every 64 bytes and a source line every 8.
class BenchServices final : public CodeViewServices {
 public:
  // Both the disassembly redraws and the PC bar measurement read this; the latter rewrites it
  // before each redraw.
  std::uint32_t pc = 0x80001000;
  std::uint32_t Pc() override { return pc; }
  bool TargetRunning() override { return false; }
  std::optional<AddressRange> MemoryRange(std::uint32_t) override { return AddressRange{0, 0xFFFFFFFFu}; }
  std::string InstructionText(std::uint32_t address) override {
    // The text is 38 characters plus the terminator (8 address digits, a blank, 8 opcode digits, 4
    // blanks, 17 of instruction), so 48 bytes hold it for any address.
    char text[48];
    std::snprintf(text, sizeof text, "%08X 27BDFFE8    ADDIU r29,r29,-18", address);
    return text;
  }
  std::optional<std::string> LabelAt(std::uint32_t address) override {
    if (address % 64 != 0) return std::nullopt;
    return "function_" + std::to_string(address / 64);
  }
  // Rounds down to the label at or before the address: 0x80001044 becomes 0x80001040, titled
  // function_33554497. The rounded address is a multiple of 64, so LabelAt has a name for it.
  std::string SymbolTitle(std::uint32_t address) override { return LabelAt(address & ~63u).value_or(""); }
  std::optional<CodeLinePosition> LineStartingAt(std::uint32_t address) override {
    if (address % 8 != 0) return std::nullopt;
    return CodeLinePosition{1, (address / 8) % 30000 + 1, "big.c"};
  }
  std::optional<CodeLinePosition> LineHolding(std::uint32_t address) override { return LineStartingAt(address & ~7u); }
  std::optional<std::uint32_t> LineAddress(std::string_view, std::uint32_t line) override { return (line - 1) * 8; }
  std::uint32_t FindModule(std::string_view) override { return 1; }
  bool HasLineInformation() override { return true; }
  std::string ModuleFile(std::uint32_t) override { return "big.c"; }
  // One slot serves whatever module is asked for, which is enough because FindModule answers 1 for
  // any name.
  std::optional<ModuleViewState> LoadViewState(std::uint32_t) override { return state; }
  void SaveViewState(std::uint32_t, const ModuleViewState& saved) override { state = saved; }
  bool BreakAtAddress(std::uint32_t address) override { return address % 256 == 0; }
  bool BreakAtLine(std::uint32_t, std::uint32_t line) override { return line % 32 == 0; }
  bool SourceAvailable(std::string_view) override { return true; }
  std::optional<CodeSourceLine> SourceLine(std::string_view, std::uint32_t line) override {
    if (line == 0 || line > 30000) return std::nullopt;
    return CodeSourceLine{"    total += values[" + std::to_string(line) + "] * scale;   /* accumulate */", false};
  }
  std::uint32_t SourceLastLine(std::string_view) override { return 30000; }
  std::uint32_t ReadSourceToEnd(std::string_view) override { return 30000; }
  std::string SourceNote(std::string_view) override { return {}; }

  ModuleViewState state;
};

using bench::MicrosecondsEach;

}  // namespace

int main() {
  test::ResetTextScreen(42, 20);
  BenchServices services;
  InstallCodeViewServices(&services);
  constexpr int kRounds = 2000;

  SetCodeViewMode(ViewDisassembly);
  std::printf("disassembly redraw: %.1f us\n", MicrosecondsEach(kRounds, [](int i) {
                // Each round moves on 0x100 bytes, or 64 instructions. Forty rows cover at most
                // 160 bytes, so no instruction row carries over from the round before.
                CodeViewAddress = 0x80000000u + static_cast<std::uint32_t>(i) * 0x100;
                FillDisassemblyView();
              }));
  std::printf("disassembly page up: %.1f us\n", MicrosecondsEach(kRounds, [](int) { CodePageUp(); }));
  std::printf("PC bar move on screen: %.1f us\n", MicrosecondsEach(kRounds, [&](int i) {
                // Alternates between rows 20 and 24 of the filled pane, so the bar moves while the
                // address stays in view. The row table must already be filled by the disassembly
                // measurements above.
                services.pc = CodeRowTable.entry[20 + i % 2 * 4];
                ShowCodeWindow(nullptr, 0);
              }));

  SetCodeViewMode(ViewSource);
  std::printf("source redraw: %.1f us\n", MicrosecondsEach(kRounds, [](int i) {
                ShowSourceKeepMode("big.c", 1 + static_cast<std::uint32_t>(i) * 40 % 29000);
              }));
  std::printf("source page down: %.1f us\n", MicrosecondsEach(kRounds, [](int) {
                if (!CodePageDown()) ShowSourceKeepMode("big.c", 1);
              }));
  // The installed pointer refers to a local of main, so it is withdrawn before that object goes
  // away.
  InstallCodeViewServices(nullptr);
  return 0;
}
