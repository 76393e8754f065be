// The link against the raw wire: word reads, 4 KB block reads and 256-byte
// acknowledged block writes through the whole link (operations, protocol,
// driver, TCP, the simulated board), each beside the raw TCP exchange of the
// same shape measured in the same run, and their ratios.
//
//   link_throughput [--board-port P] [--anchor-port P] [--seconds S]
//
//   --board-port P   use the board already listening on 127.0.0.1:P instead
//                    of starting one on a free port
//   --anchor-port P  the raw exchanges' peer listens on P (default: a free port)
//   --seconds S      time of each measurement (default 0.3); each is taken
//                    five times, alternating link and anchor, best kept
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/link/tcp_anchor.h"
#include "link/emulator_link.h"
#include "tests/support/board_process.h"
#include "tests/support/scaled_clock.h"
#include "vozuzo/direct_table.h"

using namespace melotax;
using melotax::bench::BenchClock;

namespace {

constexpr uint32_t kArea = 0x80100000;
constexpr uint32_t kAreaBytes = 0x100000;
constexpr int kRounds = 5;

struct Settings {
  uint16_t boardPort = 0;
  uint16_t anchorPort = 0;
  double seconds = 0.3;
};

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    if (arg == "--board-port")
      s.boardPort = static_cast<uint16_t>(std::atoi(argv[++i]));
    else if (arg == "--anchor-port")
      s.anchorPort = static_cast<uint16_t>(std::atoi(argv[++i]));
    else if (arg == "--seconds")
      s.seconds = std::atof(argv[++i]);
    else
      return false;
  }
  return s.seconds > 0;
}

// Operations per second: `operation(i)` repeated for about `seconds`.
double rate(double seconds, const std::function<bool(uint32_t)>& operation) {
  const auto start = BenchClock::now();
  const auto end = start + std::chrono::duration_cast<BenchClock::duration>(std::chrono::duration<double>(seconds));
  uint32_t done = 0;
  while (BenchClock::now() < end && operation(done)) ++done;
  return done / melotax::bench::SecondsSince(start);
}

struct Figure {
  const char* linkName;
  const char* anchorName;
  double target;
  std::function<double()> link;
  std::function<double()> anchor;
  double bestLink = 0, bestAnchor = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) {
    std::fprintf(stderr, "usage: link_throughput [--board-port P] [--anchor-port P] [--seconds S]\n");
    return 2;
  }
  try {
    std::unique_ptr<test::BoardProcess> board;
    uint16_t port = settings.boardPort;
    if (port == 0) {
      board = std::make_unique<test::BoardProcess>();
      if (!board->started()) throw std::runtime_error("vr4300-board did not start");
      port = board->port();
    }
    ::setenv("VOZUZO_COM1", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
    test::ScaledClock clock;
    LinkEnvironment env;
    env.driver = vozuzo::directDriverTable();
    env.clock = &clock;
    env.logDirectory = std::filesystem::temp_directory_path().string();
    EmulatorLink link(env, LinkOptions{1, 1152, false, false});
    LumOpenParams params;
    if (link.LumOpen(params) != 1 || link.LumInit() != 0 || link.LumInit() != 0)
      throw std::runtime_error("cannot connect to the board (error " + std::to_string(params.errorCode) + ")");
    melotax::bench::TcpAnchor anchor(settings.anchorPort);

    std::vector<uint8_t> buffer(4096, 0xA5);
    const double s = settings.seconds;
    // Each word read is in a line of its own, so the link's 16-byte line
    // cache never serves it: one 'P' request (9 bytes) and 17 bytes back.
    Figure figures[] = {
        {"word reads", "1-byte ping-pongs", 0.7,
         [&] {
           return rate(s, [&](uint32_t i) {
             uint32_t value = 0, length = 4;
             return link.LumReadMemory(MemRequest{4, kArea + (16 * i) % kAreaBytes}, length,
                                       reinterpret_cast<uint8_t*>(&value)) == 0;
           });
         },
         [&] { return anchor.exchangesPerSecond(1, 1, s); }},
        {"4 KB block reads", "9-byte requests with 4 KB + 1 back", 0.8,
         [&] {
           return rate(s, [&](uint32_t i) {
             uint32_t length = 4096;
             return link.LumReadMemory(MemRequest{4, kArea + (4096 * i) % kAreaBytes}, length, buffer.data()) == 0;
           });
         },
         [&] { return anchor.exchangesPerSecond(9, 4097, s); }},
        {"256-byte block writes", "9 + 256 bytes with a 1-byte ack", 0.8,
         [&] {
           return rate(s, [&](uint32_t i) {
             uint32_t length = 256;
             return link.LumWriteMemory(MemRequest{4, kArea + (256 * i) % kAreaBytes}, length, buffer.data()) == 0;
           });
         },
         [&] { return anchor.exchangesPerSecond(265, 1, s); }},
    };
    for (int round = 0; round < kRounds; ++round) {
      for (Figure& f : figures) {
        f.bestLink = std::max(f.bestLink, f.link());
        f.bestAnchor = std::max(f.bestAnchor, f.anchor());
      }
    }
    if (link.monitor().linkError() != 0)
      throw std::runtime_error("link error " + std::to_string(link.monitor().linkError()));
    link.LumClose();
    for (const Figure& f : figures) {
      std::printf("link %-22s %9.0f /s   raw %-35s %9.0f /s   ratio %.2f (aim >= %.1f)\n", f.linkName, f.bestLink,
                  f.anchorName, f.bestAnchor, f.bestLink / f.bestAnchor, f.target);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "link_throughput: %s\n", e.what());
    return 1;
  }
  return 0;
}
