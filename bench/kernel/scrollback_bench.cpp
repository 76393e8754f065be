// Prints figures for the scroll-back ring: appending console bytes, walking
// lines, and paging the command pane from the end to the top and back.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/screen/text_screen.h"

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

// A full ring of dump-like lines, the prompt as the current line.
void FillRing() {
  ResetScrollbackRing();
  const std::string line = "80001000  00 11 22 33 44 55 66 77-88 99 AA BB CC DD EE FF  ................";
  for (int i = 0; i < 400; ++i) {
    for (const char ch : line) RingAppend(ch);
    RingAppend('\n');
  }
  RingAppend('>');
}

void BenchAppend() {
  constexpr long kLines = 200000;
  const double s = Seconds([] {
    for (long i = 0; i < kLines; ++i) {
      for (const char ch : "a line of console output of some 40 bytes") RingAppend(ch);
      RingAppend('\n');
    }
  });
  Report("ring: append a 40-byte line", kLines, s);
}

void BenchWalk() {
  FillRing();
  constexpr long kWalks = 2000;
  const double s = Seconds([] {
    for (long i = 0; i < kWalks; ++i) RingMoveLines(-10000, ScrollbackRing.lineStart);
  });
  Report("ring: walk back over every line", kWalks, s);
}

void BenchPaging() {
  InitTextScreen();  // also empties the ring
  FillRing();
  CurrentScreenWindow = ScreenConsole;
  WindowTop = 20;
  WindowBottom = 60;
  constexpr long kRounds = 100;
  long pages = 0;
  const double s = Seconds([&] {
    for (long i = 0; i < kRounds; ++i) {
      while (PageUpPane(0) != 3) ++pages;
      while (PageDownPane(0) != 3) ++pages;
    }
  });
  Report("pane: page of 39 lines through a full ring", pages, s);
}

}  // namespace
}  // namespace melotax

int main() {
  melotax::BenchAppend();
  melotax::BenchWalk();
  melotax::BenchPaging();
  return 0;
}
