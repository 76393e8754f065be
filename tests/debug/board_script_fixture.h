// A simulated board of the parameter's byte order (true: little-endian) and a
// scratch folder holding its configuration file, for sessions typed through
// melotax-script. Needs MELOTAX_BOARD_CONFIG.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/link/board_process.h"

namespace melotax {

class BoardScriptFixture : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const std::string program = linktest::boardProgram();
    if (program.empty()) GTEST_SKIP() << "no simulated board in this build";
    std::vector<std::string> arguments{"--config", MELOTAX_BOARD_CONFIG};
    if (GetParam()) arguments.push_back("--little");
    board_ = std::make_unique<linktest::BoardProcess>(program, arguments);
    ASSERT_TRUE(board_->started());
    char pattern[] = "/tmp/melotax-script-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::filesystem::copy_file(MELOTAX_BOARD_CONFIG, directory_ / "VKDVR4300X.CFG");
  }
  void TearDown() override {
    board_.reset();
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }

  std::unique_ptr<linktest::BoardProcess> board_;
  std::filesystem::path directory_;
};

}  // namespace melotax
