/*
 * Splits a received byte stream into data runs and break signals, and escapes data on its way out.
 * The decoder keeps its place inside a command in state_, so feed resumes where the previous call
 * stopped, even in the middle of a sequence. Both sinks are called from within feed, in stream
 * order. appendEscaped keeps no state.
 */
#include "board/transport_telnet.h"

#include <cstring>

namespace board::telnet {

Decoder::Decoder(DataSink data, BreakSink breakSignal)
    : data_(std::move(data)), break_(std::move(breakSignal))
{
}

void Decoder::feed(std::span<const uint8_t> raw)
{
    size_t i = 0;
    while (i < raw.size()) {
        if (state_ == State::Data) {
            // A run of data up to the next IAC goes out whole.
            const auto* start = raw.data() + i;
            const auto* iac = static_cast<const uint8_t*>(std::memchr(start, kIac, raw.size() - i));
            const size_t run = iac ? size_t(iac - start) : raw.size() - i;
            if (run > 0)
                data_(raw.subspan(i, run));
            i += run;
            if (!iac)
                break;
            ++i;
            state_ = State::Command;
            continue;
        }
        const uint8_t byte = raw[i++];
        switch (state_) {
        case State::Data:
            break;
        case State::Command:
            // Data is the default next state; SB and the option commands override it below. FF FF
            // yields a single FF data byte, which leaves FB to FE for the last test.
            state_ = State::Data;
            if (byte == kIac)
                data_(std::span<const uint8_t>(&kIac, 1));
            else if (byte == kBrk)
                break_();
            else if (byte == kSb)
                state_ = State::Subnegotiation;
            else if (byte >= kWill)
                state_ = State::Option;
            break;
        case State::Option:
            state_ = State::Data;
            break;
        case State::Subnegotiation:
            if (byte == kIac)
                state_ = State::SubnegotiationIac;
            break;
        case State::SubnegotiationIac:
            // Anything but SE, a doubled FF included, stays inside the skipped block.
            state_ = byte == kSe ? State::Data : State::Subnegotiation;
            break;
        }
    }
}

void appendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data)
{
    while (!data.empty()) {
        const auto* iac = static_cast<const uint8_t*>(std::memchr(data.data(), kIac, data.size()));
        // The run includes the FF itself, so the push below adds its twin: 41 FF 42 becomes 41 FF
        // FF 42.
        const size_t run = iac ? size_t(iac - data.data()) + 1 : data.size();
        out.insert(out.end(), data.begin(), data.begin() + std::ptrdiff_t(run));
        if (iac)
            out.push_back(kIac);
        data = data.subspan(run);
    }
}

}  // namespace board::telnet
