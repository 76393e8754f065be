// Internal state and helpers of the interpreter, shared by the files that
// implement its instruction groups.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "board/cpu/cpu.h"
#include "board/cpu/inline_ops.h"

namespace board {

class CpuCore;
struct Decoded;
using Handler = void (*)(CpuCore&, const Decoded&);

// One pre-decoded instruction. For FPU operations fs = rd, ft = rt, fd = sa
// and the format is in rs.
struct Decoded {
    Handler fn = nullptr;  // nullptr: not decoded yet
    uint8_t rs = 0, rt = 0, rd = 0, sa = 0;
    int32_t imm = 0;       // sign-extended immediate; jump index for J/JAL; funct for others
    uint32_t word = 0;
    InlineOp inlineOp = InlineOp::Undecoded;  // how the interpreter loop runs it
    uint16_t uimm() const { return static_cast<uint16_t>(imm); }
};

// A slot of the opcode tables: the handler, and its place in the loop's
// inline set when it has one.
struct OpEntry {
    Handler fn = nullptr;
    InlineOp inlineOp = InlineOp::Call;
    OpEntry() = default;
    OpEntry(Handler handler, InlineOp inlined = InlineOp::Call) : fn(handler), inlineOp(inlined) {}
};

// Handler tables by opcode field; the decoder walks them once per word.
struct OpcodeTables {
    std::array<OpEntry, 64> primary{};
    std::array<OpEntry, 64> special{};
    std::array<OpEntry, 32> regimm{};
    std::array<OpEntry, 32> cop0{};      // by rs
    std::array<OpEntry, 64> cop0co{};    // CO = 1, by funct
    std::array<OpEntry, 32> cop1{};      // by rs (moves and BC1)
    std::array<OpEntry, 64> cop1s{}, cop1d{}, cop1w{}, cop1l{};  // by funct
};
void addIntegerOps(OpcodeTables&);
void addMemoryOps(OpcodeTables&);
void addSystemOps(OpcodeTables&);
void addFpuOps(OpcodeTables&);
Decoded decodeWord(uint32_t word);

enum class Access { Fetch, Load, Store };

inline uint64_t sext32(uint64_t v) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v))); }

namespace status {
enum : uint32_t {
    IE = 1u << 0, EXL = 1u << 1, ERL = 1u << 2, KSU = 3u << 3, UX = 1u << 5, SX = 1u << 6,
    KX = 1u << 7, IM = 0xFFu << 8, BEV = 1u << 22, RE = 1u << 25, FR = 1u << 26,
    CU0 = 1u << 28, CU1 = 1u << 29,
};
}
namespace cause {
enum : uint32_t { ExcShift = 2, ExcMask = 0x1Fu << 2, IP = 0xFFu << 8, IPTimer = 1u << 15, CEShift = 28, CE = 3u << 28, BD = 1u << 31 };
}
namespace fcsr {
constexpr uint32_t RM = 3u, FlagShift = 2, EnableShift = 7, CauseShift = 12;
constexpr uint32_t Inexact = 1u, Underflow = 2u, Overflow = 4u, DivZero = 8u, Invalid = 16u, Unimpl = 32u;
constexpr uint32_t C = 1u << 23, FS = 1u << 24;
}  // namespace fcsr

// Guards at the top of a handler: raise the exception and skip the
// instruction when its coprocessor or its 64-bit width is not available.
#define REQUIRE_COP0(c)                                               \
    do {                                                              \
        if (!(c).cop0Usable()) return (c).raise(ExcCode::CpU, 0);     \
    } while (0)
#define REQUIRE_COP1(c)                                               \
    do {                                                              \
        if (!(c).cop1Usable()) return (c).raise(ExcCode::CpU, 1);     \
    } while (0)
#define REQUIRE_WIDE(c)                                               \
    do {                                                              \
        if (!(c).wideOps) return (c).raise(ExcCode::RI);              \
    } while (0)

class CpuCore {
public:
    CpuCore(PhysicalMemory& memory, bool bigEndian);
    ~CpuCore();

    void powerOn();
    StopInfo run(uint64_t budget, bool single);

