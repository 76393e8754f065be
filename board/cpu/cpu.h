// The simulated board's VR4300 processor: a MIPS III interpreter with CP0,
// a 32-entry TLB and the FPU, in either byte order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "board/cpu/physical_memory.h"

namespace board {

// CP0 register numbers.
namespace cp0 {
enum : unsigned {
    Index = 0, Random = 1, EntryLo0 = 2, EntryLo1 = 3, Context = 4, PageMask = 5,
    Wired = 6, BadVAddr = 8, Count = 9, EntryHi = 10, Compare = 11, Status = 12,
    Cause = 13, EPC = 14, PRId = 15, Config = 16, LLAddr = 17, WatchLo = 18,
    WatchHi = 19, XContext = 20, ECC = 26, CacheErr = 27, TagLo = 28, TagHi = 29,
    ErrorEPC = 30,
};
}  // namespace cp0

// Exception codes (Cause bits 6..2).
enum class ExcCode : uint32_t {
    Int = 0, Mod = 1, TLBL = 2, TLBS = 3, AdEL = 4, AdES = 5, IBE = 6, DBE = 7,
    Sys = 8, Bp = 9, RI = 10, CpU = 11, Ov = 12, Tr = 13, FPE = 15, Watch = 23,
};

// Why run() or stepOne() returned.
struct StopInfo {
    enum class Kind {
        None,       // stepOne finished its instruction normally
        Budget,     // run() used up its budget
        Break,      // a BREAK instruction; code is its code field
        Exception,  // an exception the program has no handler for; code is its ExcCode
    };
    Kind kind = Kind::None;
    uint32_t code = 0;
    // The trapping instruction, or the branch when the trap is in its delay
    // slot. For None/Budget: the next instruction to execute.
    uint64_t pc = 0;
    bool delaySlot = false;
};

struct TlbEntry {
    uint32_t pageMask = 0;
    uint64_t entryHi = 0;
    uint64_t entryLo0 = 0;
    uint64_t entryLo1 = 0;
};

class CpuCore;

class Cpu {
public:
    static constexpr unsigned kTlbEntries = 32;

    // Chooses the byte order for the CPU and for `memory`.
    Cpu(PhysicalMemory& memory, bool bigEndian);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // Cold reset: registers cleared, kernel mode, interrupts off, CU0 and CU1
    // usable, FR = 0, BEV = 0, Config BE from the byte order, Random = 31,
    // PC = 0xBFC00000 (the monitor normally sets its own PC).
    void powerOn();
    bool bigEndian() const;

    // Executes up to `budget` instructions (a branch and its delay slot count
    // as two but are never split). Stops early at BREAK or at an exception
    // whose vector the program has not installed.
    StopInfo run(uint64_t budget);
    // One instruction; a branch together with its delay slot.
    StopInfo stepOne();

    // Asked before an exception is delivered to `vectorAddress` (the
    // virtual address, e.g. 0x80000180). False: the CPU stops instead, with
    // Cause ExcCode/BD set and EPC, Status, k0 and k1 untouched. Unset means
    // every vector is installed.
    void setVectorInstalled(std::function<bool(uint32_t vectorAddress)> policy);

    // Registers. Writes to r0 are ignored.
    uint64_t gpr(unsigned i) const;
    void setGpr(unsigned i, uint64_t value);
    uint64_t pc() const;
    void setPc(uint64_t value);  // also forgets a pending delay slot
    uint64_t hi() const;
    uint64_t lo() const;
    void setHi(uint64_t value);
    void setLo(uint64_t value);

    // CP0: raw access (Count reads the live counter) and writes with the
    // architectural side effects (masks of writable bits, Compare clearing
    // the timer interrupt, Random resetting on Wired, ...).
    uint64_t cp0(unsigned reg) const;
    void setCp0Raw(unsigned reg, uint64_t value);
    void cp0Write(unsigned reg, uint64_t value);

    TlbEntry tlbEntry(unsigned index) const;
    void setTlbEntry(unsigned index, const TlbEntry& entry);

    // FPU: the 32 raw 64-bit registers. With Status.FR = 0 the odd register
    // n is the high word of register n - 1, as the hardware pairs them.
    uint64_t fpr(unsigned i) const;
    void setFpr(unsigned i, uint64_t value);
    uint32_t fcr0() const;
    uint32_t fcr31() const;
    void setFcr31(uint32_t value);

    // Virtual to physical without exceptions or side effects: kseg0/kseg1
    // direct, kuseg/kseg2/kseg3 through the TLB (kernel view). Empty when
    // unmapped, invalid, or (for a write) not dirty.
    std::optional<uint32_t> translate(uint64_t vaddr, bool write) const;

    // Instructions executed since power-on (for benchmarks).
    uint64_t retired() const;

private:
    std::unique_ptr<CpuCore> core_;
};

}  // namespace board
