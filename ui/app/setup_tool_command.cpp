/*
 * Builds the three start strings by text work alone, without touching the disk.
 */
#include "ui/app/setup_tool_command.h"

#include "ui/app/startup_options.h"

namespace melotax {

SetupToolStart SetupToolCommand(const std::string& programFile, const std::string& projectPath, bool edition) {
  SetupToolStart start;
  start.workingDirectory = ProgramDirectoryOf(programFile);
  const std::string& dir = start.workingDirectory;
  // "C:\M\" becomes "C:\M", but "C:\" stays whole, since "C:" would mean the drive's current
  // directory. The next step adds a backslash only where one is missing.
  if (dir.size() >= 2 && dir.back() == '\\' && dir[dir.size() - 2] != ':') start.workingDirectory.pop_back();
  start.application = start.workingDirectory;
  if (!start.application.empty() && start.application.back() != '\\') start.application += '\\';
  start.application += kSetupToolName;
  start.commandLine = std::string(kSetupToolName) + " ";
  if (edition) start.commandLine += std::string("/") + kSetupToolEdition + " ";
  start.commandLine += "\"" + projectPath + "\"";
  return start;
}

}  // namespace melotax
