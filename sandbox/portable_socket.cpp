#include "portable_socket.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <algorithm>
#include <climits>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sandbox {

#ifdef _WIN32

namespace {

// Winsock wants one WSAStartup per process before any call; it is never undone, as the
// sandbox may serve until the process ends.
bool WinsockReady() {
    // A function-local static runs WSAStartup once even when threads race here, and every later
    // call reuses its result.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

// Windows sockets are inherited by every program started with inherited handles, which
// would keep a connection open after the sandbox closed it.
SocketHandle NotInherited(SOCKET socket) {
    if (socket == INVALID_SOCKET) return kNoSocket;
    // Clearing HANDLE_FLAG_INHERIT works on a SOCKET because Winsock sockets are kernel handles.
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return static_cast<SocketHandle>(socket);
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int Clamp(std::size_t size) {
    // Winsock takes int lengths, so larger sizes are cut to INT_MAX; one call may then move fewer
    // bytes, and SendAll loops for the rest.
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

// Port 0 lets the system pick one; `bound` then receives the port actually taken, read back
// through getsockname.
SocketHandle ListenLoopback(std::uint16_t port, int backlog, std::uint16_t& bound) {
    if (!WinsockReady()) return kNoSocket;
    // No SO_REUSEADDR: on Windows it would let another program take the port.
    SocketHandle listener = NotInherited(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (listener == kNoSocket) return kNoSocket;
    sockaddr_in address = LoopbackAddress(port);
    int size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::closesocket(listener);
        return kNoSocket;
    }
    bound = ntohs(address.sin_port);
    return listener;
}

SocketHandle AcceptConnection(SocketHandle listener) {
    return NotInherited(::accept(listener, nullptr, nullptr));
}

SocketHandle ConnectLoopback(std::uint16_t port) {
    if (!WinsockReady()) return kNoSocket;
    SocketHandle socket = NotInherited(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (socket == kNoSocket) return kNoSocket;
    sockaddr_in address = LoopbackAddress(port);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(socket);
        return kNoSocket;
    }
    return socket;
}

void SetNoDelay(SocketHandle socket) {
    BOOL one = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

void SetReceiveTimeout(SocketHandle socket, int ms) {
    // Winsock takes the timeout as a DWORD of milliseconds, where the POSIX branch needs a
    // timeval.
    DWORD limit = static_cast<DWORD>(ms);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
                 sizeof limit);
}

void SetSendTimeout(SocketHandle socket, int ms) {
    DWORD limit = static_cast<DWORD>(ms);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit),
                 sizeof limit);
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    return ::recv(socket, buffer, Clamp(size), 0);
}

std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t size) {
    return ::send(socket, data, Clamp(size), 0);
}

bool WaitReadable(SocketHandle socket, int timeoutMs, SocketHandle wake) {
    // select rather than WSAPoll: older Windows' WSAPoll misses some events.
    fd_set readable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(socket, &readable);
    FD_SET(socket, &failed);
    if (wake != kNoSocket) FD_SET(wake, &readable);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Windows ignores the first argument of select. A negative timeout waits without limit, and
    // 1500 ms becomes 1 s and 500000 us; a timeout or an error gives false.
    if (::select(0, &readable, nullptr, &failed, timeoutMs < 0 ? nullptr : &limit) <= 0) {
        return false;
    }
    // The exception set is checked too, so a failed socket counts as ready and the next receive
    // reports the failure; a wake alone returns false.
    return FD_ISSET(socket, &readable) || FD_ISSET(socket, &failed);
}

void ShutdownSocket(SocketHandle socket) {
    ::shutdown(socket, SD_BOTH);
    // Unlike Linux, Windows leaves a receive blocked in another thread waiting after a
    // shutdown; cancelling the socket's pending calls ends it.
    ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) ::closesocket(socket);
}

bool Waker::Open() {
    Close();
    if (!WinsockReady()) return false;
    // Windows select works only on sockets, not pipes, so the Waker is a UDP socket bound to a
    // free loopback port and connected to that same address.
    m_read = NotInherited(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (m_read == kNoSocket) return false;
    sockaddr_in address = LoopbackAddress(0);
    int size = sizeof address;
    if (::bind(m_read, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_read, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::connect(m_read, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    // Connected to itself: the same socket sends the byte that makes it readable.
    m_write = m_read;
    return true;
}

void Waker::Wake() {
    if (m_write != kNoSocket) ::send(m_write, "x", 1, 0);
}

void Waker::Close() {
    // Only m_read is closed because m_write is the same socket; closing both would close it twice.
    if (m_read != kNoSocket) ::closesocket(m_read);
    m_read = m_write = kNoSocket;
}

#else

SocketHandle ListenLoopback(std::uint16_t port, int backlog, std::uint16_t& bound) {
    // SOCK_CLOEXEC sets close-on-exec at creation, so no program started with exec inherits the
    // socket.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return kNoSocket;
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener);
        return kNoSocket;
    }
    bound = ntohs(address.sin_port);
    return listener;
}

SocketHandle AcceptConnection(SocketHandle listener) {
    // accept4 sets close-on-exec in the same call as the accept.
    int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return socket < 0 ? kNoSocket : socket;
}

SocketHandle ConnectLoopback(std::uint16_t port) {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return kNoSocket;
    }
    return socket;
}

void SetNoDelay(SocketHandle socket) {
    int one = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void SetReceiveTimeout(SocketHandle socket, int ms) {
    // Milliseconds split into seconds and microseconds: 2500 gives 2 s and 500000 us.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void SetSendTimeout(SocketHandle socket, int ms) {
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::recv(socket, buffer, size, 0);
        // A signal that interrupts recv makes it retry; 0 still means an orderly close, and -1
        // means an error or an expired receive timeout.
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t size) {
    for (;;) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE.
        ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        return sent;
    }
}

bool WaitReadable(SocketHandle socket, int timeoutMs, SocketHandle wake) {
    pollfd waiters[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    // With no wake descriptor only the first entry is polled, so the second is ignored.
    if (::poll(waiters, wake == kNoSocket ? 1 : 2, timeoutMs) <= 0) return false;
    // Any revents counts, POLLHUP and POLLERR included, so a hung-up or failed socket reads as
    // ready and the next receive reports it; a wake alone returns false.
    return waiters[0].revents != 0;
}

void ShutdownSocket(SocketHandle socket) {
    ::shutdown(socket, SHUT_RDWR);
}

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) ::close(socket);
}

bool Waker::Open() {
    // Closing first lets Open be called again without leaking the old ends.
    Close();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    m_read = ends[0];
    m_write = ends[1];
    return true;
}

void Waker::Wake() {
    if (m_write != kNoSocket) {
        // The write's result is discarded; one byte in the pipe is enough to make the read end
        // readable.
        [[maybe_unused]] ssize_t woken = ::write(m_write, "x", 1);
    }
}

void Waker::Close() {
    if (m_read != kNoSocket) ::close(m_read);
    if (m_write != kNoSocket) ::close(m_write);
    m_read = m_write = kNoSocket;
}

#endif

}  // namespace sandbox
