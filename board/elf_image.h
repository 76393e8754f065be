// A 32-bit MIPS ELF executable read into memory: its loadable segments,
// entry point and symbols, and loading into the board's physical memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/cpu/physical_memory.h"

namespace board {

struct ElfSegment {
    uint32_t vaddr = 0;
    uint32_t paddr = 0;
    uint32_t memorySize = 0;     // bytes in memory; beyond the file bytes are zero
    std::vector<uint8_t> bytes;  // the file's bytes
};

class ElfImage {
public:
    // Throws std::runtime_error with a readable message for anything that is
    // not a well-formed 32-bit MIPS executable.
    static ElfImage fromFile(const std::string& path);
    static ElfImage fromBytes(const std::vector<uint8_t>& file);

    bool bigEndian() const { return bigEndian_; }
    uint32_t entry() const { return entry_; }
    const std::vector<ElfSegment>& segments() const { return segments_; }
    std::optional<uint32_t> symbol(const std::string& name) const;

    // Writes every segment (zero-filling its tail) at its physical address:
    // kseg0/kseg1 addresses map directly, others use the program header's
    // physical address. Throws std::runtime_error when a byte falls outside
    // the memory's regions.
    void loadInto(PhysicalMemory& memory) const;

    static uint32_t physicalAddress(const ElfSegment& segment);

private:
    bool bigEndian_ = true;
    uint32_t entry_ = 0;
    std::vector<ElfSegment> segments_;
    std::vector<std::pair<std::string, uint32_t>> symbols_;
};

}  // namespace board
