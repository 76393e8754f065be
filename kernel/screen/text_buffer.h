// A list window's text buffer: while ConsoleToTextBuffer is set, what core
// code prints becomes NUL-terminated lines one after the other there, with
// an empty string after the last.
#pragma once

#include <cstddef>
#include <cstdint>

namespace melotax {

// Directs console output into the area (of size bytes) from its start.
void BeginTextBuffer(char* area, std::size_t size);
// Ends the lines with an empty string and gives the console back; the number
// of lines produced.
std::uint16_t EndTextBuffer();

// One byte into the buffer: TAB pads with blanks to the next multiple of 8;
// LF and CR end a line that has at least one byte (no empty lines); any other
// byte, escape bytes too, is stored. Bytes that find no room are dropped.
void BufferPutc(char ch);

}  // namespace melotax
