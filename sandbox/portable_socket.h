#pragma once

// The few socket calls the sandbox and its test clients make, the same on Linux and on
// Windows (Winsock), so the servers and clients hold no system-specific code.

#include <cstddef>
#include <cstdint>

namespace sandbox {

// What the system hands out for a socket: a descriptor on Linux, a SOCKET on Windows.
#ifdef _WIN32
using SocketHandle = std::uintptr_t;
#else
using SocketHandle = int;
#endif
inline constexpr SocketHandle kNoSocket = static_cast<SocketHandle>(-1);

// A TCP listener on 127.0.0.1:port (0: a free port, put into `bound`); kNoSocket on failure.
SocketHandle ListenLoopback(std::uint16_t port, int backlog, std::uint16_t& bound);
// The next connection on a listener; kNoSocket on failure or when the listener was closed.
SocketHandle AcceptConnection(SocketHandle listener);
// A connection to 127.0.0.1:port; kNoSocket when refused.
SocketHandle ConnectLoopback(std::uint16_t port);

void SetNoDelay(SocketHandle socket);
// A receive waiting longer than ms fails.
void SetReceiveTimeout(SocketHandle socket, int ms);
// A send blocked this long (a peer that stopped reading) fails instead of waiting on.
void SetSendTimeout(SocketHandle socket, int ms);

// Bytes received (> 0), 0 when the peer closed, < 0 on an error or a timeout.
std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size);
// Bytes sent (> 0), or <= 0 when the peer went away. Never raises SIGPIPE.
std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t size);

// Waits up to timeoutMs until `socket` can be read without blocking (data, a connection
// to accept, the peer's close or an error); false on timeout. A readable `wake` (see
// Waker) ends the wait early with false unless `socket` is readable too.
bool WaitReadable(SocketHandle socket, int timeoutMs, SocketHandle wake = kNoSocket);

// Ends both directions: a thread blocked receiving on it returns.
void ShutdownSocket(SocketHandle socket);
void CloseSocket(SocketHandle socket);

// Lets one thread end another's WaitReadable at once: a pipe on Linux; on Windows, where
// only sockets can be waited for, a UDP socket on 127.0.0.1 that sends itself a byte.
class Waker {
public:
    Waker() = default;
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    ~Waker() { Close(); }

    bool Open();
    void Wake();
    void Close();
    SocketHandle handle() const { return m_read; }

private:
    SocketHandle m_read = kNoSocket;
    SocketHandle m_write = kNoSocket;
};

}  // namespace sandbox