    // --- state ---------------------------------------------------------
    PhysicalMemory& mem;
    bool bigEndian;
    std::array<uint64_t, 32> gpr{};
    uint64_t hi = 0, lo = 0;
    uint64_t pc = 0, npc = 4;
    uint64_t curPc = 0;          // the instruction being executed
    bool delayPending = false;   // the next instruction is a delay slot
    bool inDelaySlot = false;    // the current instruction is one
    bool llbit = false;
    std::array<uint64_t, 32> cp0reg{};
    std::array<TlbEntry, Cpu::kTlbEntries> tlb{};
    std::array<uint64_t, 32> fpr{};
    uint32_t fcr31 = 0;
    uint64_t retired = 0;
    std::function<bool(uint32_t)> vectorInstalled;

    // Mode derived from Status; refreshed by refreshMode().
    bool kernelMode = true, supervisorMode = false;
    bool wideAddresses = false;  // 64-bit addressing in the current mode
    bool wideOps = true;         // 64-bit operations allowed
    void refreshMode();

    // --- instruction flow ----------------------------------------------
    void branch(bool taken, uint64_t target) {
        delayPending = true;
        if (taken) npc = target;
    }
    void branchLikely(bool taken, uint64_t target) {
        if (taken) {
            delayPending = true;
            npc = target;
        } else {
            pc = npc;
            npc = pc + 4;
        }
    }
    void setReg(unsigned r, uint64_t v) { if (r) gpr[r] = v; }

    // --- exceptions ----------------------------------------------------
    // Delivers the exception to its vector, or stops when the program has
    // not installed one. The current instruction must not change state
    // afterwards.
    void raise(ExcCode code, unsigned coprocessor = 0);
    void raiseAddress(ExcCode code, uint64_t vaddr, bool refill);
    void stopAtBreak(uint32_t code);
    bool stopped = false;
    StopInfo stopInfo;
    void updateInterrupts();
    bool interruptPending = false;

    // --- memory --------------------------------------------------------
    // Translates with exceptions; false when one was raised.
    bool mapAddress(uint64_t vaddr, Access access, uint32_t& paddr);
    std::optional<uint32_t> probe(uint64_t vaddr, bool write) const;
    // Data access; false when an exception was raised. Pages already
    // translated to host memory are read and written in place.
    bool load(uint64_t vaddr, unsigned size, uint64_t& value) {
        const HostPage& page = loadPages_[(vaddr >> kPageShift) % kHostPages];
        if (page.vpage != vaddr >> kPageShift || (vaddr & (size - 1))) return loadSlow(vaddr, size, value);
        value = readHost(page.host + (vaddr & kPageMask), size);
        return true;
    }
    bool store(uint64_t vaddr, unsigned size, uint64_t value) {
        const HostPage& page = storePages_[(vaddr >> kPageShift) % kHostPages];
        if (page.vpage != vaddr >> kPageShift || (vaddr & (size - 1))) return storeSlow(vaddr, size, value);
        writeHost(page.host + (vaddr & kPageMask), size, value);
        return true;
    }

    // --- CP0 -----------------------------------------------------------
    uint64_t readCp0(unsigned reg) const;
    void writeCp0(unsigned reg, uint64_t value);
    uint32_t count() const { return static_cast<uint32_t>(countBias + (retired >> 1)); }
    void scheduleTimer();
    uint32_t random() const;
    bool cop0Usable() const { return kernelMode || (cp0reg[cp0::Status] & status::CU0); }
    bool cop1Usable() const { return cp0reg[cp0::Status] & status::CU1; }
    // Drops the cached fetch and data translations after a change of mode,
    // ASID, TLB or watchpoint.
    void forgetTranslations() {
        fetchVPage = ~uint64_t(0);
        loadPages_.fill(HostPage{});
        storePages_.fill(HostPage{});
    }
    void tlbChanged() { forgetTranslations(); }

