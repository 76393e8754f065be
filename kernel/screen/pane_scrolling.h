// Moving the command pane through the scroll-back ring (or, with the code
// window focus, the code view), the core scroll commands and the scroll-box
// positions (0 to 1000) the task reports.
#pragma once

#include <cstdint>

namespace melotax {

// 1 when the last command-pane scroll-box position sent was the end's.
extern std::uint32_t CmdThumbAtEnd;

// Page up (toTop: to the oldest line); 3 on the command pane when nothing moved.
int PageUpPane(int toTop);
// Page down (toEnd: to the last page); 3 on the command pane when nothing moved.
int PageDownPane(int toEnd);
void LineUpPane();
// One line down; at the end, continues a paged listing when one can be.
void LineDownPane();
// Redraws the command pane from the ring: mode 0 from the oldest line, 1 at the view line.
void RedrawCommandWindow(int mode);

// The scroll commands 0x8001-0x8009 of the window front end; false for
// any other code.
bool HandleScrollCommand(std::uint16_t code);

// Posts the command pane's scroll-box position (request 22, w0 = 1).
void UpdateCommandScrollThumb();
// Inside the task: request 22 with the code window's (w0 0) or the command
// window's (w0 1) scroll-box position 0-1000, and a yield; nothing outside.
void PostCodeScrollPos(std::uint32_t position);
void PostCommandScrollPos(std::uint32_t position);

// The GUI's line provider for the command window: line index into a
// 1024-byte buffer; 0, or 0xFFFF when there are no more lines. The restart
// flag and the last position travel in GuiRequest w5 and w6.
std::uint16_t GetViewLineText(char* buffer, std::uint32_t index);

}  // namespace melotax
