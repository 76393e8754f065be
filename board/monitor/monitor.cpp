/*
 * Serves the debugger's byte protocol and runs the CPU between commands. Incoming bytes collect in
 * command_ until expected_ is reached, then execute() calls the command's handler, and answers
 * wait in output_ until takeOutput() finds them due. serveGo sets running_, after which service()
 * runs the CPU a slice at a time and reports a stop or a break signal. While running_ is set,
 * bytes are not collected as commands. The owner has to keep calling service() and takeOutput(),
 * since nothing here runs by itself.
 */
#include "board/monitor/monitor.h"

#include <algorithm>
#include <cstdio>

#include "board/monitor/byte_order.h"
#include "board/monitor/monitor_fields.h"

namespace board {

namespace {

// Exception vectors a program installs handlers at (Status.BEV clear).
constexpr uint32_t kVectors[] = {0x80000000, 0x80000080, 0x80000180};

constexpr uint32_t kResetPc = 0xA0010000;
constexpr uint32_t kResetSp = 0xA007FFF0;

constexpr uint32_t kCauseBD = 0x80000000;
constexpr uint32_t kCauseExcCodeMask = 0x7C;

// Tells the exceptions that get kStopException from other codes, which reportStop answers with
// kStopOther.
bool architectural(uint32_t excCode)
{
    switch (ExcCode(excCode)) {
    case ExcCode::Int: case ExcCode::Mod: case ExcCode::TLBL: case ExcCode::TLBS:
    case ExcCode::AdEL: case ExcCode::AdES: case ExcCode::IBE: case ExcCode::DBE:
    case ExcCode::Sys: case ExcCode::Bp: case ExcCode::RI: case ExcCode::CpU:
    case ExcCode::Ov: case ExcCode::Tr: case ExcCode::FPE: case ExcCode::Watch:
        return true;
    }
    return false;
}

std::string hex32(uint64_t value)
{
    char text[12];
    // Callers wanting a single byte take substr(6), the last two of the eight digits: 0x7f gives
    // "0000007f" and then "7f".
    std::snprintf(text, sizeof text, "%08x", unsigned(uint32_t(value)));
    return text;
}

}  // namespace

Monitor::Monitor(Cpu& cpu, PhysicalMemory& memory, Clock clock, MonitorOptions options)
    : cpu_(cpu),
      memory_(memory),
      clock_(std::move(clock)),
      options_(std::move(options)),
      space_("VR4300 simulated board", "MELOTAX board monitor 1.0", options_.details),
      host_(cpu, memory, space_)
{
    // The callback holds this, so the monitor must stay where it is for as long as the CPU may
    // call it.
    cpu_.setVectorInstalled([this](uint32_t vector) { return vectorInstalled(vector); });
}

void Monitor::reset()
{
    cpu_.powerOn();
    // The sentinel marks a vector as free. vectorInstalled() takes any other word there as a
    // handler the program has put in place.
    for (uint32_t vector : kVectors)
        host_.writeValue(vector, 4, kVectorSentinel);
    cpu_.setPc(signExtend32(kResetPc));
    cpu_.setGpr(29, signExtend32(kResetSp));
    running_ = false;
    breakRequested_ = false;
    pendingStop_.reset();
    interruptedCause_.reset();
}

bool Monitor::vectorInstalled(uint32_t vectorAddress) const
{
    const std::optional<uint32_t> paddr = cpu_.translate(signExtend32(vectorAddress), false);
    // A vector with no memory behind it counts as not installed.
    if (!paddr || !memory_.mapped(*paddr, 4))
        return false;
    return memory_.read32(*paddr) != kVectorSentinel;
}

void Monitor::trace(const std::string& line) const
{
    if (trace_)
        trace_(line);
}

// ---------------------------------------------------------------- input

// Bytes that arrived together share one reading of the clock, and the data
// of a block write goes into the command as a whole.
void Monitor::receive(std::span<const uint8_t> bytes)
{
    const uint64_t now = clock_();
    while (!bytes.empty()) {
        // True once the command byte and fields are in and only block data is awaited, so the rest
        // can be copied in bulk instead of byte by byte.
        const bool payload = !running_ && current_ && current_->blockPayload &&
                             command_.size() >= 1u + current_->fieldBytes;
        if (!payload) {
            receiveAt(bytes.front(), now);
            bytes = bytes.subspan(1);
            continue;
        }
        dropStaleCommand(now);
        if (!current_)
            continue;  // it was stale: the bytes start afresh
        lastByteMs_ = now;
        // Bytes beyond the block stay in the span and begin the next command.
        const size_t take = std::min(bytes.size(), expected_ - command_.size());
        command_.insert(command_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(take));
        bytes = bytes.subspan(take);
        if (command_.size() == expected_)
            execute();
    }
}

void Monitor::receive(uint8_t byte)
{
    receiveAt(byte, clock_());
}

void Monitor::receiveAt(uint8_t byte, uint64_t now)
{
    if (running_) {
        receiveWhileRunning(byte);
        return;
    }
    // Must come before lastByteMs_ is renewed, or the old command would never look stale. After a
    // drop this byte starts a new command.
    dropStaleCommand(now);
    lastByteMs_ = now;

    if (!current_) {
        current_ = findCommand(byte);
        if (!current_) {
            trace("ignored byte " + hex32(byte).substr(6));
            return;
        }
        command_.assign(1, byte);
        expected_ = 1 + current_->fieldBytes;
    } else {
        command_.push_back(byte);
    }

    const bool fieldsJustComplete = command_.size() == 1u + current_->fieldBytes;
    if (fieldsJustComplete && current_->blockPayload) {
        // The data of a block write follows its start and end.
        Fields fields(command_);
        fields.u8();
        const uint32_t start = fields.u32();
        const uint32_t end = fields.u32();
        // With eight field bytes expected_ is 9 so far; start 0x80001000 and end 0x80001010 raise
        // it to 25. An end at or below start adds nothing, and the command executes at once.
        expected_ += end > start ? end - start : 0;
    }
    if (command_.size() == expected_)
        execute();
}

void Monitor::receiveWhileRunning(uint8_t byte)
{
    // The host resynchronising or ending the conversation stops the target
    // without a stop byte; a probe is then answered as always.
    if (byte == kProbe || byte == '{') {
        trace(std::string("halt on ") + (byte == kProbe ? "probe" : "'{'"));
        halt();
        if (byte == kProbe)
            send8(kProbe);
        return;
    }
    trace("ignored byte " + hex32(byte).substr(6) + " while running");
}

void Monitor::breakSignal()
{
    if (options_.ignoreBreak) {
        trace("break signal ignored");
        return;
    }
    if (!running_) {
        trace("break signal while stopped: ignored");
        return;
    }
    // Only noted here; service() acts on it between slices, when the CPU is not in the middle of a
    // run.
    breakRequested_ = true;
}

void Monitor::disconnect()
{
    current_ = nullptr;
    command_.clear();
    output_.clear();
}

void Monitor::dropStaleCommand(uint64_t now)
{
    if (current_ && now - lastByteMs_ >= options_.commandTimeoutMs) {
        trace(std::string("dropped partial command ") + current_->name + " after " +
              std::to_string(command_.size()) + " bytes");
        current_ = nullptr;
        command_.clear();
    }
}

void Monitor::execute()
{
    const Command* command = current_;
    Fields fields(command_);
    fields.u8();  // the command byte
    // Cleared before the handler runs so that the next byte is taken as a new command. command_
    // stays filled until the handler returns, as the fields were built from it.
    current_ = nullptr;
    if (trace_)  // the text costs more than many a command
        trace(std::string("command ") + command->name + fields.describe());
    (this->*command->serve)(fields);
    command_.clear();
}

// ---------------------------------------------------------------- output

void Monitor::send(std::span<const uint8_t> bytes, uint32_t extraLatencyMs)
{
    const uint64_t due = clock_() + options_.answerLatencyMs + extraLatencyMs;
    // Bytes due at the same moment share one entry, so an answer sent in several parts leaves as a
    // whole.
    if (output_.empty() || output_.back().dueMs != due)
        output_.push_back({due, {}});
    output_.back().bytes.insert(output_.back().bytes.end(), bytes.begin(), bytes.end());
}

void Monitor::send8(uint8_t value) { send(std::span<const uint8_t>(&value, 1)); }

void Monitor::send16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    send(bytes);
}

