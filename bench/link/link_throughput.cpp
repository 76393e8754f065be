// Block-read and block-write throughput through the whole link (operations,
// protocol, driver, TCP) against the simulated board, beside the raw TCP
// throughput of this machine's loopback.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "bench/bench_timing.h"
#include "link/emulator_link.h"
#include "tests/link/fake_monitor.h"
#include "tests/link/tcp_monitor_server.h"
#include "tests/support/board_process.h"
#include "tests/support/scaled_clock.h"
#include "vozuzo/direct_table.h"

using namespace melotax;

namespace {

constexpr uint32_t kBlock = 0x10000;
constexpr uint32_t kArea = 0x80100000;
constexpr size_t kRawBytes = 256u << 20;

double mbPerSecond(double bytes, double seconds) { return bytes / (1 << 20) / seconds; }

// Loopback TCP: one side writes kRawBytes, the other reads them.
double rawTcpThroughput() {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 1);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::thread reader([listener] {
    const int fd = ::accept(listener, nullptr, nullptr);
    std::vector<char> buffer(kBlock);
    size_t total = 0;
    while (total < kRawBytes) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      total += static_cast<size_t>(n);
    }
    ::close(fd);
  });
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  std::vector<char> buffer(kBlock, 0x5A);
  const auto start = bench::BenchClock::now();
  for (size_t sent = 0; sent < kRawBytes;) {
    const ssize_t n = ::write(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::close(fd);
  reader.join();
  ::close(listener);
  return mbPerSecond(kRawBytes, bench::SecondsSince(start));
}

struct LinkFigures {
  double readMbs = 0, writeMbs = 0, wordReadsPerSecond = 0;
};

LinkFigures linkThroughput(uint16_t port, int blocks) {
  ::setenv("VOZUZO_COM1", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
  melotax::test::ScaledClock clock;
  LinkEnvironment env;
  env.driver = vozuzo::directDriverTable();
  env.clock = &clock;
  env.logDirectory = std::filesystem::temp_directory_path().string();
  EmulatorLink link(env, LinkOptions{1, 1152, false, false});
  LumOpenParams params;
  LinkFigures f;
  if (link.LumOpen(params) != 1 || link.LumInit() != 0 || link.LumInit() != 0) {
    std::fprintf(stderr, "link_throughput: cannot connect (error %u)\n", params.errorCode);
    return f;
  }
  std::vector<uint8_t> buffer(kBlock, 0xA5);
  auto start = bench::BenchClock::now();
  for (int i = 0; i < blocks; ++i) {
    uint32_t length = kBlock;
    link.LumWriteMemory(MemRequest{4, kArea + (static_cast<uint32_t>(i) % 8) * kBlock}, length, buffer.data());
  }
  f.writeMbs = mbPerSecond(static_cast<double>(blocks) * kBlock, bench::SecondsSince(start));
  start = bench::BenchClock::now();
  for (int i = 0; i < blocks; ++i) {
    uint32_t length = kBlock;
    link.LumReadMemory(MemRequest{4, kArea + (static_cast<uint32_t>(i) % 8) * kBlock}, length, buffer.data());
  }
  f.readMbs = mbPerSecond(static_cast<double>(blocks) * kBlock, bench::SecondsSince(start));
  // Single words, one cache line per four words.
  constexpr int kWords = 20000;
  start = bench::BenchClock::now();
  for (int i = 0; i < kWords; ++i) {
    uint32_t value = 0;
    uint32_t length = 4;
    link.LumReadMemory(MemRequest{4, kArea + 4 * static_cast<uint32_t>(i)}, length, reinterpret_cast<uint8_t*>(&value));
  }
  f.wordReadsPerSecond = kWords / bench::SecondsSince(start);
  link.LumClose();
  if (link.monitor().linkError() != 0)
    std::fprintf(stderr, "link_throughput: link error %u\n", link.monitor().linkError());
  return f;
}

void printLink(const char* peer, const LinkFigures& f) {
  std::printf("link block read  (%s): %8.2f MB/s\n", peer, f.readMbs);
  std::printf("link block write (%s): %8.2f MB/s\n", peer, f.writeMbs);
  std::printf("link word reads  (%s): %8.0f /s\n", peer, f.wordReadsPerSecond);
}

}  // namespace

int main() {
  std::printf("raw TCP loopback        : %8.2f MB/s\n", rawTcpThroughput());
  const melotax::test::BoardProcess board;
  if (board.started())
    printLink("vr4300-board", linkThroughput(board.port(), 256));
  else
    std::printf("vr4300-board did not start\n");
  linktest::FakeMonitor monitor;
  linktest::TcpMonitorServer server(monitor);
  printLink("scripted monitor", linkThroughput(server.port(), 256));
  return 0;
}
