/*
 * Sets up a scratch directory with the two configuration files, starts the board with one of them,
 * and runs the script program through a shell with its keys on standard input. Each run rewrites
 * keys.txt in that directory and collects what the program prints on standard output. The
 * directory is made first and outlives the board process, which reads its configuration from
 * there.
 */
#include "tests/debug/memory/script_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace memorytest {

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string MakeDirectory() {
  std::string pattern = ::testing::TempDir() + "melotax_memory_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return ::testing::TempDir();
  return pattern;
}

}  // namespace

BoardSession::BoardSession(const std::string& config) : directory_(MakeDirectory()) {
  WriteFile(directory_ + "/VKDVR4300X.CFG", config);
  WriteFile(directory_ + "/board.cfg", kBoardConfig);
  StartBoard();
}

BoardSession::~BoardSession() {
  board_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

// With an empty program path board_ stays null and started() is false, so check that before a run
// that uses the default mapping: portMapping() dereferences board_.
void BoardSession::StartBoard() {
  const std::string program = linktest::boardProgram();
  if (!program.empty())
    board_ = std::make_unique<linktest::BoardProcess>(program,
                                                      std::vector<std::string>{"--config", directory_ + "/board.cfg"});
}

std::string BoardSession::portMapping() const { return "tcp:127.0.0.1:" + std::to_string(board_->port()); }

std::string BoardSession::RunScript(const std::string& keys, int* status, const std::string& mapping) const {
  WriteFile(directory_ + "/keys.txt", keys);
  const std::string command = "cd '" + directory_ + "' && VOZUZO_COM1=" + (mapping.empty() ? portMapping() : mapping) +
                              " '" + MELOTAX_SCRIPT_PROGRAM + "' --utf8 --rows 60 -COM1:3 < keys.txt";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // A failed popen gives -1, which WIFEXITED does not take for a normal exit, so the caller sees
  // -1.
  const int rc = pipe ? ::pclose(pipe) : -1;
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

std::string From(const std::string& output, const std::string& from) {
  const std::size_t at = output.find("\n" + from);
  return at == std::string::npos ? "" : output.substr(at + 1);
}

}  // namespace memorytest
