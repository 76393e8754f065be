/*
 * Gets reference answers from the GNU MIPS tools by writing input into a scratch directory,
 * running a shell command on it and reading the output back as text lines or big-endian words.
 * Each of the three tool runs creates the directory and removes it before returning, also when the
 * command fails. They share one directory per process, so two of them must not overlap in the same
 * process. The hexadecimal evaluator stands apart and touches no files.
 */
#include "tests/isa/test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "isa/hex_text.h"

namespace melotax::test {
namespace {

// The process id keeps test programs that run in parallel out of each other's files.
std::filesystem::path ScratchDir() {
  auto dir = std::filesystem::temp_directory_path() / ("melotax-debug-tests-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::uint32_t> ReadWords(const std::filesystem::path& image) {
  const std::string bytes = ReadFile(image);
  std::vector<std::uint32_t> words;
  // Stops at the last complete word: 10 bytes give two words and the last two bytes are dropped.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    // Without the step through unsigned char, a byte such as 0x80 would be sign-extended where
    // char is signed and spoil the higher bytes of the word.
    const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])); };
    words.push_back(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
  }
  return words;
}

}  // namespace

std::optional<std::uint32_t> EvaluateHex(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // The limit counts digits after the sign. Eight of them fill 32 bits exactly, so the loop below
  // cannot overflow; a lone '-' is refused here too.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = HexCharValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // Negation wraps modulo 2^32, so "-10" gives 0xFFFFFFF0.
  return negative ? 0u - value : value;
}

OperandEvaluator HexEvaluator() {
  return [](std::string_view text) { return EvaluateHex(text); };
}

bool HaveMipsBinutils() {
  return std::system("mips-linux-gnu-objdump --version >/dev/null 2>&1") == 0 &&
         std::system("mips-linux-gnu-as --version >/dev/null 2>&1") == 0;
}

std::vector<std::string> ObjdumpInstructions(const std::vector<std::uint32_t>& words, const std::string& machine,
                                             std::uint32_t vma) {
  const auto dir = ScratchDir();
  const auto bin = dir / ("words-" + machine + ".bin");
  const auto listing = dir / ("words-" + machine + ".txt");
  {
    // The inner block closes the file, and so flushes it, before objdump reads it.
    std::ofstream out(bin, std::ios::binary);
    for (const std::uint32_t w : words) {
      const char bytes[4] = {static_cast<char>(w >> 24), static_cast<char>(w >> 16), static_cast<char>(w >> 8),
                             static_cast<char>(w)};
      out.write(bytes, 4);
    }
  }
  char vmaText[16];
  std::snprintf(vmaText, sizeof vmaText, "0x%08x", vma);
  // -D is needed because a raw binary marks nothing as code, -z keeps runs of zero words from
  // being skipped, and no-aliases asks for the real instruction names instead of
  // pseudo-instructions.
  const std::string command = "mips-linux-gnu-objdump -D -b binary -EB -m mips:" + machine +
                              " --adjust-vma=" + vmaText +
                              " -M no-aliases,gpr-names=numeric,fpr-names=numeric,cp0-names=numeric"
                              " -z " +
                              bin.string() + " > " + listing.string() + " 2>&1";
  // Sized up front, so a word without a listing line, or a failed run, leaves an empty string at
  // its index.
  std::vector<std::string> result(words.size());
  if (std::system(command.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    return result;
  }
  std::istringstream lines(ReadFile(listing));
  std::string line;
  while (std::getline(lines, line)) {
    // "80000010:\t00221858 \tmul\t$3,$1,$2"
    const auto colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    const std::uint32_t address = static_cast<std::uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    // 0x80000010 with a vma of 0x80000000 gives index 4. An address below vma wraps to a large
    // index, which the size check below drops.
    const std::size_t index = (address - vma) / 4;
    const auto tab = line.find('\t', colon + 2);
    if (index >= words.size() || tab == std::string::npos) continue;
    result[index] = line.substr(tab + 1);
  }
  std::filesystem::remove_all(dir);
  return result;
}

std::vector<std::uint32_t> CompileToWords(const std::string& source, const std::string& arch, const std::string& abi) {
  const auto dir = ScratchDir();
  const auto file = dir / "program.c";
  const auto object = dir / "program.o";
  const auto image = dir / "program.bin";
  // The temporary stream closes at the end of this statement, so the compiler sees the whole
  // source.
  std::ofstream(file) << source;
  const std::string command = "mips-linux-gnu-gcc -EB -march=" + arch + " -mabi=" + abi +
                              " -O2 -fno-pic -mno-abicalls -c -o " + object.string() + " " + file.string() +
                              " >/dev/null 2>&1 && mips-linux-gnu-objcopy -O binary -j .text " + object.string() + " " +
                              image.string();
  std::vector<std::uint32_t> words;
  if (std::system(command.c_str()) == 0) words = ReadWords(image);
  std::filesystem::remove_all(dir);
  return words;
}

std::vector<std::uint32_t> GnuAssemble(const std::vector<std::string>& lines, const std::string& arch) {
  const auto dir = ScratchDir();
  const auto source = dir / "lines.s";
  const auto object = dir / "lines.o";
  const auto image = dir / "lines.bin";
  {
    std::ofstream out(source);
    // Without noreorder the assembler could fill or pad delay slots, and the words would no longer
    // follow the lines; noat lets a line name $1 without complaint.
    out << "\t.set noreorder\n\t.set nomacro\n\t.set noat\n";
    for (const auto& line : lines) out << '\t' << line << '\n';
  }
  const std::string command = "mips-linux-gnu-as -EB -mabi=32 -march=" + arch + " -o " + object.string() + " " +
                              source.string() + " >/dev/null 2>&1 && mips-linux-gnu-objcopy -O binary -j .text " +
                              object.string() + " " + image.string();
  std::vector<std::uint32_t> words;
  if (std::system(command.c_str()) == 0) words = ReadWords(image);
  std::filesystem::remove_all(dir);
  return words;
}

}  // namespace melotax::test
