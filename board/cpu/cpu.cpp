// The public face of the interpreter.
#include "board/cpu/cpu.h"

#include "board/cpu/cpu_core.h"

namespace board {

// Passes calls on to the CpuCore it owns, wrapping register numbers into range and, where a setter
// writes core state directly, bringing the state derived from it up to date.
Cpu::Cpu(PhysicalMemory& memory, bool bigEndian) : core_(std::make_unique<CpuCore>(memory, bigEndian)) {}
// Defined here because unique_ptr needs the complete CpuCore type to delete it, and the header
// only declares it.
Cpu::~Cpu() = default;

void Cpu::powerOn() { core_->powerOn(); }
bool Cpu::bigEndian() const { return core_->bigEndian; }

StopInfo Cpu::run(uint64_t budget) { return core_->run(budget, false); }
// The flag only changes the reported kind, from Budget to None; a branch still takes its delay
// slot along.
StopInfo Cpu::stepOne() { return core_->run(1, true); }

void Cpu::setVectorInstalled(std::function<bool(uint32_t)> policy) { core_->vectorInstalled = std::move(policy); }

uint64_t Cpu::gpr(unsigned i) const { return core_->gpr[i & 31]; }
void Cpu::setGpr(unsigned i, uint64_t value) { core_->setReg(i & 31, value); }
uint64_t Cpu::pc() const { return core_->pc; }
void Cpu::setPc(uint64_t value) {
    core_->pc = value;
    // npc has to move too, or the second instruction would come from the old place.
    core_->npc = value + 4;
    core_->delayPending = false;
}
uint64_t Cpu::hi() const { return core_->hi; }
uint64_t Cpu::lo() const { return core_->lo; }
void Cpu::setHi(uint64_t value) { core_->hi = value; }
void Cpu::setLo(uint64_t value) { core_->lo = value; }

uint64_t Cpu::cp0(unsigned reg) const { return core_->readCp0(reg); }

void Cpu::setCp0Raw(unsigned reg, uint64_t value) {
    CpuCore& c = *core_;
    reg &= 31;
    if (reg == cp0::Count || reg == cp0::Random) {
        // Derived registers: go through the write path to keep them live.
        if (reg == cp0::Count) c.writeCp0(reg, value);
        return;
    }
    // No write mask applies, so the caller can set read-only bits. Any register may have changed,
    // so mode, interrupts and timer are all recomputed; unlike cp0Write(), setting Compare here
    // leaves a pending timer interrupt in place.
    c.cp0reg[reg] = value;
    c.refreshMode();
    c.updateInterrupts();
    c.scheduleTimer();
}

void Cpu::cp0Write(unsigned reg, uint64_t value) { core_->writeCp0(reg, value); }

TlbEntry Cpu::tlbEntry(unsigned index) const { return core_->tlb[index % kTlbEntries]; }
void Cpu::setTlbEntry(unsigned index, const TlbEntry& entry) {
    core_->tlb[index % kTlbEntries] = entry;
    core_->tlbChanged();
}

uint64_t Cpu::fpr(unsigned i) const { return core_->fpr[i & 31]; }
// Raw access: the FR pairing of odd and even registers is not applied.
void Cpu::setFpr(unsigned i, uint64_t value) { core_->fpr[i & 31] = value; }
uint32_t Cpu::fcr0() const { return 0x00000B00; }
uint32_t Cpu::fcr31() const { return core_->fcr31; }
// Keeps bits 24..23 and 17..0; the others stay zero.
void Cpu::setFcr31(uint32_t value) { core_->fcr31 = value & 0x0183FFFF; }

std::optional<uint32_t> Cpu::translate(uint64_t vaddr, bool write) const { return core_->probe(vaddr, write); }

uint64_t Cpu::retired() const { return core_->retired; }

}  // namespace board