void Monitor::send32(uint32_t value)
{
    send16(uint16_t(value));
    send16(uint16_t(value >> 16));
}

std::vector<uint8_t> Monitor::takeOutput()
{
    const uint64_t now = clock_();
    std::vector<uint8_t> due;
    // Stops at the first entry not yet due, which keeps answers in order. An answer due at 1100
    // queued behind one due at 1500 leaves at 1500.
    while (!output_.empty() && output_.front().dueMs <= now) {
        due.insert(due.end(), output_.front().bytes.begin(), output_.front().bytes.end());
        output_.pop_front();
    }
    return due;
}

std::optional<uint64_t> Monitor::nextDeadline() const
{
    std::optional<uint64_t> deadline;
    if (!output_.empty())
        deadline = output_.front().dueMs;
    if (current_) {
        // The wait must also end when a partial command goes stale, so that service() can drop it.
        const uint64_t timeout = lastByteMs_ + options_.commandTimeoutMs;
        if (!deadline || timeout < *deadline)
            deadline = timeout;
    }
    return deadline;
}

// ---------------------------------------------------------------- running

void Monitor::service()
{
    if (!running_) {
        dropStaleCommand(clock_());
        return;
    }
    // A stop found by the previous slice is reported only now, after the
    // host's bytes were read: a break signal sent meanwhile changes its byte.
    if (pendingStop_) {
        // A copy, because settle() resets pendingStop_ while the stop is still being reported.
        const StopInfo stop = *pendingStop_;
        reportStop(stop, breakRequested_);
        return;
    }
    // Reached only without a pending stop, so a stop the program caused itself takes precedence
    // over the break signal.
    if (breakRequested_) {
        reportBreakSignal();
        return;
    }
    const StopInfo stop = cpu_.run(options_.sliceInstructions);
    if (stop.kind == StopInfo::Kind::Break || stop.kind == StopInfo::Kind::Exception)
        pendingStop_ = stop;
}

