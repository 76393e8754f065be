// The line editor of the command line: echo after the prompt, the editing
// actions the key maps deliver, history recall ("!prefix", "!!", up and
// down), symbol-name completion and the history and symbol lists.
#pragma once

#include <cstddef>
#include <cstdint>

namespace melotax {

inline constexpr int kEditLineMax = 1023;

// 1 while the edit cursor stands at the end of the text.
extern std::uint16_t EditCursorAtEnd;
// A double-byte lead byte EchoEditChar holds until its trail comes.
extern std::uint16_t EchoLeadByte;

// Reads one command line into StatementText: edits it, then prints it once
// more so it reaches the scroll-back ring and the output copies.
void ReadCommandLine();
// Edits a line of at most maximum (<= 1023) characters into buffer
// (maximum + 1 bytes); returns 1.
int EditLine(char* buffer, int maximum);

// The caret while the task waits for a key: the GUI caret at the end of the
// text, a block cursor on the character under the edit cursor inside it.
void PlaceCaret();
// Echoes one edit character (TAB as blanks to the next multiple of 8).
void EchoEditChar(char ch);
// 2 when the two bytes before position are a lead byte and its trail
// (pairs scanned from the line start), else 1.
int PrevCharSize(const char* lineStart, std::size_t position);

}  // namespace melotax
