// A link wired to the scripted monitor through the driver library's loopback port.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "link/emulator_link.h"
#include "tests/link/fake_monitor.h"
#include "vozuzo/direct_table.h"
#include "vozuzo/loopback.h"

namespace linktest {

// Time-outs the link handed to the driver's block receive, for the scaling check.
inline uint32_t gLastBlockTimeoutMs = 0;

// Passes the call on unchanged and only notes the time-out, in a global because the lambda
// captures nothing.
inline melotax::DriverTable spyingDriverTable() {
  melotax::DriverTable t = vozuzo::directDriverTable();
  t.getBlock = [](uint8_t* buffer, uint32_t length, uint32_t timeoutMs) {
    gLastBlockTimeoutMs = timeoutMs;
    return LumGetBlockCommonDriver(buffer, length, timeoutMs);
  };
  return t;
}

// A file that does not exist reads as an empty string.
inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The port opener and the driver behind it are global, so TearDown() must undo what SetUp()
// installs.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    logDir = std::filesystem::temp_directory_path() /
             (std::string("melotax_link_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(logDir);
    // Names of parameterised tests contain '/', so the path can be several directories deep.
    std::filesystem::create_directories(logDir);
    vozuzo::setPortOpener([this](int32_t, int32_t, int32_t& error) -> std::unique_ptr<vozuzo::Port> {
      // Counted before the refusal, so driverOpens includes failed attempts.
      ++driverOpens;
      if (refuseOpen) {
        error = 6;
        return nullptr;
      }
      error = 0;
      return std::make_unique<vozuzo::LoopbackPort>(monitor, clock);
    });
    makeLink();
  }

  void TearDown() override {
    // The link goes first, while its driver still works. The opener holds this fixture's pointer
    // and must not outlive the test.
    link.reset();
    LumCloseCommonDriver();
    vozuzo::setPortOpener(nullptr);
    std::filesystem::remove_all(logDir);
  }

  // Call it again after changing options. The new link is built before the old one is destroyed.
  void makeLink() {
    melotax::LinkEnvironment env;
    env.driver = spyingDriverTable();
    env.clock = &clock;
    env.logDirectory = logDir.string();
    env.versionTexts = {"MELOTAX", "1.00"};
    link = std::make_unique<melotax::EmulatorLink>(env, options);
  }

  // Open, first initialisation and a full one, as the debugger's start-up does.
  void connect() {
    // A failed ASSERT here leaves only connect(), and the calling test goes on.
    melotax::LumOpenParams params;
    ASSERT_EQ(link->LumOpen(params), 1u) << params.errorCode;
    ASSERT_EQ(link->LumInit(), 0u);
    ASSERT_EQ(link->LumInit(), 0u);
    // Start-up commands are dropped, so a test sees just those it causes.
    monitor.commands.clear();
  }

  // This is the link's own copy of the register, not the monitor's gpr.
  uint32_t pc() { return link->monitor().gpr()[melotax::kSlotPc]; }
  void setPc(uint32_t v) { link->monitor().gpr()[melotax::kSlotPc] = v; }

  FakeClock clock;
  FakeMonitor monitor;
  melotax::LinkOptions options;
  std::filesystem::path logDir;
  std::unique_ptr<melotax::EmulatorLink> link;
  int driverOpens = 0;
  bool refuseOpen = false;
};

}  // namespace linktest
