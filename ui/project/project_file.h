#pragma once
// The project file VKDVR4300X.WPJ: read whole and bounded, its sections
// taken apart for the frame and its windows, and sections written back
// through a temporary file so that a failed write keeps the previous file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui/project/project_sections.h"

namespace melotax::ui {

inline constexpr char kProjectFileName[] = "VKDVR4300X.WPJ";
// Sizes are 16-bit counts: a larger file is refused as damaged.
inline constexpr std::size_t kProjectFileLimit = 0xFFFF;

// The layout used when the file is damaged (the body of a %SYS section).
extern const std::string_view kDefaultLayout;

// The file in the directory the program works in when this is called; the
// frame fixes it at start, so that loads that change directory do not move it.
void FixProjectFilePath();
const std::string& ProjectFilePath();

enum class ProjectFileState { Read, CannotOpen, Damaged };
// The whole file; damaged when it is larger than the limit or holds a NUL.
ProjectFileState ReadProjectText(std::string& text);

// Kept from the reads for the writes.
extern std::string ProjectOptText;                 // the %OPT text with CR LF appended; empty: none
extern std::optional<std::string> ProjectPrjText;  // the %PRJ text
extern std::string LoadDirectory;                  // the load dialog's directory (%DIR)

// %BRK, %OPT, %DIR or %PRJ: takes the section's text when a marker line
// follows it (%OPT is also put in front of the option line).
void ReadStoredSection(std::string_view text, ProjectSection section);
// A layout section: applies its lines (the bar and option keys when asked);
// false when the text has no such section.
bool ReadLayoutSection(std::string_view text, ProjectSection section, bool barKeys);

// Rewrites one section of the file, every other byte kept; false when the
// file cannot be read (or is damaged), has neither the section nor %END, or
// cannot be written.
bool WriteProjectSection(ProjectSection section);

}  // namespace melotax::ui
