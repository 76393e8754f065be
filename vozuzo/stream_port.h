// A port over a platform stream, with an input queue and optional Telnet framing.
#pragma once

#include <deque>
#include <memory>

#include "vozuzo/port.h"
#include "vozuzo/raw_stream.h"
#include "vozuzo/telnet_codec.h"

namespace vozuzo {

class StreamPort final : public Port {
 public:
  StreamPort(std::unique_ptr<RawStream> stream, bool telnet) : stream_(std::move(stream)), telnet_(telnet) {}
  int32_t write(const uint8_t* data, size_t length) override;
  int32_t read(uint8_t* data, size_t length, uint32_t timeoutMs) override;
  size_t available() override;
  int32_t sendBreak() override;

 private:
  int32_t pump(uint32_t timeoutMs);

  std::unique_ptr<RawStream> stream_;
  bool telnet_;
  TelnetDecoder decoder_;
  std::deque<uint8_t> input_;
  int32_t failed_ = 0;  // the line broke: every later transfer reports it
};

}  // namespace vozuzo
