// The expression evaluator: any text as a numeric command argument (plain
// and restricted) and as a C expression (with and without assignment) over a
// small loaded program with globals of every kind, scopes and a target memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "symbols/eval/evaluator.h"
#include "tests/symbols/sample_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  melotax::sample::SampleProgram program;
  program.target.radix = data[0] & 0x10 ? 10 : 16;
  melotax::Evaluator evaluator(program.db, program.target);
  switch (data[0] & 3) {
    case 0:
      evaluator.EvaluateNumberArgument(text);
      break;
    case 1:
      evaluator.EvaluateNumberArgument(text, true);
      break;
    default: {
      melotax::ValueRecord value;
      evaluator.EvaluateExpression(value, program.target.registers[32], text, (data[0] & 3) == 3);
      break;
    }
  }
  return 0;
}
