/*
 * Connects one host at a time to the monitor over a loopback TCP socket. The constructor binds and
 * listens, so the port is known before serve() starts. serve() then loops on the calling thread:
 * it waits, passes received bytes through the telnet decoder into the monitor, lets the monitor
 * work, and sends the escaped answers. The monitor outlives each connection, so a running target
 * keeps getting its slices with no host attached.
 */
#include "board/transport_tcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "board/monitor/monitor.h"
#include "board/transport_telnet.h"

namespace board {

namespace {

std::runtime_error socketError(const char* what)
{
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Blocks until all bytes are gone; false when the host went away.
bool sendAll(int socket, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
        // SIGPIPE would end the process. A call may take only part of the bytes, hence the offset.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

TcpTransport::TcpTransport(uint16_t port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw socketError("socket");
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        // The error text is built before close(), which may change errno.
        const auto error = socketError("bind");
        ::close(listener_);
        throw error;
    }
    if (::listen(listener_, 1) < 0) {
        const auto error = socketError("listen");
        ::close(listener_);
        throw error;
    }
    // With port 0 the system picks a free port; asking the socket gives the real number.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

TcpTransport::~TcpTransport()
{
    if (listener_ >= 0)
        ::close(listener_);
}

void TcpTransport::serve(Monitor& monitor, const std::function<uint64_t()>& clockMs, const Log& log)
{
    int client = -1;
    std::vector<uint8_t> received(64 * 1024);
    std::vector<uint8_t> wire;  // the answer with its framing, reused
    // Data and break signals are delivered through these callbacks into the same monitor that the
    // loop services.
    telnet::Decoder decoder([&](std::span<const uint8_t> data) { monitor.receive(data); },
                            [&] { monitor.breakSignal(); });
    // Setting client to -1 sends the loop back to the listener. The decoder is reset so that a
    // half-received telnet sequence does not run into the next host's bytes.
    const auto dropClient = [&] {
        ::close(client);
        client = -1;
        monitor.disconnect();
        decoder.reset();
        log("host disconnected");
    };

    for (;;) {
        // While the target runs the socket is only looked at between slices;
        // while it is stopped the loop sleeps until a byte or a deadline.
        int timeout = -1;
        if (monitor.targetRunning()) {
            timeout = 0;
        } else if (const auto deadline = monitor.nextDeadline()) {
            // The clock must be the one the monitor uses, or the deadline comparison means
            // nothing. A deadline already past gives a poll that returns at once.
            const uint64_t now = clockMs();
            timeout = *deadline > now ? int(*deadline - now) : 0;
        }

        // With nothing to do until the host speaks, the read itself waits.
        int ready = 1;
        // Skipped only for a connected host with no deadline; ready then stays 1 and recv()
        // blocks. An interrupted poll leaves ready at -1, which passes both branches below and
        // still services the monitor.
        if (client < 0 || timeout >= 0) {
            pollfd watched{client >= 0 ? client : listener_, POLLIN, 0};
            ready = ::poll(&watched, 1, timeout);
            if (ready < 0 && errno != EINTR)
                throw socketError("poll");
        }

        if (ready > 0 && client < 0) {
            client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int yes = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                log("host connected");
            }
        } else if (ready > 0) {
            const ssize_t n = ::recv(client, received.data(), received.size(), 0);
            if (n > 0)
                decoder.feed(std::span<const uint8_t>(received.data(), size_t(n)));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                dropClient();
        }

        monitor.service();
        // Taken even without a client, so answers left from a lost connection are discarded and
        // don't reach the next host.
        const std::vector<uint8_t> answer = monitor.takeOutput();
        if (client >= 0 && !answer.empty()) {
            wire.clear();
            telnet::appendEscaped(wire, answer);
            if (!sendAll(client, wire))
                dropClient();
        }
    }
}

}  // namespace board
