/*
 * Finds the running program's own path, lets SetupToolCommand derive the tool's path, command line
 * and directory from it, and starts the tool as a separate process.
 */
#include "ui/app/setup_tool.h"

#include <windows.h>

#include <vector>

#include "ui/app/setup_tool_command.h"
#include "ui/framework/text_codec.h"
#include "ui/project/project_file.h"

namespace melotax {

bool RunSetupTool(bool edition) {
  wchar_t program[MAX_PATH] = {};
  if (!GetModuleFileNameW(nullptr, program, MAX_PATH)) return false;
  SetupToolStart start = SetupToolCommand(win::Narrow(program), ui::ProjectFilePath(), edition);
  // The tool is named by its full name, so no search path can put another in its place.
  std::wstring application = win::Widen(start.application);
  std::wstring line = win::Widen(start.commandLine);
  // CreateProcessW may write into its command line, so it gets a mutable copy with its own NUL.
  std::vector<wchar_t> commandLine(line.begin(), line.end());
  commandLine.push_back(L'\0');
  std::wstring directory = win::Widen(start.workingDirectory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // FALSE keeps inheritable handles, such as the single-instance mutex, out of the tool.
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &process))
    return false;
  // Closing the handles does not end the tool.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace melotax
