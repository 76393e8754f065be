// The environment set-up tool's start: beside the program, in its folder,
// with the project file quoted last.
#include "ui/app/setup_tool_command.h"

#include <gtest/gtest.h>

namespace melotax {
namespace {

TEST(SetupToolCommand, TheEditionComesBeforeTheQuotedProjectPath) {
  SetupToolStart start = SetupToolCommand("C:\\TOOLS\\MELOTAX\\MELOTAX.EXE", "D:\\WORK AREA\\VKDVR4300X.WPJ", true);
  EXPECT_EQ(start.commandLine, "ZUZIZEDI.EXE /VR4300X \"D:\\WORK AREA\\VKDVR4300X.WPJ\"");
  EXPECT_EQ(start.workingDirectory, "C:\\TOOLS\\MELOTAX");
  EXPECT_EQ(start.application, "C:\\TOOLS\\MELOTAX\\ZUZIZEDI.EXE");
  EXPECT_EQ(SetupToolCommand("C:\\T\\M.EXE", "D:\\P.WPJ", false).commandLine, "ZUZIZEDI.EXE \"D:\\P.WPJ\"");
}

TEST(SetupToolCommand, ADriveRootKeepsItsBackslash) {
  SetupToolStart start = SetupToolCommand("C:\\MELOTAX.EXE", "C:\\VKDVR4300X.WPJ", false);
  EXPECT_EQ(start.workingDirectory, "C:\\");
  EXPECT_EQ(start.application, "C:\\ZUZIZEDI.EXE");
}

TEST(SetupToolCommand, ATrailByteThatLooksLikeABackslashIsNoSeparator) {
  // "表" is 0x95 0x5C in CP932.
  SetupToolStart start = SetupToolCommand("C:\\\x95\x5C\\M.EXE", "C:\\P.WPJ", false);
  EXPECT_EQ(start.workingDirectory, "C:\\\x95\x5C");
}

}  // namespace
}  // namespace melotax
