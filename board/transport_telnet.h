// Telnet-style framing of the monitor's byte stream over TCP: data bytes go
// as they are except 0xFF, which is doubled; IAC BRK (0xFF 0xF3) carries the
// break signal. Other Telnet commands and option negotiations are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace board::telnet {

constexpr uint8_t kIac = 0xFF;
constexpr uint8_t kBrk = 0xF3;
constexpr uint8_t kSb = 0xFA;
constexpr uint8_t kSe = 0xF0;
constexpr uint8_t kWill = 0xFB;  // WILL, WONT, DO and DONT (0xFB..0xFE) carry an option byte

class Decoder {
public:
    // Data arrives in runs: every byte between two Telnet commands at once.
    using DataSink = std::function<void(std::span<const uint8_t> data)>;
    using BreakSink = std::function<void()>;

    Decoder(DataSink data, BreakSink breakSignal);
    // Raw bytes from the socket; a sequence may be split across calls.
    void feed(std::span<const uint8_t> raw);
    // A new connection starts outside any sequence.
    void reset() { state_ = State::Data; }

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationIac };
    State state_ = State::Data;
    DataSink data_;
    BreakSink break_;
};

// Appends `data` to `out` with every 0xFF doubled.
void appendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data);

}  // namespace board::telnet
