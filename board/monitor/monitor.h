// The board's ROM monitor: serves the host's byte protocol over any byte
// stream. Bytes in (receive, breakSignal), bytes out (takeOutput), time from
// an injected millisecond clock; service() advances time-outs and runs the
// target in slices. The transport calls these from one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/cpu/cpu.h"
#include "board/monitor/host_memory.h"
#include "board/monitor/monitor_space.h"

namespace board {

struct MonitorOptions {
    uint32_t commandTimeoutMs = 300;   // silence after which a partial command is dropped
    uint32_t answerLatencyMs = 0;      // every answer is held back this long
    uint32_t blockWriteLatencyMs = 0;  // and a block write's acknowledge this much longer
    uint64_t sliceInstructions = 100000;
    bool ignoreBreak = false;          // the break signal stops nothing (a hung board)
    std::string details;               // third text of the information block
};

class Monitor {
public:
    using Clock = std::function<uint64_t()>;  // monotonic milliseconds
    using Trace = std::function<void(const std::string& line)>;

    static constexpr uint8_t kAck = 0x06;
    static constexpr uint8_t kProbe = 0xAA;
    static constexpr uint32_t kMonitorId = 0x43100000;
    // Written at each exception vector at power-on; a program that installs
    // a handler overwrites it. A BREAK, should anything run it anyway.
    static constexpr uint32_t kVectorSentinel = 0x03C3C3CD;

    // Stop bytes sent when the running target stops.
    enum StopByte : uint8_t {
        kStopOther = 0xFC,          // a stop that is no architectural exception
        kStopException = 0xFD,      // an exception the program did not handle
        kStopBreakAfterBreak = 0xFE,  // the break signal met a BREAK stop not yet reported
        kStopBreak = 0xFF,          // a BREAK, or the break signal
    };

    Monitor(Cpu& cpu, PhysicalMemory& memory, Clock clock, MonitorOptions options = {});

    // Power-on: CPU reset, vector sentinels, PC and SP at the host's reset values.
    void reset();

    void receive(uint8_t byte);
    void receive(std::span<const uint8_t> bytes);
    void breakSignal();
    // The host went away: a partial command is forgotten, the target keeps its state.
    void disconnect();

    void service();
    bool targetRunning() const { return running_; }

    // Answers whose time has come.
    std::vector<uint8_t> takeOutput();
    // When service() or takeOutput() next has something to do while the
    // target is stopped (empty: only a host byte can change anything).
    std::optional<uint64_t> nextDeadline() const;

    void setTrace(Trace trace) { trace_ = std::move(trace); }

private:
    class Fields;
    struct Command {
        uint8_t byte;
        const char* name;
        uint8_t fieldBytes;
        bool blockPayload;  // followed by end - start data bytes
        void (Monitor::*serve)(Fields&);
    };
    static const Command* findCommand(uint8_t byte);
    void receiveAt(uint8_t byte, uint64_t now);

    void receiveWhileRunning(uint8_t byte);
    void dropStaleCommand(uint64_t now);
    void execute();

    // Answers.
    void send(std::span<const uint8_t> bytes, uint32_t extraLatencyMs = 0);
    void send8(uint8_t value);
    void send16(uint16_t value);
    void send32(uint32_t value);
    void ack() { send8(kAck); }

    // Connection and checks.
    void serveProbe(Fields&);
    void serveQuiet(Fields&);
    void serveIdentify(Fields&);
    void serveStoredSum(Fields&);
    void serveComputeSum(Fields&);
    // Memory.
    void serveRead8(Fields&);
    void serveRead16(Fields&);
    void serveRead32(Fields&);
    void serveWrite8(Fields&);
    void serveWrite16(Fields&);
    void serveWrite32(Fields&);
    void serveBlockRead(Fields&);
    void serveBlockWrite(Fields&);
    void serveFill8(Fields&);
    void serveFill16(Fields&);
    void serveFill32(Fields&);
    void fill(Fields& fields, unsigned unit);
    // Registers.
    void serveReadGpr(Fields&);
    void serveWriteGpr(Fields&);
    void serveReadCp0(Fields&);
    void serveWriteCp0(Fields&);
    void serveReadTlb(Fields&);
    void serveWriteTlb(Fields&);
    void serveFpuArea(Fields&);
    void serveFpuSaveEven(Fields&);
    void serveFpuSaveOdd(Fields&);
    void serveFpuLoadEven(Fields&);
    void serveFpuLoadOdd(Fields&);
    void saveFpuGroup(unsigned group);
    void loadFpuGroup(unsigned group);
    // Running.
    void serveAck(Fields&);
    void serveGo(Fields&);

    void settle(const StopInfo& stop);
    void reportStop(const StopInfo& stop, bool breakArrived);
    void reportBreakSignal();
    void halt();
    void showCause(uint32_t excCode, bool delaySlot);
    bool vectorInstalled(uint32_t vectorAddress) const;
    void trace(const std::string& line) const;

    Cpu& cpu_;
    PhysicalMemory& memory_;
    Clock clock_;
    MonitorOptions options_;
    MonitorSpace space_;
    HostMemory host_;
    Trace trace_;

    // The command being received.
    std::vector<uint8_t> command_;
    const Command* current_ = nullptr;
    size_t expected_ = 0;
    uint64_t lastByteMs_ = 0;

    // Answers in the order given, grouped by the time they are due.
    struct Answer {
        uint64_t dueMs;
        std::vector<uint8_t> bytes;
    };
    std::deque<Answer> output_;

    struct InterruptedCause {
        uint32_t shown;    // what the break-signal stop shows
        uint32_t program;  // what the program had
    };
    std::optional<InterruptedCause> interruptedCause_;

    bool running_ = false;
    bool breakRequested_ = false;
    std::optional<StopInfo> pendingStop_;
};

}  // namespace board
