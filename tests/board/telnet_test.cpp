// Telnet-style framing of the monitor's TCP stream.
#include <gtest/gtest.h>

#include "board/transport_telnet.h"

namespace board::telnet {
namespace {

// Expected results are one ordered list of ints: a data byte keeps its own value, and 0x100 lies
// above the byte range, so the break can't be taken for data.
struct DecodeCase {
  const char* name;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> data;  // 0x100 marks the break signal in `events`
  std::vector<int> events;
};

// Cuts the input into slices for one decoder, so state left by one slice meets the next. Three
// bytes in pieces of 2 arrive as 2 and 1. The piece must be above 0, or the loop would not
// advance.
std::vector<int> decodeInPieces(const std::vector<uint8_t>& raw, size_t piece) {
  std::vector<int> events;
  Decoder decoder([&](std::span<const uint8_t> data) { events.insert(events.end(), data.begin(), data.end()); },
                  [&] { events.push_back(0x100); });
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
    // Pieces of 1 split a sequence at every byte, so a lone 0xFF must be remembered between feeds.
    for (size_t piece : {size_t(1), size_t(2), c.raw.size()}) EXPECT_EQ(decodeInPieces(c.raw, piece), c.events);
  }
}

// Without the reset, 0xFF followed by 0xF3 would complete a break (0x100). After it, 0xF3 is plain
// data.
TEST(TelnetDecoder, ResetForgetsAHalfSequence) {
  std::vector<int> events;
  Decoder decoder([&](std::span<const uint8_t> data) { events.insert(events.end(), data.begin(), data.end()); },
                  [&] { events.push_back(0x100); });
  decoder.feed(std::vector<uint8_t>{0xFF});
  decoder.reset();
  decoder.feed(std::vector<uint8_t>{0xF3});
  EXPECT_EQ(events, std::vector<int>{0xF3});
}

std::vector<uint8_t> escaped(std::vector<uint8_t> data) {
  // The byte already in the buffer shows that escaping appends and keeps what was there.
  std::vector<uint8_t> out{0x7E};
  appendEscaped(out, data);
  return out;
}

TEST(TelnetEscape, DoublesOnly0xFf) {
  EXPECT_EQ(escaped({0x00, 0xFF, 0xFE, 0xFF}), (std::vector<uint8_t>{0x7E, 0x00, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}));
  EXPECT_EQ(decodeInPieces(escaped({0xFF, 0xFC}), 1), (std::vector<int>{0x7E, 0xFF, 0xFC}));
}

TEST(TelnetDecoder, LongDataRunsArriveWhole) {
  std::vector<uint8_t> raw(5000, 0x5A);
  raw[1000] = 0xFF;
  // The array now has 5001 bytes: 1000 before the pair, 2 in the pair and 3999 after it. The
  // pair's single data byte arrives as a run of its own.
  raw.insert(raw.begin() + 1000, 0xFF);  // a doubled data byte inside the run
  std::vector<size_t> runs;
  Decoder decoder([&](std::span<const uint8_t> data) { runs.push_back(data.size()); }, [] {});
  decoder.feed(raw);
  EXPECT_EQ(runs, (std::vector<size_t>{1000, 1, 3999}));
}

}  // namespace
}  // namespace board::telnet
