// Breaking into an endless loop with Esc, again and again, through
// melotax-script against the simulated board: every Esc stops the program
// where it counts, with a stop report and fresh registers, and the next G
// goes on counting. Four boards run at once: both byte orders, with the
// system-call service on (the loop follows a greeting through it) and off.
// The whole session outgrows the command pane; the output copy of ">" keeps it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "board/elf_image.h"
#include "tests/support/board_session.h"
#include "tests/support/file_text.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

constexpr int kTries = 50;
constexpr const char* kCopyFile = "session.txt";
// The counting loop lies in main's first 64 bytes.
constexpr std::uint32_t kMainBytes = 0x40;

struct BreakInCase {
  bool littleEndian;
  bool systemCalls;
};

std::string CaseName(const BreakInCase& c) {
  return std::string(c.littleEndian ? "little-endian" : "big-endian") + (c.systemCalls ? ", calls on" : ", calls off");
}

std::string Keys(const BreakInCase& c) {
  std::string keys = std::string("> ") + kCopyFile + "\nL " + MipsProgram("counter", c.littleEndian) + "\n";
  if (!c.systemCalls) keys += "SYSC OFF\n";
  for (int i = 0; i < kTries; ++i) keys += "G\n{ESC}\n? counter\n";
  return keys;
}

// The hexadecimal word that follows `label` in the text, from `from` on.
std::uint32_t HexAfter(const std::string& text, const std::string& label, std::size_t from) {
  const std::size_t at = text.find(label, from);
  return at == std::string::npos ? 0xDEADDEAD : std::strtoul(text.c_str() + at + label.size(), nullptr, 16);
}

// Checks each try of one session: the text from one ">G" to the next.
void CheckTries(const BreakInCase& c, const std::string& transcript) {
  SCOPED_TRACE(CaseName(c));
  const std::uint32_t main = board::ElfImage::fromFile(MipsProgram("counter", c.littleEndian)).symbol("main").value();
  std::uint32_t previous = 0;
  std::size_t at = transcript.find("\n>G\n");
  for (int i = 0; i < kTries; ++i) {
    SCOPED_TRACE("try " + std::to_string(i + 1));
    ASSERT_NE(at, std::string::npos) << transcript;
    const std::size_t next = transcript.find("\n>G\n", at + 1);
    const std::string stop = transcript.substr(at, next == std::string::npos ? std::string::npos : next - at);
    at = next;
    // The report: the registers (r3 holds the count, or the count plus one
    // before it is stored), the PC in the loop, its disassembly line.
    const std::size_t pcLine = stop.find("\n    PC:");
    ASSERT_NE(pcLine, std::string::npos) << "no stop report:\n" << stop;
    const std::uint32_t pc = HexAfter(stop, "\n    PC:", 0);
    EXPECT_GE(pc, main) << stop;
    EXPECT_LT(pc, main + kMainBytes) << stop;
    EXPECT_NE(stop.find("\n\t", pcLine), std::string::npos) << "no disassembly line:\n" << stop;
    const std::string words = stop.substr(stop.find("R 0- 7:") + 7);
    const std::uint32_t r3 = std::strtoul(words.substr(3 * 9, 8).c_str(), nullptr, 16);
    const std::size_t value = stop.find("\n(uint ) ");
    ASSERT_NE(value, std::string::npos) << stop;
    const std::uint32_t counter = std::strtoul(stop.c_str() + value + 9, nullptr, 10);
    EXPECT_TRUE(r3 == counter || r3 == counter + 1) << "r3 " << r3 << ", counter " << counter << "\n" << stop;
    EXPECT_GT(counter, previous) << stop;
    previous = counter;
  }
}

TEST(BreakInScript, EveryEscStopsTheLoopWhereItCountsAndTheNextGoCountsOn) {
  const BreakInCase cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  std::vector<std::string> transcripts(std::size(cases));
  std::vector<std::thread> sessions;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    sessions.emplace_back([&, i] {
      BoardSession board(cases[i].littleEndian);
      if (!board.started()) return;
      board.RunScript(Keys(cases[i]));
      std::string text = FileText(board.directory() / kCopyFile);
      std::erase(text, '\r');
      transcripts[i] = text;
    });
  }
  for (std::thread& session : sessions) session.join();
  for (std::size_t i = 0; i < std::size(cases); ++i) CheckTries(cases[i], transcripts[i]);
}

}  // namespace
}  // namespace melotax::test
