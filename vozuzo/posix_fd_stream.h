// A file-descriptor stream shared by the POSIX TCP and serial ports.
#pragma once

#include "vozuzo/raw_stream.h"

namespace vozuzo {

class PosixFdStream : public RawStream {
 public:
  // `socket`: writes use send() so that a peer gone away is an error, not SIGPIPE.
  PosixFdStream(int fd, bool socket) : fd_(fd), socket_(socket) {}
  ~PosixFdStream() override;
  int32_t writeAll(const uint8_t* data, size_t length) override;
  int32_t readSome(uint8_t* data, size_t capacity, uint32_t timeoutMs, size_t& got) override;

 protected:
  int fd_;

 private:
  bool socket_;
};

}  // namespace vozuzo
