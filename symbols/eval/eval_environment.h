// What the evaluator needs from the rest of the debugger: target memory,
// the register image, the command state and the call-stack walker. The
// command task implements it; tests use fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "symbols/database/scopes.h"

namespace melotax {

class EvalEnvironment : public FrameSource {
 public:
  // Target memory through the memory layer; false when it cannot be reached
  // (the evaluator then fails with a syntax error code). An implementation
  // may instead throw its own abort exception, which the evaluator lets pass.
  virtual bool ReadTarget(uint32_t address, uint8_t* out, uint32_t count) = 0;
  virtual bool WriteTarget(uint32_t address, const uint8_t* data, uint32_t count) = 0;

  // The register image: 0-31, then PC (32), HI (33), LO (34).
  virtual uint32_t ReadRegister(unsigned number) = 0;
  virtual void WriteRegister(unsigned number, uint32_t value) = 0;
  // Registers as seen from the frame being examined, and the stack slot in
  // which an inner frame saved a register (none: the register itself holds it).
  virtual uint32_t FrameRegister(unsigned number) { return ReadRegister(number); }
  virtual std::optional<uint32_t> SavedRegisterSlot(unsigned number) { return std::nullopt; }

  // Register variables numbered 32 and above live in FPU register n - 32;
  // none when the FPU image is not available.
  virtual std::optional<uint64_t> ReadFpuRegister(unsigned n) { return std::nullopt; }

  // Command state: the N radix, the previous statement's error code, the run state.
  virtual unsigned Radix() = 0;
  virtual uint16_t LastErrorCode() { return 0; }
  virtual uint32_t TargetRunState() { return 0; }

  // ?n: argument word n of the function at the PC, none when n is not below
  // its argument count.
  virtual std::optional<uint32_t> FrameArgumentWord(unsigned n) { return std::nullopt; }
  // The source line, searched backwards from fromLine (at most 40 lines),
  // on which name stands followed by '(' — a function's heading.
  virtual std::optional<uint32_t> FindFunctionHeading(const std::string& file, uint32_t fromLine,
                                                      std::string_view name) {
    return std::nullopt;
  }
  // The source file the code window shows, for ".line" constants; none:
  // the first file of the program.
  virtual std::optional<std::string> CodeWindowFile() { return std::nullopt; }
  std::optional<ActiveFrame> FindActiveFrame(uint32_t codeAddress) override { return std::nullopt; }
};

}  // namespace melotax
