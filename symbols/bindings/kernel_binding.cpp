/*
 * Joins the symbol database and the expression evaluator to the command kernel. One
 * SymbolSubsystem owns both, along with the environment through which the evaluator reaches target
 * memory, registers and command state. InstallSymbolHooks registers the entry points; the
 * subsystem itself appears when InitSymbolDb runs or at the first call that needs it. A later
 * InitSymbolDb replaces the whole object, so references from Symbols() or ExpressionEvaluator()
 * must not be kept across it.
 */
#include "symbols/bindings/kernel_binding.h"

#include <algorithm>
#include <memory>

#include "kernel/input/key_hooks.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/macro_error.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/option_command.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"
#include "symbols/bindings/symbol_statement.h"
#include "symbols/bindings/wildcard.h"

namespace melotax {

EvaluatorTargetHooks EvalTargetHooks;
std::function<void()> AfterSymbolReset = [] { CodeViewMode = 0; };

namespace {

// The evaluator's view of the kernel's command state and of the target hooks.
class KernelEnvironment : public EvalEnvironment {
 public:
  bool ReadTarget(uint32_t address, uint8_t* out, uint32_t count) override {
    return EvalTargetHooks.readTarget(address, out, count);
  }
  bool WriteTarget(uint32_t address, const uint8_t* data, uint32_t count) override {
    return EvalTargetHooks.writeTarget(address, data, count);
  }
  uint32_t ReadRegister(unsigned n) override { return EvalTargetHooks.readRegister(n); }
  void WriteRegister(unsigned n, uint32_t value) override { EvalTargetHooks.writeRegister(n, value); }
  // frameRegister is the one hook that starts empty, and calling an empty std::function throws, so
  // it is tested first and readRegister used instead.
  uint32_t FrameRegister(unsigned n) override {
    return EvalTargetHooks.frameRegister ? EvalTargetHooks.frameRegister(n) : EvalTargetHooks.readRegister(n);
  }
  std::optional<uint32_t> SavedRegisterSlot(unsigned n) override { return EvalTargetHooks.savedRegisterSlot(n); }
  std::optional<uint64_t> ReadFpuRegister(unsigned n) override { return EvalTargetHooks.readFpuRegister(n); }
  unsigned Radix() override { return melotax::Radix; }
  uint16_t LastErrorCode() override { return melotax::LastErrorCode; }
  uint32_t TargetRunState() override { return melotax::TargetRunState; }
  std::optional<uint32_t> FrameArgumentWord(unsigned n) override { return EvalTargetHooks.frameArgumentWord(n); }
  std::optional<uint32_t> FindFunctionHeading(const std::string& file, uint32_t fromLine,
                                              std::string_view name) override {
    return EvalTargetHooks.findFunctionHeading(file, fromLine, name);
  }
  std::optional<std::string> CodeWindowFile() override { return EvalTargetHooks.codeWindowFile(); }
  std::optional<ActiveFrame> FindActiveFrame(uint32_t codeAddress) override {
    return EvalTargetHooks.findActiveFrame(codeAddress);
  }
};

struct SymbolSubsystem {
  // Members are built in declaration order: db and environment must stay above evaluator, whose
  // constructor is given both.
  explicit SymbolSubsystem(unsigned limit) : db(limit), evaluator(db, environment) {}
  SymbolDb db;
  KernelEnvironment environment;
  Evaluator evaluator;
};

std::unique_ptr<SymbolSubsystem> subsystem;

void CreateSymbolDb() {
  // The limit is held between 4 and kMaxArenas - 1; a start-up value of 2, for example, becomes 4.
  unsigned limit = unsigned(std::clamp<uint32_t>(SymbolArenaLimit, 4, SymbolArena::kMaxArenas - 1));
  subsystem = std::make_unique<SymbolSubsystem>(limit);
  // The lambda looks up AfterSymbolReset at each reset, so a function assigned to it later still
  // runs; storing its present value would freeze the default.
  subsystem->db.onReset = [] { AfterSymbolReset(); };
  // These are copies of the start-up options; of the four, CaseModeChanged below later updates
  // caseSensitive alone.
  SymbolSettings& settings = subsystem->db.settings;
  settings.gccExtFlag = GccExtFlag != 0;
  settings.defaultSourceExt = DefaultSourceExt;
  settings.targetLittleEndian = TargetLittleEndian != 0;
  settings.caseSensitive = CaseSensitive != 0;
}

void InstallKernelServices() {
  SetCommandHandler(CommandCode::Define, &DefineCommand);
  KeyHooks.DefineTexts = [] { return Symbols().defines.Texts(); };
  KeyHooks.RestoreDefineTexts = [](const std::vector<std::string>& texts) {
    DefineMacros& defines = Symbols().defines;
    // Cleared first, so the restored texts replace the current macros rather than join them.
    defines.Clear();
    for (const std::string& text : texts)
      if (!text.empty()) defines.Define(text);
  };
  KeyHooks.CaseModeChanged = [](bool caseSensitive) { Symbols().settings.caseSensitive = caseSensitive; };
  KeyHooks.GlobalSymbolCount = [] { return Symbols().globals.Count(); };
  KeyHooks.GlobalSymbolNameAtRank = [](uint32_t rank) {
    GlobalSymbolTable& globals = Symbols().globals;
    // Ranks run from 0 to Count() - 1, and a rank past the end gives an empty name. Name() is
    // given the record number plus one.
    return rank < globals.Count() ? globals.Name(globals.RecordAtRank(rank) + 1) : std::string();
  };
  // Symbol-name completion (the symbol list of the line editor) matches as the ? listing does.
  KeyHooks.WildcardMatch = [](const char* pattern, const char* name) {
    return WildcardMatch(pattern, name, Symbols().settings.caseSensitive) != kNoMatch;
  };
}

SymbolSubsystem& Subsystem() {
  if (!subsystem) CreateSymbolDb();
  return *subsystem;
}

uint32_t EvaluateNumberArgument(const char* text, const char** end) {
  NumberResult result = Subsystem().evaluator.EvaluateNumberArgument(text);
  // ErrorFlag is written only on failure: a good number leaves an earlier error standing, so a
  // caller wanting this number's own outcome clears the flag first.
  if (result.error) ErrorFlag = result.error;
  *end = text + result.consumed;
  return result.value;
}

}  // namespace

SymbolDb& Symbols() { return Subsystem().db; }
Evaluator& ExpressionEvaluator() { return Subsystem().evaluator; }
EvalEnvironment& EvaluatorEnvironment() { return Subsystem().environment; }

void InstallSymbolHooks() {
  Hooks.InitSymbolDb.Add("symbols", [] {
    CreateSymbolDb();
    // CreateSymbolDb only connects onReset and does not fire it, hence the direct call.
    AfterSymbolReset();  // the new database starts reset
  });
  Hooks.AfterCommand.Add("symbols", [] {
    if (Symbols().SortSymbolIndex() != 0) MacroError(45);
  });
  SetNumberEvaluator(&EvaluateNumberArgument);
  Hooks.SymbolStatement = SymbolStatement;
  InstallKernelServices();
}

}  // namespace melotax
