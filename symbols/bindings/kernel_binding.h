// The symbol database and the expression evaluator as the command task sees
// them: one database, one evaluator, and the kernel's hooks that reach them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "symbols/database/symbol_db.h"
#include "symbols/eval/evaluator.h"

namespace melotax {

// Target access for the evaluator. The emulator link, the register image and
// the call-stack walker fill these in when they start; until then target
// memory reads fail (an evaluation error) and registers read 0.
struct EvaluatorTargetHooks {
  std::function<bool(uint32_t address, uint8_t* out, uint32_t count)> readTarget = [](uint32_t, uint8_t*, uint32_t) {
    return false;
  };
  std::function<bool(uint32_t address, const uint8_t* data, uint32_t count)> writeTarget =
      [](uint32_t, const uint8_t*, uint32_t) { return false; };
  // A program load's writes: block transfers, which the memory map does not guard.
  std::function<bool(uint32_t address, const uint8_t* data, uint32_t count)> writeProgram =
      [](uint32_t, const uint8_t*, uint32_t) { return false; };
  // Registers 0-31, then PC (32), HI (33), LO (34) of the register image.
  std::function<uint32_t(unsigned n)> readRegister = [](unsigned) { return 0u; };
  std::function<void(unsigned n, uint32_t value)> writeRegister = [](unsigned, uint32_t) {};
  // Registers as seen from the frame being examined; empty: readRegister.
  std::function<uint32_t(unsigned n)> frameRegister;
  std::function<std::optional<uint32_t>(unsigned n)> savedRegisterSlot = [](unsigned) {
    return std::optional<uint32_t>();
  };
  std::function<std::optional<uint64_t>(unsigned n)> readFpuRegister = [](unsigned) {
    return std::optional<uint64_t>();
  };
  std::function<std::optional<ActiveFrame>(uint32_t codeAddress)> findActiveFrame = [](uint32_t) {
    return std::optional<ActiveFrame>();
  };
  std::function<std::optional<uint32_t>(unsigned n)> frameArgumentWord = [](unsigned) {
    return std::optional<uint32_t>();
  };
  std::function<std::optional<uint32_t>(const std::string& file, uint32_t fromLine, std::string_view name)>
      findFunctionHeading = [](const std::string&, uint32_t, std::string_view) { return std::optional<uint32_t>(); };
  // The file the code window shows; none: the program's first source file.
  std::function<std::optional<std::string>()> codeWindowFile = [] { return std::optional<std::string>(); };
};
extern EvaluatorTargetHooks EvalTargetHooks;

// Runs after every reset of the symbol database (start-up, program load): the
// code view shows nothing until it is told what to show. The code view adds
// its own forgetting (file name, view history) here.
extern std::function<void()> AfterSymbolReset;

// Installs the symbol subsystem into the kernel: Hooks.InitSymbolDb creates
// the database from the start-up options, Hooks.AfterCommand sorts the symbol
// index after every command (a module table without room raises message 45),
// and every numeric argument is evaluated by the expression evaluator. It also
// installs the DEF command, hands the #define texts to the settings file,
// follows OPTION's case mode and gives name completion the global symbols.
void InstallSymbolHooks();

// The DEF and #DEFINE commands (reads its argument at ParseCursor).
void DefineCommand();

// The database and the evaluator (created on first use when InitSymbolDb has
// not run yet).
SymbolDb& Symbols();
Evaluator& ExpressionEvaluator();
// The evaluator's view of the target and the command state.
EvalEnvironment& EvaluatorEnvironment();

}  // namespace melotax
