// Prints the time to load a large program (sections, symbols, DWARF scopes,
// types and lines) beside gdb-multiarch reading all symbols of the same file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_timing.h"
#include "symbols/readers/load_object.h"

namespace {

// Accepts the program's bytes without storing them, so the measured time holds the reading and
// symbol work but no transfer to a target.
class NullTarget : public melotax::LoadTarget {
 public:
  bool WriteBlock(uint32_t, const uint8_t*, uint32_t count) override {
    written += count;
    return true;
  }
  void SetPc(uint32_t) override {}
  uint64_t written = 0;
};

using melotax::bench::Seconds;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s program.elf\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  constexpr int kRounds = 5;
  double best = 1e9;
  uint32_t globals = 0, scopes = 0, types = 0, modules = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Each round loads into a fresh database, so no round finds symbols left by the one before.
    // Building it stays outside the measured time.
    melotax::SymbolDb db(64);
    db.settings.targetLittleEndian = false;
    NullTarget target;
    melotax::LoadContext ctx(db, target);
    melotax::LoadResult result;
    const double took = Seconds([&] {
      result = melotax::LoadObjectFile(ctx, path, true);
      // Sorting the index is measured with the load.
      db.SortSymbolIndex();
    });
    if (!result.Ok()) {
      std::fprintf(stderr, "load failed (%d), detail %d\n", int(result.code), int(result.detail));
      return 1;
    }
    // Keeps the fastest round, the one least disturbed by other activity on the machine. The
    // counts below are simply those of the last round.
    best = took < best ? took : best;
    globals = db.globals.Count();
    scopes = db.scopes.Count();
    types = db.types.DerivedCount();
    modules = db.modules.Count();
  }
  std::printf("load %s: best of %d %.1f ms (%u globals, %u scope records, %u types, %u source files)\n", path.c_str(),
              kRounds, best * 1000, globals, scopes, types, modules);

  // -readnow makes gdb expand full symbol tables at once instead of on demand, which makes the
  // work comparable; -nx keeps the user's init files out of it.
  std::string gdb = "gdb-multiarch -batch -nx -readnow -ex 'info line main' '" + path + "' >/dev/null 2>&1";
  int status = 0;
  // This includes starting the shell and gdb itself, and it is a single run, not a best of five.
  const double gdbTook = Seconds([&] { status = std::system(gdb.c_str()); });
  if (status == 0)
    std::printf("gdb-multiarch -batch -readnow, same file: %.1f ms\n", gdbTook * 1000);
  else
    std::printf("gdb-multiarch not available (status %d)\n", status);
  return 0;
}