void Monitor::serveGo(Fields&)
{
    // A program stopped by the break signal had no exception of its own: it
    // gets back the Cause it had, unless the host changed Cause meanwhile.
    if (interruptedCause_) {
        const uint32_t cause = uint32_t(cpu_.cp0(cp0::Cause));
        // Cause still as shown means the host left it alone. Only the BD and ExcCode bits are put
        // back; the rest keep their current state.
        if (cause == interruptedCause_->shown)
            cpu_.setCp0Raw(cp0::Cause, (cause & ~(kCauseBD | kCauseExcCodeMask)) |
                                           (interruptedCause_->program & (kCauseBD | kCauseExcCodeMask)));
        interruptedCause_.reset();
    }
    running_ = true;
    breakRequested_ = false;
    pendingStop_.reset();
}

void Monitor::showCause(uint32_t excCode, bool delaySlot)
{
    uint32_t cause = uint32_t(cpu_.cp0(cp0::Cause));
    // Code 9 in a delay slot sets these bits to 0x80000024, since 9 << 2 is 0x24.
    cause = (cause & ~(kCauseBD | kCauseExcCodeMask)) | (excCode << 2) | (delaySlot ? kCauseBD : 0);
    cpu_.setCp0Raw(cp0::Cause, cause);
}

void Monitor::settle(const StopInfo& stop)
{
    // The program restarts at the reported PC: the trapping instruction, or
    // the branch whose delay slot trapped.
    cpu_.setPc(stop.pc);
    const uint32_t excCode =
        stop.kind == StopInfo::Kind::Break ? uint32_t(ExcCode::Bp) : stop.code;
    showCause(excCode & 0x1F, stop.delaySlot);
    running_ = false;
    breakRequested_ = false;
    pendingStop_.reset();
}

void Monitor::reportStop(const StopInfo& stop, bool breakArrived)
{
    uint8_t byte;
    // An exception keeps its own byte even if a break signal arrived; settle() then discards that
    // request.
    if (stop.kind == StopInfo::Kind::Break)
        byte = breakArrived ? kStopBreakAfterBreak : kStopBreak;
    else
        byte = architectural(stop.code) ? kStopException : kStopOther;
    settle(stop);
    trace("stop " + hex32(byte).substr(6) + " at pc " + hex32(stop.pc) +
          (stop.kind == StopInfo::Kind::Break ? " (BREAK" : " (exception " + std::to_string(stop.code)) +
          (stop.delaySlot ? ", delay slot)" : ")"));
    send8(byte);
}

void Monitor::reportBreakSignal()
{
    // Saved before showCause() overwrites it, so that serveGo() can give it back. The PC needs no
    // change, as the CPU stopped between instructions.
    const uint32_t program = uint32_t(cpu_.cp0(cp0::Cause));
    showCause(uint32_t(ExcCode::Int), false);
    interruptedCause_ = InterruptedCause{uint32_t(cpu_.cp0(cp0::Cause)), program};
    running_ = false;
    breakRequested_ = false;
    trace("stop ff at pc " + hex32(cpu_.pc()) + " (break signal)");
    send8(kStopBreak);
}

void Monitor::halt()
{
    // A stop not yet reported is settled without its stop byte, so PC and Cause still describe it
    // to the host.
    if (pendingStop_) {
        const StopInfo stop = *pendingStop_;
        settle(stop);
    }
    running_ = false;
    breakRequested_ = false;
}

}  // namespace board
