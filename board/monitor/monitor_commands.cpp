// The command table and the commands that move memory, registers, TLB
// entries and FPU registers.
#include <array>
#include <iterator>

#include "board/monitor/byte_order.h"
#include "board/monitor/monitor.h"
#include "board/monitor/monitor_fields.h"

namespace board {

namespace {

// Largest block the monitor reads in one answer.
constexpr uint32_t kMaxBlockRead = 16u << 20;
// A fill reports progress once per this many 4 KB pieces.
constexpr uint64_t kFillPiecesPerBusyByte = 256;
// The answer to a fill is zero or more busy bytes closed by one done byte, so its length varies
// with the size of the range.
constexpr uint8_t kFillBusy = 0x01;
constexpr uint8_t kFillDone = 0x00;

// CP0 registers in the order of the read and write commands.
constexpr uint8_t kCp0Read[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13,
                                14, 15, 16, 17, 18, 19, 20, 26, 27, 28, 29, 30};
// The order is the wire format. serveWriteCp0 takes one 32-bit field per entry, and the table size
// sets the length of the write command: 21 registers, 84 bytes. Registers 1, 8, 15 and 27 are read
// but not written back, so the two lists can't be swapped for each other.
constexpr uint8_t kCp0Write[] = {0, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13,
                                 14, 16, 17, 18, 19, 20, 26, 28, 29, 30};

constexpr unsigned kGprCount = 32;
// 35 values, so a register write carries 140 bytes; serveReadGpr and serveWriteGpr must keep the
// same order.
constexpr unsigned kGprFrameValues = kGprCount + 3;  // and PC, HI, LO
// Words per TLB entry; the write command adds the index as a fifth word, 20 bytes in all.
constexpr unsigned kTlbValues = 4;
constexpr unsigned kFpuGroupRegisters = 8;
// Eight doublewords fill bytes 0 to 63 of the save area, so this must grow with
// kFpuGroupRegisters.
constexpr uint32_t kFcr31Offset = 64;

}  // namespace

// Returns a pointer into a static table, which stays valid between calls, or null for a byte that
// starts no command.
const Monitor::Command* Monitor::findCommand(uint8_t byte)
{
    // Each field count must equal what the handler reads: Fields returns zeros past the end of the
    // data, so a count too small shows up as zero values, not as an error. The counts must also
    // fit in 8 bits.
    static const Command table[] = {
        {0xAA, "probe", 0, false, &Monitor::serveProbe},
        {0x00, "sync", 0, false, &Monitor::serveQuiet},
        {'{', "end-of-conversation", 0, false, &Monitor::serveQuiet},
        {'|', "identify", 0, false, &Monitor::serveIdentify},
        {'}', "stored-rom-sum", 0, false, &Monitor::serveStoredSum},
        {'~', "compute-rom-sum", 8, false, &Monitor::serveComputeSum},
        {'@', "read8", 4, false, &Monitor::serveRead8},
        {'A', "read16", 4, false, &Monitor::serveRead16},
        {'B', "read32", 4, false, &Monitor::serveRead32},
        {'C', "write8", 5, false, &Monitor::serveWrite8},
        {'D', "write16", 6, false, &Monitor::serveWrite16},
        {'E', "write32", 8, false, &Monitor::serveWrite32},
        {'P', "block-read", 8, false, &Monitor::serveBlockRead},
        {'Q', "block-write", 8, true, &Monitor::serveBlockWrite},
        {'R', "fill8", 12, false, &Monitor::serveFill8},
        {'S', "fill16", 12, false, &Monitor::serveFill16},
        {'T', "fill32", 12, false, &Monitor::serveFill32},
        {'q', "read-gpr", 0, false, &Monitor::serveReadGpr},
        {0x60, "write-gpr", 4 * kGprFrameValues, false, &Monitor::serveWriteGpr},
        {'r', "read-cp0", 0, false, &Monitor::serveReadCp0},
        {'a', "write-cp0", 4 * std::size(kCp0Write), false, &Monitor::serveWriteCp0},
        {0x06, "read-tlb", 4, false, &Monitor::serveReadTlb},
        {0x07, "write-tlb", 4 * (kTlbValues + 1), false, &Monitor::serveWriteTlb},
        {'8', "fpu-area", 0, false, &Monitor::serveFpuArea},
        {'9', "fpu-save-even", 1, false, &Monitor::serveFpuSaveEven},
        {':', "fpu-save-odd", 1, false, &Monitor::serveFpuSaveOdd},
        {';', "fpu-load-even", 1, false, &Monitor::serveFpuLoadEven},
        {'<', "fpu-load-odd", 1, false, &Monitor::serveFpuLoadOdd},
        {'b', "prepare-run", 0, false, &Monitor::serveAck},
        {0x03, "prepare-run-2", 0, false, &Monitor::serveAck},
        {'g', "go", 0, false, &Monitor::serveGo},
        {'U', "stop-reply-1", 0, false, &Monitor::serveAck},
        {'w', "stop-reply-2", 0, false, &Monitor::serveAck},
    };
    for (const Command& command : table) {
        if (command.byte == byte)
            return &command;
    }
    return nullptr;
}

// ---------------------------------------------------------------- connection

void Monitor::serveProbe(Fields&) { send8(kProbe); }

// Sends nothing at all, not even an acknowledge.
void Monitor::serveQuiet(Fields&) {}

void Monitor::serveAck(Fields&) { ack(); }

void Monitor::serveIdentify(Fields&)
{
    // The id goes first, then the kseg1 address of the information block, 0xBFC00100, where the
    // host can read the texts with ordinary memory commands.
    send32(kMonitorId);
    send32(space_.infoBlockAddress());
}

void Monitor::serveStoredSum(Fields&)
{
    send32(space_.romStart());
    send32(space_.romEnd());
    send32(space_.storedRomSum());
}

void Monitor::serveComputeSum(Fields& fields)
{
    // The fields are read in separate statements because the order in which function arguments are
    // evaluated is unspecified. No acknowledge follows the sum.
    const uint32_t start = fields.u32();
    const uint32_t end = fields.u32();
    send32(host_.sum(start, end));
}

// ---------------------------------------------------------------- memory

void Monitor::serveRead8(Fields& fields)
{
    send8(uint8_t(host_.readValue(fields.u32(), 1)));
    ack();
}

void Monitor::serveRead16(Fields& fields)
{
    // The low bit is dropped, so an odd address reads the halfword containing it: 0x80001003
    // becomes 0x80001002.
    send16(uint16_t(host_.readValue(fields.u32() & ~1u, 2)));
    ack();
}

void Monitor::serveRead32(Fields& fields)
{
    send32(uint32_t(host_.readValue(fields.u32() & ~3u, 4)));
    ack();
}

void Monitor::serveWrite8(Fields& fields)
{
    // The address has to leave the fields before the value does; both reads advance the same
    // position.
    const uint32_t address = fields.u32();
    host_.writeValue(address, 1, fields.u8());
    ack();
}

void Monitor::serveWrite16(Fields& fields)
{
    const uint32_t address = fields.u32() & ~1u;
    host_.writeValue(address, 2, fields.u16());
    ack();
}

void Monitor::serveWrite32(Fields& fields)
{
    const uint32_t address = fields.u32() & ~3u;
    host_.writeValue(address, 4, fields.u32());
    ack();
}

void Monitor::serveBlockRead(Fields& fields)
{
    const uint32_t start = fields.u32();
    const uint32_t end = fields.u32();
    // An end at or below the start means an empty block, answered by the acknowledge alone; a
    // plain subtraction would wrap to nearly 4 GB.
    const uint32_t length = end > start ? end - start : 0;
    if (length > kMaxBlockRead) {
        // A refused read sends neither data nor acknowledge. Exactly 16 MB is still served.
        trace("block read of " + std::to_string(length) + " bytes refused");
        return;
    }
    std::vector<uint8_t> block(length);
    host_.read(start, block.data(), length);
    send(block);
    ack();
}

void Monitor::serveBlockWrite(Fields& fields)
{
    // Both addresses must be consumed even though one is unused: rest() begins at the current
    // position, and skipping the second read would store the end address as the first four data
    // bytes.
    const uint32_t start = fields.u32();
    fields.u32();  // the end: the data that followed tells the length
    const std::span<const uint8_t> data = fields.rest();
    host_.write(start, data.data(), data.size());
    // A slow load (--write-latency) without slowing anything else.
    send(std::span<const uint8_t>(&kAck, 1), options_.blockWriteLatencyMs);
}

void Monitor::serveFill8(Fields& fields) { fill(fields, 1); }
void Monitor::serveFill16(Fields& fields) { fill(fields, 2); }
void Monitor::serveFill32(Fields& fields) { fill(fields, 4); }

// The unit must be a power of two, since unit - 1 serves as the alignment mask. Start is rounded
// down first and the length is measured from there, then cut to whole units: with unit 4, start
// 0x1002 and end 0x100B give start 0x1000 and length 8.
void Monitor::fill(Fields& fields, unsigned unit)
{
    const uint32_t start = fields.u32() & ~(unit - 1);
    const uint32_t end = fields.u32();
    const uint32_t value = fields.u32();
    const uint32_t length = end > start ? (end - start) & ~(unit - 1) : 0;
    const uint64_t pieces = host_.fill(start, start + length, unit, value);
    // Starting at 256 and stopping below the piece count means only a full group with more work
    // behind it earns a busy byte: 256 pieces send none, 257 send one, 513 send two. An empty
    // range sends just the done byte.
    for (uint64_t i = kFillPiecesPerBusyByte; i < pieces; i += kFillPiecesPerBusyByte)
        send8(kFillBusy);
    send8(kFillDone);
}

// ---------------------------------------------------------------- registers

void Monitor::serveReadGpr(Fields&)
{
    // The wire carries the low 32 bits of each register; the upper halves are not shown to the
    // host.
    for (unsigned i = 0; i < kGprCount; ++i)
        send32(uint32_t(cpu_.gpr(i)));
    send32(uint32_t(cpu_.pc()));
    send32(uint32_t(cpu_.hi()));
    send32(uint32_t(cpu_.lo()));
    ack();
}

void Monitor::serveWriteGpr(Fields& fields)
{
    for (unsigned i = 0; i < kGprCount; ++i) {
        const uint32_t value = fields.u32();
        // The old register value goes in along with the host's word, because the command supplies
        // only the low half.
        cpu_.setGpr(i, mergeLow32(cpu_.gpr(i), value));
    }
    // The PC is set only if its low 32 bits differ. A new value is sign-extended, so 0x80001000
    // becomes 0xFFFFFFFF80001000, the 64-bit form of a kseg0 address.
    const uint32_t pc = fields.u32();
    if (uint32_t(cpu_.pc()) != pc)
        cpu_.setPc(signExtend32(pc));
    cpu_.setHi(mergeLow32(cpu_.hi(), fields.u32()));
    cpu_.setLo(mergeLow32(cpu_.lo(), fields.u32()));
    ack();
}

void Monitor::serveReadCp0(Fields&)
{
    for (uint8_t reg : kCp0Read)
        send32(uint32_t(cpu_.cp0(reg)));
    ack();
}

void Monitor::serveWriteCp0(Fields& fields)
{
    // Only what the host changed is written: writing a register has side
    // effects (Compare clears the timer interrupt), and the host sends every
    // register back before each run.
    for (uint8_t reg : kCp0Write) {
        // The field is consumed even when the register is left alone, otherwise later registers
        // would receive their neighbours' values. The current value is read inside the loop, so it
        // includes effects of the writes before it.
        const uint32_t value = fields.u32();
        const uint64_t current = cpu_.cp0(reg);
        if (uint32_t(current) != value)
            cpu_.cp0Write(reg, signExtend32(value));
    }
    ack();
}

void Monitor::serveReadTlb(Fields& fields)
{
    const uint32_t index = fields.u32();
    // An index out of range is answered with a default entry, which keeps the answer at 17 bytes
    // and the host in step.
    TlbEntry entry;
    if (index < Cpu::kTlbEntries)
        entry = cpu_.tlbEntry(index);
    send32(uint32_t(entry.entryLo0));
    send32(uint32_t(entry.entryLo1));
    send32(entry.pageMask);
    send32(uint32_t(entry.entryHi));
    ack();
}

void Monitor::serveWriteTlb(Fields& fields)
{
    const uint32_t lo0 = fields.u32();
    const uint32_t lo1 = fields.u32();
    const uint32_t pageMask = fields.u32();
    const uint32_t hi = fields.u32();
    const uint32_t index = fields.u32();
    // The index arrives last, after the four values in the order serveReadTlb sends them. An index
    // out of range changes nothing but is still acknowledged.
    if (index < Cpu::kTlbEntries) {
        TlbEntry entry = cpu_.tlbEntry(index);
        entry.entryLo0 = mergeLow32(entry.entryLo0, lo0);
        entry.entryLo1 = mergeLow32(entry.entryLo1, lo1);
        entry.pageMask = pageMask;
        entry.entryHi = mergeLow32(entry.entryHi, hi);
        cpu_.setTlbEntry(index, entry);
    } else {
        trace("TLB index " + std::to_string(index) + " out of range: write ignored");
    }
    ack();
}

// ---------------------------------------------------------------- FPU

// Groups of eight registers: 0 = F0, F2 .. F14; 1 = F16 .. F30;
// 2 = F1, F3 .. F15; 3 = F17 .. F31. Each register sits in the save area as
// a doubleword in the target's byte order, FCR31 behind them.
namespace {
unsigned fpuGroupRegister(unsigned group, unsigned i)
{
    // Bit 0 of the group picks the upper sixteen registers, bit 1 the odd ones. Group 3 with i = 2
    // gives 16 + 1 + 4 = F21.
    return (group & 1) * 16 + (group >> 1) + 2 * i;
}
}  // namespace

void Monitor::serveFpuArea(Fields&) { send32(space_.fpuAreaAddress()); }
// Only the lowest bit of the host's byte counts: 0 picks the lower half of the register file, 1
// the upper.
void Monitor::serveFpuSaveEven(Fields& fields) { saveFpuGroup(fields.u8() & 1); }
void Monitor::serveFpuSaveOdd(Fields& fields) { saveFpuGroup(2 | (fields.u8() & 1)); }
void Monitor::serveFpuLoadEven(Fields& fields) { loadFpuGroup(fields.u8() & 1); }
void Monitor::serveFpuLoadOdd(Fields& fields) { loadFpuGroup(2 | (fields.u8() & 1)); }

// All four groups use the same area, so each save overwrites the one before; the host has to fetch
// a group before it asks for the next. FCR31 is stored with every group.
void Monitor::saveFpuGroup(unsigned group)
{
    const uint32_t area = space_.fpuAreaAddress();
    for (unsigned i = 0; i < kFpuGroupRegisters; ++i)
        host_.writeValue(area + 8 * i, 8, cpu_.fpr(fpuGroupRegister(group, i)));
    host_.writeValue(area + kFcr31Offset, 4, cpu_.fcr31());
    ack();
}

// Takes whatever the area holds, so the host must fill it first. FCR31 is replaced too, whichever
// group is loaded.
void Monitor::loadFpuGroup(unsigned group)
{
    const uint32_t area = space_.fpuAreaAddress();
    for (unsigned i = 0; i < kFpuGroupRegisters; ++i)
        cpu_.setFpr(fpuGroupRegister(group, i), host_.readValue(area + 8 * i, 8));
    cpu_.setFcr31(uint32_t(host_.readValue(area + kFcr31Offset, 4)));
    ack();
}

}  // namespace board
