// Prints symbol insert and look-up rates for 100 000 symbols and the
// evaluator's expressions per second.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "symbols/database/symbol_db.h"
#include "symbols/eval/evaluator.h"

namespace {

using melotax::EvalEnvironment;

// Stands in for the target with fixed answers and ignores writes, so evaluation costs no transfer
// and gives the same results on each run.
class BenchTarget : public EvalEnvironment {
 public:
  bool ReadTarget(uint32_t address, uint8_t* out, uint32_t count) override {
    // Each byte is the low byte of its own address: four bytes read at 0x80002000 are 00 01 02 03.
    for (uint32_t i = 0; i < count; ++i) out[i] = uint8_t(address + i);
    return true;
  }
  bool WriteTarget(uint32_t, const uint8_t*, uint32_t) override { return true; }
  uint32_t ReadRegister(unsigned n) override { return n == 32 ? 0x80001000u : n; }
  void WriteRegister(unsigned, uint32_t) override {}
  unsigned Radix() override { return 16; }
};

using melotax::bench::Seconds;

void Report(const char* what, size_t count, double seconds) {
  std::printf("%-40s %10zu in %8.3f ms  %12.0f /s\n", what, count, seconds * 1000, count / seconds);
}

}  // namespace

int main() {
  constexpr size_t kSymbols = 100000;
  melotax::SymbolDb db(64);
  // Names and addresses are prepared before any timing, so building the strings doesn't count
  // towards the insert rate.
  std::vector<std::string> names;
  std::vector<uint32_t> addresses;
  std::mt19937 random(1);
  for (size_t i = 0; i < kSymbols; ++i) {
    names.push_back("symbol_" + std::to_string(i));
    // Picks word-aligned addresses from 0x80000000 to 0x80FFFFFC. Repeats can occur, so several
    // symbols may share one address.
    addresses.push_back(0x80000000u + (random() % 0x400000) * 4);
  }

  size_t failed = 0;
  Report("AddGlobalSymbol", kSymbols, Seconds([&] {
           // Add's result is summed as a failure count, so a nonzero return makes the program exit
           // with 1.
           for (size_t i = 0; i < kSymbols; ++i) failed += db.globals.Add(names[i], addresses[i], 0);
         }));
  // Must come after the inserts and before the look-ups by address, which work on the sorted
  // index.
  Report("SortSymbolIndex (comb sort)", kSymbols, Seconds([&] { db.SortSymbolIndex(); }));

  // Gathers something from each look-up and evaluation and is printed at the end, so the compiler
  // can't drop the work as unused. Unsigned overflow simply wraps.
  uint32_t sink = 0;
  Report("FindGlobalSymbol by name", kSymbols, Seconds([&] {
           for (size_t i = 0; i < kSymbols; ++i) sink += db.globals.Find(names[i], melotax::NameMatchMode::Default);
         }));
  Report("FindSymbolIndexByAddress", kSymbols, Seconds([&] {
           // The added 2 falls inside a word, and symbols lie on word boundaries, so no query
           // matches an address exactly; each has to find the nearest symbol below.
           for (size_t i = 0; i < kSymbols; ++i) sink += db.globals.FindIndexByAddress(addresses[i] + 2);
         }));
  Report("AddressToSymbol with offset", kSymbols, Seconds([&] {
           // The result is dereferenced unchecked, which relies on each queried address having a
           // symbol at or below it, namely the one it was made from.
           for (size_t i = 0; i < kSymbols; ++i) sink += uint32_t(db.AddressToSymbol(addresses[i] + 2, true)->size());
         }));

  // A separate database with one symbol keeps the 100000 names above out of the evaluator's
  // figures.
  melotax::SymbolDb small(8);
  small.globals.Add("counter", 0x80002000u, melotax::BasicType(melotax::kInt));
  small.SortSymbolIndex();
  BenchTarget target;
  melotax::Evaluator evaluator(small, target);
  constexpr size_t kExpressions = 100000;
  Report("numeric: (1+2)*3-counter/4", kExpressions, Seconds([&] {
           // The radix is 16, but the literals here are single digits below 8 and mean the same in
           // decimal.
           for (size_t i = 0; i < kExpressions; ++i)
             sink += evaluator.EvaluateNumberArgument("(1+2)*3-counter/4").value;
         }));
  Report("C: counter*2 + (char)counter - 7", kExpressions, Seconds([&] {
           // One record is reused for all the evaluations, so its construction is not counted in
           // each.
           melotax::ValueRecord v;
           for (size_t i = 0; i < kExpressions; ++i) {
             evaluator.EvaluateExpression(v, 0x80001000u, "counter*2 + (char)counter - 7", false);
             sink += v.value;
           }
         }));
  std::printf("(failed inserts %zu, checksum %u)\n", failed, sink);
  return failed ? 1 : 0;
}