    // --- FPU register views -------------------------------------------
    bool fr() const { return cp0reg[cp0::Status] & status::FR; }
    uint32_t fprS(unsigned r) const {
        if (fr() || !(r & 1)) return static_cast<uint32_t>(fpr[r]);
        return static_cast<uint32_t>(fpr[r - 1] >> 32);
    }
    void setFprS(unsigned r, uint32_t v) {
        if (fr() || !(r & 1)) fpr[r] = (fpr[r] & 0xFFFFFFFF00000000ull) | v;
        else fpr[r - 1] = (fpr[r - 1] & 0xFFFFFFFFull) | (uint64_t(v) << 32);
    }
    uint64_t fprD(unsigned r) const { return fpr[fr() ? r : r & ~1u]; }
    void setFprD(unsigned r, uint64_t v) { fpr[fr() ? r : r & ~1u] = v; }

private:
    // Pages of 4 KB: the unit of decoded code and of cached translations.
    // A 4 KB virtual page maps to one 4 KB physical page whatever the TLB
    // page size.
    static constexpr unsigned kPageShift = PhysicalMemory::kCodePageShift;
    static constexpr uint32_t kPageMask = (1u << kPageShift) - 1;
    static constexpr unsigned kPageWords = 1u << (kPageShift - 2);

    // The decoded words of one physical page, and past its end a slot that
    // is never decoded, where the fast loop of runPredecoded stops.
    struct DecodedPage {
        uint32_t base;
        std::array<Decoded, kPageWords + 1> slots{};
    };
    // True when the word at the PC can be taken from the current fetch page
    // without translating (a new page, or an address error, needs step()).
    bool fetchable(uint64_t address) const { return !(address & 3) && (address >> kPageShift) == fetchVPage; }
    Decoded* fetchSlow();
    void step();
    uint64_t runPredecoded(uint64_t limit);
    void invalidateCode(uint32_t paddr, uint32_t length);
    void takeInterrupt();
    StopInfo makeStop(StopInfo::Kind kind) const;

    bool pendingRefill_ = false;  // the TLB exception being raised is a refill
    bool refillWide_ = false;     // ... from 64-bit addressing
    uint32_t countBias = 0;
    uint64_t timerAt = ~uint64_t(0);
    uint64_t randomEpoch = 0;
    std::unordered_map<uint32_t, std::unique_ptr<DecodedPage>> pages_;
    uint64_t fetchVPage = ~uint64_t(0);
    DecodedPage* fetchPage = nullptr;

    // Virtual data pages known to be plain RAM: a small direct-mapped table
    // per access kind, each entry a virtual page and its host bytes. Store
    // entries exclude pages holding decoded code.
    static constexpr unsigned kHostPages = 64;
    struct HostPage {
        uint64_t vpage = ~uint64_t(0);
        uint8_t* host = nullptr;
    };
    using HostPages = std::array<HostPage, kHostPages>;
    HostPages loadPages_{}, storePages_{};
    bool loadSlow(uint64_t vaddr, unsigned size, uint64_t& value);
    bool storeSlow(uint64_t vaddr, unsigned size, uint64_t value);
    static void rememberPage(HostPages& pages, uint64_t vaddr, uint8_t* host) {
        if (host) pages[(vaddr >> kPageShift) % kHostPages] = {vaddr >> kPageShift, host};
    }
    uint64_t readHost(const uint8_t* p, unsigned size) const {
        switch (size) {
        case 1: return *p;
        case 2: return inCpuOrder(hostValue<uint16_t>(p));
        case 4: return inCpuOrder(hostValue<uint32_t>(p));
        default: return inCpuOrder(hostValue<uint64_t>(p));
        }
    }
    void writeHost(uint8_t* p, unsigned size, uint64_t value) const {
        switch (size) {
        case 1: *p = static_cast<uint8_t>(value); break;
        case 2: putHostValue(p, inCpuOrder(static_cast<uint16_t>(value))); break;
        case 4: putHostValue(p, inCpuOrder(static_cast<uint32_t>(value))); break;
        default: putHostValue(p, inCpuOrder(value)); break;
        }
    }
    template <typename T>
    static T hostValue(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    template <typename T>
    static void putHostValue(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }
    // Swaps between the host's byte order and the CPU's (an involution).
    template <typename T>
    T inCpuOrder(T v) const {
        if (bigEndian == (std::endian::native == std::endian::big)) return v;
        if constexpr (sizeof(T) == 2) return __builtin_bswap16(v);
        else if constexpr (sizeof(T) == 4) return __builtin_bswap32(v);
        else return __builtin_bswap64(v);
    }

    friend class Cpu;
};

}  // namespace board
