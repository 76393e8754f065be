#include "board/transport_telnet.h"

namespace board::telnet {

Decoder::Decoder(DataSink data, BreakSink breakSignal)
    : data_(std::move(data)), break_(std::move(breakSignal))
{
}

void Decoder::feed(std::span<const uint8_t> raw)
{
    for (uint8_t byte : raw) {
        switch (state_) {
        case State::Data:
            if (byte == kIac)
                state_ = State::Command;
            else
                data_(byte);
            break;
        case State::Command:
            state_ = State::Data;
            if (byte == kIac)
                data_(kIac);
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
            state_ = byte == kSe ? State::Data : State::Subnegotiation;
            break;
        }
    }
}

std::vector<uint8_t> escape(std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    out.reserve(data.size());
    for (uint8_t byte : data) {
        out.push_back(byte);
        if (byte == kIac)
            out.push_back(kIac);
    }
    return out;
}

}  // namespace board::telnet
