// Telnet-style framing of the monitor's TCP stream.
#include <gtest/gtest.h>

#include "board/transport_telnet.h"

namespace board::telnet {
namespace {

struct DecodeCase {
  const char* name;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> data;  // 0x100 marks the break signal in `events`
  std::vector<int> events;
};

std::vector<int> decodeInPieces(const std::vector<uint8_t>& raw, size_t piece) {
  std::vector<int> events;
  Decoder decoder([&](uint8_t byte) { events.push_back(byte); }, [&] { events.push_back(0x100); });
  for (size_t i = 0; i < raw.size(); i += piece)
    decoder.feed(std::span<const uint8_t>(raw).subspan(i, std::min(piece, raw.size() - i)));
  return events;
}

TEST(TelnetDecoder, SeparatesDataFromTheBreakSignalAndSkipsNegotiation) {
  const DecodeCase cases[] = {
      {"plain bytes", {0x41, 0x00, 0xAA}, {}, {0x41, 0x00, 0xAA}},
      {"doubled 0xFF is one data byte", {0xFF, 0xFF, 0x01}, {}, {0xFF, 0x01}},
      {"IAC BRK is the break signal", {0x01, 0xFF, 0xF3, 0x02}, {}, {0x01, 0x100, 0x02}},
      {"option negotiation is skipped", {0xFF, 0xFD, 0x01, 0x42}, {}, {0x42}},
      {"subnegotiation is skipped", {0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0, 0x43}, {}, {0x43}},
      {"other commands are skipped", {0xFF, 0xF1, 0x44}, {}, {0x44}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t piece : {size_t(1), size_t(2), c.raw.size()}) EXPECT_EQ(decodeInPieces(c.raw, piece), c.events);
  }
}

TEST(TelnetDecoder, ResetForgetsAHalfSequence) {
  std::vector<int> events;
  Decoder decoder([&](uint8_t byte) { events.push_back(byte); }, [&] { events.push_back(0x100); });
  decoder.feed(std::vector<uint8_t>{0xFF});
  decoder.reset();
  decoder.feed(std::vector<uint8_t>{0xF3});
  EXPECT_EQ(events, std::vector<int>{0xF3});
}

TEST(TelnetEscape, DoublesOnly0xFf) {
  EXPECT_EQ(escape(std::vector<uint8_t>{0x00, 0xFF, 0xFE, 0xFF}),
            (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}));
  EXPECT_EQ(decodeInPieces(escape(std::vector<uint8_t>{0xFF, 0xFC}), 1), (std::vector<int>{0xFF, 0xFC}));
}

}  // namespace
}  // namespace board::telnet
