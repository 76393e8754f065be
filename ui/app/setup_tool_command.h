#pragma once
// How the environment set-up tool is started when the program ends: its
// file beside the program, its command line and working directory.
#include <string>

namespace melotax {

inline constexpr char kSetupToolName[] = "ZUZIZEDI.EXE";
inline constexpr char kSetupToolEdition[] = "VR4300X";

struct SetupToolStart {
  std::string application;       // the tool in the program's directory, by its full name
  std::string commandLine;       // the tool's name, "/VR4300X " when asked, the quoted project path
  std::string workingDirectory;  // the program's directory (a drive root keeps its backslash)
};

SetupToolStart SetupToolCommand(const std::string& programFile, const std::string& projectPath, bool edition);

}  // namespace melotax
