// A port over a platform stream, with optional Telnet framing. Bytes put are
// gathered and leave together when the driver next waits for input (a read,
// a check, a break, closing) or when enough have gathered, so a request goes
// out in one write. Received bytes are decoded in bulk into a plain buffer.
#pragma once

#include <memory>
#include <vector>

#include "vozuzo/port.h"
#include "vozuzo/raw_stream.h"
#include "vozuzo/telnet_codec.h"

namespace vozuzo {

class StreamPort final : public Port {
 public:
  StreamPort(std::unique_ptr<RawStream> stream, bool telnet);
  ~StreamPort() override;
  int32_t write(const uint8_t* data, size_t length) override;
  int32_t read(uint8_t* data, size_t length, uint32_t timeoutMs) override;
  size_t available() override;
  int32_t sendBreak() override;

 private:
  int32_t flush();
  int32_t pump(uint32_t timeoutMs);
  size_t buffered() const { return inputEnd_ - inputStart_; }

  std::unique_ptr<RawStream> stream_;
  bool telnet_;
  TelnetDecoder decoder_;
  std::vector<uint8_t> output_;  // gathered, already framed
  std::vector<uint8_t> input_;   // received and decoded: [inputStart_, inputEnd_) unread
  size_t inputStart_ = 0, inputEnd_ = 0;
  int32_t failed_ = 0;    // the line broke: every later transfer reports it
  int32_t deferred_ = 0;  // a send that failed during a check, for the next transfer to report
};

}  // namespace vozuzo
