// Prints figures for the scroll-back ring: appending console bytes, walking
// lines, and paging the command pane from the end to the top and back.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/bench_timing.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/screen/text_screen.h"

namespace melotax {
namespace {

using bench::PrintRate;
using bench::Seconds;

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
  PrintRate("ring: append a 40-byte line", kLines, s);
}

void BenchWalk() {
  FillRing();
  constexpr long kWalks = 2000;
  const double s = Seconds([] {
    for (long i = 0; i < kWalks; ++i) RingMoveLines(-10000, ScrollbackRing.lineStart);
  });
  PrintRate("ring: walk back over every line", kWalks, s);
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
  PrintRate("pane: page of 39 lines through a full ring", pages, s);
}

}  // namespace
}  // namespace melotax

int main() {
  melotax::BenchAppend();
  melotax::BenchWalk();
  melotax::BenchPaging();
  return 0;
}
