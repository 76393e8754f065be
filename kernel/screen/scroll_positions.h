// Scroll-box positions (0 to 1000) of the two panes and the way back from a
// dragged position to what the pane shows.
#pragma once

#include <cstdint>

namespace melotax {

// Command pane: view line v of n ring lines, pane of r rows. Returns the
// position, or 0 when the ring fits the pane.
std::uint32_t CommandThumbPosition(std::int32_t viewLine, std::int32_t lineCount, int rows);
// The view line a dragged position stands for (at least rows - 1).
std::int32_t CommandViewLineForThumb(std::uint32_t position, std::int32_t lineCount, int rows);

// Source view: firstLine shown on the pane's first row, fileLines the file's
// last line, rows of the code pane.
std::uint32_t SourceThumbPosition(std::uint32_t firstLine, std::uint32_t fileLines, int rows);
// The line a dragged position stands for (1 at the least).
std::uint32_t SourceLineForThumb(std::uint32_t position, std::uint32_t fileLines);

// Disassembly view: the first row's address inside a memory range.
std::uint32_t DisasmThumbPosition(std::uint32_t address, std::uint32_t rangeStart, std::uint32_t rangeLength);
// The view address a dragged position stands for: word-aligned, and never
// within 0x30 bytes of the range's end (rangeEnd is its last byte).
std::uint32_t DisasmAddressForThumb(std::uint32_t position, std::uint32_t rangeStart, std::uint32_t rangeLength,
                                    std::uint32_t rangeEnd);

}  // namespace melotax
