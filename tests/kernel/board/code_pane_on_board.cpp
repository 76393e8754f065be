// melotax-script against the simulated board: the code pane opens on the
// PC in disassembly, the PC's row marked with its bar.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "script_run.h"

namespace {

std::string RunWithCodePane(const memorytest::BoardSession& session, const std::string& keys) {
  std::ofstream(session.directory() + "/keys.txt", std::ios::binary) << keys;
  const std::string command = "cd '" + session.directory() + "' && VOZUZO_COM1=" + session.portMapping() + " '" +
                              MELOTAX_SCRIPT_PROGRAM + "' --code --attrs --rows 8 -COM1:3 < keys.txt";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (pipe) ::pclose(pipe);
  return output;
}

TEST(CodePaneOnBoard, OpensOnThePcWithItsBar) {
  if (linktest::boardProgram().empty()) GTEST_SKIP() << "no simulated board in this build";
  memorytest::BoardSession session;
  ASSERT_TRUE(session.started());
  const std::string out = RunWithCodePane(session, "VER\n");
  const std::string pane = out.substr(0, out.find("--- command pane"));
  EXPECT_EQ(pane.substr(0, pane.find("80010008")),
            "--- code pane\n"
            "P 80010000 00000000    NOP\n"
            "  80010004 00000000    NOP\n"
            "  ");
  // Fourteen rows: the pane of a 16-row code window.
  EXPECT_NE(pane.find("  80010034 00000000    NOP\n"), std::string::npos) << pane;
}

}  // namespace
