// Wall-clock timing for the benchmarks.
#pragma once

#include <chrono>
#include <cstdio>

namespace melotax::bench {

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point start) {
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Seconds the work takes.
template <typename Work>
double Seconds(Work&& work) {
  const BenchClock::time_point start = BenchClock::now();
  work();
  return SecondsSince(start);
}

// Microseconds each of `count` calls of work(i) takes on average.
template <typename Work>
double MicrosecondsEach(int count, Work&& work) {
  return Seconds([&] {
           for (int i = 0; i < count; ++i) work(i);
         }) *
         1e6 / count;
}

// One line of figures: how many times a second the operation ran.
inline void PrintRate(const char* what, long count, double seconds) {
  std::printf("%-44s %10.0f per second (%ld in %.3f s)\n", what, count / seconds, count, seconds);
}

}  // namespace melotax::bench
