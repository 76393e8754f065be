/*
 * Walks the target's call stack through one shared CallStack and hands the result on as text
 * lines, a return address, argument words or an active frame. The walker is built on first use,
 * and Prepared() sets toolchain and highlight before a walk. BuildBacktraceLines fills
 * preparedLines, which GetBacktraceLine and BacktraceCommand then read. Walks are refused while
 * the target runs or without a toolchain, since they work on the register image and target memory
 * of a stopped program.
 */
#include "debug/stack/backtrace.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "access/register_image.h"
#include "access/target_memory.h"
#include "kernel/input/key_input.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/symbol_listing.h"
#include "symbols/eval/value_format.h"

namespace melotax {

namespace {

constexpr std::uint16_t kNoToolchain = 16;
constexpr std::uint16_t kTargetRunning = 1;

class ImageTarget final : public CallStackTarget {
 public:
  // A register number past the end of the image reads as 0 instead of running off the array.
  std::uint32_t Register(unsigned n) override { return n < RegisterImage.low.size() ? RegisterImage.low[n] : 0; }
  std::uint32_t ReadWord(std::uint32_t address) override { return ReadTarget32(address); }
  // The key is polled only while InCmdTask is set; a walk made elsewhere gets no break request
  // from here.
  bool BreakRequested() override { return InCmdTask != 0 && CheckBreakKey() != 0; }
};

// The frame's parameters as the back-trace shows them: name = compact value.
std::string ListFrameArguments(std::uint32_t functionBlock, const ActiveFrame& frame) {
  StringTextSink out(kBacktraceLineWidth);
  Evaluator& evaluator = ExpressionEvaluator();
  // The frame base has to be in place before the lister evaluates parameters, because their values
  // are taken relative to this frame.
  evaluator.Access().SetFrameBase(frame.frameBase);
  ValueFormatter formatter(Symbols(), EvaluatorEnvironment(), evaluator.Access(), out);
  SymbolLister lister(Symbols(), EvaluatorEnvironment(), evaluator.Access(), formatter, out, [] { return false; });
  lister.listingMode = kListingBacktrace;
  lister.ListScopeSymbols(functionBlock, frame, "", false);
  return out.Text();
}

struct Walker {
  // Declared before stack: members are built in order, so target exists when the constructor
  // passes it on, and it is destroyed after stack.
  ImageTarget target;
  CallStack stack;
  explicit Walker(SymbolDb& db) : stack(db, target, &ListFrameArguments) {}
};

SymbolDb* walkedDb = nullptr;
std::unique_ptr<Walker> walker;
std::vector<std::string> preparedLines;

// Each use starts from the current toolchain and side.
CallStack& Prepared() {
  CallStack& stack = Backtrace();
  stack.SetToolchain(ToolchainKind);
  stack.SetHighlight(InCmdTask != 0);
  return stack;
}

void Print(const std::string& text) {
  for (char c : text) ConsolePutc(c);
}

}  // namespace

CallStack& Backtrace() {
  SymbolDb& db = Symbols();
  // The database's address is the key. Another database replaces the walker together with its
  // overlay, so a CallStack reference must not be kept across such a change.
  if (!walker || walkedDb != &db) {
    walker = std::make_unique<Walker>(db);
    walkedDb = &db;
  }
  return walker->stack;
}

bool BacktraceAvailable() { return ToolchainKind != kNoToolchain && (TargetRunState & kTargetRunning) == 0; }

int BuildBacktraceLines() {
  // Cleared before the checks, so a refused build leaves no lines of an earlier stop for
  // GetBacktraceLine to return.
  preparedLines.clear();
  if (!BacktraceAvailable() || Symbols().globals.Count() == 0) return 0;
  CallStack& stack = Prepared();
  RunUnderNestedErrorTrap([&] {
    stack.Start();
    while (static_cast<int>(preparedLines.size()) < kBacktraceLineLimit) {
      std::string line;
      if (stack.Step(kStepTextLine | kStepLinePrefix, &line) == 0) break;
      // The longest line kept is one character short of kBacktraceLineWidth; a line of exactly
      // that width loses its last character.
      if (line.size() >= kBacktraceLineWidth) line.resize(kBacktraceLineWidth - 1);
      preparedLines.push_back(std::move(line));
      // Tested after the line is stored, so the line at which the walk stopped is still shown.
      if (stack.State().stopped) break;
    }
  });
  return static_cast<int>(preparedLines.size());
}

std::string GetBacktraceLine(int n) {
  return n >= 0 && n < static_cast<int>(preparedLines.size()) ? preparedLines[static_cast<std::size_t>(n)]
                                                              : std::string();
}

void BacktraceCommand() {
  if (ToolchainKind == kNoToolchain || Symbols().globals.Count() == 0) return;
  const int count = BuildBacktraceLines();
  if (count == 0) return;
  ConsolePutc('\n');
  // Only the innermost calls when there are more than the pane has rows.
  const int shown = std::min(count, std::max(1, static_cast<int>(CmdRows) - 1));
  // Index 0 is the innermost call, so counting down prints it last. With 40 lines and CmdRows at
  // 25, shown is 24 and indexes 23 to 0 are printed.
  for (int i = shown - 1; i >= 0; --i) {
    Print(preparedLines[static_cast<std::size_t>(i)]);
    ConsolePutc('\n');
    if (CheckBreakKey()) break;
  }
}

bool PrintStopBacktraceLine() {
  if (!BacktraceAvailable()) return false;
  CallStack& stack = Prepared();
  stack.Start();
  std::string line;
  // Only the first step after Start is taken, so one frame is reported; on false nothing has been
  // printed.
  if (stack.Step(kStepStopReport, &line) == 0) return false;
  Print(line);
  return true;
}

std::optional<std::uint32_t> CallerReturnAddress() {
  if (!BacktraceAvailable()) return std::nullopt;
  CallStack& stack = Prepared();
  // FramePc is read only after FindCallerReturn has moved the walk to the caller. An address
  // outside program code counts as no caller.
  if (stack.FindCallerReturn() == 0 || !stack.InProgramCode(stack.FramePc())) return std::nullopt;
  return stack.FramePc();
}

std::optional<std::uint32_t> FrameArgumentWord(unsigned n) {
  if (!BacktraceAvailable()) return std::nullopt;
  CallStack& stack = Prepared();
  const int count = stack.FindCallerReturn();
  // The last unit of the count is not an argument word: with a count of 3, n may be 0 or 1.
  if (count == 0 || n + 1 >= static_cast<unsigned>(count)) return std::nullopt;
  return stack.ReadFrameWord(n);
}

// Patches bytes already read from target memory with the overlay's argument words. The overlay
// applies only while pc and sp equal the values stored with it; after the target has moved on,
// bytes stay untouched. No walker is created here, since without one there is no overlay.
void CoverArgumentArea(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count) {
  if (!walker) return;
  const std::optional<ArgumentOverlay>& overlay = walker->stack.Overlay();
  if (!overlay || overlay->pc != RegisterImage.pc() || overlay->sp != RegisterImage.sp()) return;
  const bool little = Symbols().settings.targetLittleEndian;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Unsigned subtraction turns an address below the base into a very large offset, so the single
    // comparison below rejects bytes on either side of the area.
    const std::uint32_t offset = address + i - overlay->base;
    if (offset >= 4 * overlay->words.size()) continue;
    const std::uint32_t word = overlay->words[offset / 4];
    // Offset 5 is byte 1 of words[1]: a little-endian target takes it with a shift of 8, a
    // big-endian one with a shift of 16.
    const std::uint32_t byte = little ? offset % 4 : 3 - offset % 4;
    bytes[i] = static_cast<std::uint8_t>(word >> (8 * byte));
  }
}

std::optional<ActiveFrame> FindActiveFrame(std::uint32_t codeAddress) {
  if (!BacktraceAvailable()) return std::nullopt;
  return Prepared().FindActiveFrame(codeAddress);
}

}  // namespace melotax
