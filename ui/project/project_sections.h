#pragma once
// The project file's text: sections that start with a marker line (%SYS ...
// %END) and run to the next marker line. Only markers at the start of a line
// count, so a section's text may hold a marker's letters elsewhere.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace melotax::ui {

enum class ProjectSection : int { Sys = 0, Usr1, Usr2, Usr3, Brk, Opt, Dir, Prj, Trc, End };
inline constexpr int kProjectSections = 10;
inline constexpr std::array<std::string_view, kProjectSections> kProjectSectionNames = {
    "%SYS", "%USR1", "%USR2", "%USR3", "%BRK", "%OPT", "%DIR", "%PRJ", "%TRC", "%END"};

inline constexpr char kEndOfFile = '\x1a';  // the Ctrl+Z after the last section

// Where a section stands in the text: its marker line and its body, which
// runs to the next marker line (or to the end of the text).
struct SectionSpan {
  std::size_t marker = 0;  // start of the marker line
  std::size_t body = 0;    // after the marker's line end
  std::size_t end = 0;     // start of the next marker line, or the text's size
  bool followed = false;   // a marker line follows the section
};

// The first marker line of the section; none when the text has no such line.
std::optional<SectionSpan> FindSection(std::string_view text, ProjectSection section);

// Lines of a layout section: from after its marker line to the first line
// that starts with '%' or with the Ctrl+Z; each without its line end.
std::string_view SectionLines(std::string_view text, const SectionSpan& span);

// The text with the section's body replaced (the section inserted before the
// %END marker line when it is missing); none when the section is missing and
// there is no %END. Ctrl+Z bytes at the text's end are dropped and one is
// written after the text.
std::optional<std::string> ReplaceSection(std::string_view text, ProjectSection section, std::string_view body);

}  // namespace melotax::ui
