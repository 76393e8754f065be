// The monitor served over TCP on the loopback interface, one host at a time.
// The loop runs the target in slices and looks at the socket between them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace board {

class Monitor;

class TcpTransport {
public:
    using Log = std::function<void(const std::string& line)>;

    // Listens on 127.0.0.1:port (0 picks a free port); throws
    // std::runtime_error when that fails.
    explicit TcpTransport(uint16_t port);
    ~TcpTransport();
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    uint16_t port() const { return port_; }

    // Serves hosts until the process ends.
    [[noreturn]] void serve(Monitor& monitor, const std::function<uint64_t()>& clockMs, const Log& log);

private:
    int listener_ = -1;
    uint16_t port_ = 0;
};

}  // namespace board
