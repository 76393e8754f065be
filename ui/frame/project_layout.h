#pragma once
// The project file for the frame and its windows: sections read into the
// layout and the windows placed by it, sections written with the failure box,
// and what the frame saves as the program ends.
#include "ui/project/project_sections.h"

namespace melotax::ui {

// With a section index: a layout read of %SYS (bar and option keys left
// out) or of a user layout, which the windows then take.
inline constexpr unsigned kLayoutRead = 0x100;

// argument: the section index in the low byte, kLayoutRead for a layout
// read of %SYS. The read of %SYS at construction (argument 0) also takes the
// bar keys, reads the version texts and opens the emulator link. A file
// missing at the start sets ExitFlag after its box.
void ReadProjectSection(unsigned argument);

// Writes one section; "Can't Write" in a box when that fails (false then).
bool WriteProjectSectionOrSay(ProjectSection section);

// The frame's placement, the sections the program keeps, then the target
// closed.
void SaveProjectAtExit();

}  // namespace melotax::ui
