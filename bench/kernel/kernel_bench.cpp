// Prints figures for the formatter, the tokenizer and statements typed
// through the command task's hand-off.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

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

double Seconds(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* what, long count, double seconds) {
  std::printf("%-44s %10.0f per second (%ld in %.3f s)\n", what, count / seconds, count, seconds);
}

void BenchFormatter() {
  constexpr long kCount = 500000;
  char buffer[256];
  const double s = Seconds([&] {
    for (long i = 0; i < kCount; ++i)
      FormatToBuffer(buffer, sizeof buffer, "%08lx  %-12s %5d %c", static_cast<std::uint32_t>(i), "symbol", -7, 'x');
  });
  Report("formatter: one dump-like line", kCount, s);
}

void BenchTokenizer() {
  constexpr long kCount = 500000;
  StatementBufferRecord buffer;
  const double s = Seconds([&] {
    for (long i = 0; i < kCount; ++i) Tokenize("PF 'a=&d b=&x',[1,2],3 , 4,'x,y'", buffer);
  });
  Report("tokenizer: five arguments with groups", kCount, s);
}

void BenchStatements() {
  HeadlessFrontEnd frontEnd;
  frontEnd.Install();
  OptionLine[0] = '\0';
  CreateCmdTask(CmdTaskMain);
  StepCmdTask(frontEnd, true);
  constexpr long kCount = 2000;
  const char line[] = "PF 'x=&d',1\r";
  const double s = Seconds([&] {
    for (long i = 0; i < kCount; ++i)
      for (const char* p = line; *p != '\0'; ++p) {
        SendKeyEvent(static_cast<std::uint8_t>(*p), 0, 0, 10);
        StepCmdTask(frontEnd, false);
      }
  });
  Report("statements typed key by key through the hand-off", kCount, s);
  DestroyCmdTask();
}

}  // namespace
}  // namespace melotax

int main() {
  melotax::BenchFormatter();
  melotax::BenchTokenizer();
  melotax::BenchStatements();
}
