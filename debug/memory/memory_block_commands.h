// Block commands over target memory: M (move), F (fill), S (search) and
// C (compare), one body for all four.
#pragma once

#include <cstdint>

#include "debug/memory/memory_edit.h"

namespace melotax {

enum class BlockOperation { Move = 0, Fill = 1, Search = 2, Compare = 3 };

void MoveCommand();     // code 0xAB
void FillCommand();     // code 0xA6
void SearchCommand();   // code 0xA5
void CompareCommand();  // code 0xB2
void MemoryBlockOp(BlockOperation operation);

void MoveMemoryRange(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
void FillMemoryRange(std::uint32_t start, std::uint32_t end, int count, const ValueList& values);

// Status bits of the search and compare steps.
inline constexpr int kBlockDifference = 1;  // a difference (or a hit) at the returned place
inline constexpr int kBlockEnd = 2;         // the end was reached
inline constexpr int kBlockDifferenceSeen = 4;

// One search try after another from position: the position after the last
// unit compared; status gets kBlockDifference for a hit and kBlockEnd at the end.
std::uint32_t SearchTargetMemory(std::uint32_t position, std::uint32_t end, int count, int& status,
                                 const ValueList& values);
// Compares from a and b up to end (of a): the number of equal bytes before
// the first difference, whose bytes go to bytes[0] (a) and bytes[1] (b).
std::uint32_t CompareTargetMemory(std::uint32_t a, std::uint32_t end, std::uint32_t b, int& status,
                                  std::uint8_t bytes[2]);

}  // namespace melotax
