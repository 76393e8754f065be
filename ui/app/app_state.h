#pragma once
// Start-up state of the window side.
#include <string>

namespace melotax {

// The frame's caption and the name of the single-instance mutex.
inline constexpr char AppTitle[] = "MELOTAX-VR4300-PC";

// Directory of the program file, with its final separator.
extern std::string ProgramDirectory;

// Texts of the program's version resource (read with the project file).
struct VersionTextRecord {
  std::string productName;
  std::string fileVersion;
  std::string legalCopyright;
};
extern VersionTextRecord VersionTexts;

}  // namespace melotax
