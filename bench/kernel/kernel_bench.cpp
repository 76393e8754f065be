// Prints figures for the formatter, the tokenizer and statements typed
// through the command task's hand-off.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "bench/bench_timing.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/format.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/headless_front_end.h"

namespace melotax {
namespace {

using bench::PrintRate;
using bench::Seconds;

void BenchFormatter() {
  constexpr long kCount = 500000;
  char buffer[256];
  const double s = Seconds([&] {
    for (long i = 0; i < kCount; ++i)
      FormatToBuffer(buffer, sizeof buffer, "%08lx  %-12s %5d %c", static_cast<std::uint32_t>(i), "symbol", -7, 'x');
  });
  PrintRate("formatter: one dump-like line", kCount, s);
}

void BenchTokenizer() {
  constexpr long kCount = 500000;
  StatementBufferRecord buffer;
  const double s = Seconds([&] {
    // Commas and blanks inside the quotes and brackets belong to their argument, so the five are
    // 'a=&d b=&x', [1,2], 3, 4 and 'x,y'. The same record is filled again each round.
    for (long i = 0; i < kCount; ++i) Tokenize("PF 'a=&d b=&x',[1,2],3 , 4,'x,y'", buffer);
  });
  PrintRate("tokenizer: five arguments with groups", kCount, s);
}

void BenchStatements() {
  HeadlessFrontEnd frontEnd;
  frontEnd.Install();
  OptionLine[0] = '\0';
  CreateCmdTask(CmdTaskMain);
  // This first step passes true and stays outside the measurement; the steps in the loop pass
  // false.
  StepCmdTask(frontEnd, true);
  constexpr long kCount = 2000;
  // The carriage return ends the statement as the Enter key would. With it the line is 12 keys, so
  // 2000 statements make 24000 events and as many steps.
  const char line[] = "PF 'x=&d',1\r";
  const double s = Seconds([&] {
    for (long i = 0; i < kCount; ++i)
      for (const char* p = line; *p != '\0'; ++p) {
        // One step follows each key, so the figure includes a hand-off for every character and not
        // just for every statement.
        SendKeyEvent(static_cast<std::uint8_t>(*p), 0, 0, 10);
        StepCmdTask(frontEnd, false);
      }
  });
  PrintRate("statements typed key by key through the hand-off", kCount, s);
  // The task is destroyed while frontEnd, which its steps were given, still exists.
  DestroyCmdTask();
}

}  // namespace
}  // namespace melotax

int main() {
  melotax::BenchFormatter();
  melotax::BenchTokenizer();
  melotax::BenchStatements();
}
