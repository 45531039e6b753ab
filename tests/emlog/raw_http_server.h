/*
 * RawHttpServer accepts loopback connections on one acceptor thread and serves each on its own
 * worker thread. Each request is parsed into a RawRequest and answered with whatever RawAnswer the
 * test's handler returns. An answer is written as raw bytes and optional padding. It then either
 * hangs until Stop, closes the connection, or goes back to reading the next request on the same
 * connection. One mutex guards the request log, the open sockets, the worker list and the stopped
 * flag; Stop shuts the sockets down, wakes the waiting threads and joins them all.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for client tests that need byte-level control:
// exact headers seen, keep-alive connections counted, answers that never come, stall
// midway, or are not HTTP at all.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/portable_socket.h"

// One parsed request; headerBlock runs up to and including the last header's CRLF, without the
// blank line.
struct RawRequest {
    std::string method;
    std::string target;
    std::string headerBlock;  // the request line and headers as received
    std::string body;
    int connection = 0;  // 1-based number of the connection it came on

    // The value of the first header of that name (case-insensitive), "" when absent.
    std::string Header(const std::string& name) const {
        // The search runs on a lowered copy, but the value is cut from the original, so its case
        // is kept.
        std::string lowered = Lower(headerBlock);
        // The leading CRLF skips the request line and anchors the match at the start of a header
        // line: "Host" finds "\r\nhost:" but not "\r\nx-host:".
        const std::string key = "\r\n" + Lower(name) + ":";
        const auto at = lowered.find(key);
        if (at == std::string::npos) return {};
        auto start = at + key.size();
        while (start < headerBlock.size() && headerBlock[start] == ' ') ++start;
        // headerBlock keeps the final CRLF, so even the last header's value has an end to cut at;
        // leading spaces are skipped, trailing ones kept.
        return headerBlock.substr(start, headerBlock.find("\r\n", start) - start);
    }
    bool HasHeader(const std::string& name) const {
        return Lower(headerBlock).find("\r\n" + Lower(name) + ":") != std::string::npos;
    }
    // Only ASCII A-Z are folded; every other byte passes through unchanged.
    static std::string Lower(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
};

struct RawAnswer {
    std::string bytes;          // sent first, as they are
    std::int64_t padBytes = 0;  // then this many 'x' bytes
    bool hang = false;          // then send nothing more until the server stops
    bool close = false;         // then close the connection (else read the next request)
};

// A complete HTTP/1.1 answer with a Content-Length.
inline RawAnswer HttpAnswer(const std::string& body, const std::string& extraHeaders = "",
                            const std::string& status = "200 OK") {
    RawAnswer answer;
    // Content-Length is the body's byte count. extraHeaders must end with its own CRLF, since only
    // one CRLF follows it to close the header block.
    answer.bytes = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\n" + extraHeaders + "\r\n" + body;
    return answer;
}

inline RawAnswer Redirect(const std::string& status, const std::string& location,
                          const std::string& extraHeaders = "") {
    // The body is the five bytes "moved"; Location comes before any extra headers.
    return HttpAnswer("moved", "Location: " + location + "\r\n" + extraHeaders, status);
}

class RawHttpServer {
public:
    using Handler = std::function<RawAnswer(const RawRequest&)>;

    explicit RawHttpServer(Handler handler) : m_handler(std::move(handler)) {
        // Port 0 is requested and m_port is passed along, so port() reports the port actually
        // bound; the acceptor starts last, once the listener and waker are ready.
        m_listener = sandbox::ListenLoopback(0, 64, m_port);
        m_waker.Open();
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~RawHttpServer() { Stop(); }

    void Stop() {
        {
            // m_stopped makes repeated calls, including the destructor's, return at once. Sockets
            // are shut down under the lock, so no worker adds or removes one meanwhile.
            std::lock_guard lock(m_mutex);
            if (m_stopped) return;
            m_stopped = true;
            for (sandbox::SocketHandle fd : m_connections) sandbox::ShutdownSocket(fd);
        }
        m_wake.notify_all();
        m_waker.Wake();
        // The acceptor is joined before the listener is closed, so it never waits on a closed
        // handle.
        if (m_acceptor.joinable()) m_acceptor.join();
        sandbox::CloseSocket(m_listener);
        // Workers are swapped out under the lock but joined outside it, because each worker takes
        // the lock as it finishes; once the acceptor has ended, no new worker can be added.
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (auto& worker : workers) worker.join();
    }

    std::uint16_t port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<RawRequest> Requests() const {
        // Returns a copy taken under the lock, which the caller can read while workers keep
        // appending.
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Counts every accepted connection, including those already closed.
    int Connections() const { return m_connectionCount.load(); }

private:
    void AcceptLoop() {
        while (m_listener != sandbox::kNoSocket) {
            // Waits at most 1 s at a time; a timeout or a wake from m_waker leads to a fresh check
            // of m_stopped.
            if (!sandbox::WaitReadable(m_listener, 1000, m_waker.handle())) {
                std::lock_guard lock(m_mutex);
                if (m_stopped) return;
                continue;
            }
            const sandbox::SocketHandle fd = sandbox::AcceptConnection(m_listener);
            std::lock_guard lock(m_mutex);
            // The stop check comes before the kNoSocket check, and it shares a lock with Stop: a
            // socket is either registered before Stop shuts the others down or closed right here.
            if (m_stopped) {
                sandbox::CloseSocket(fd);
                return;
            }
            if (fd == sandbox::kNoSocket) continue;
            // Numbers start at 1, matching RawRequest::connection.
            const int number = ++m_connectionCount;
            m_connections.push_back(fd);
            m_workers.emplace_back([this, fd, number] { Serve(fd, number); });
        }
    }

    void Serve(sandbox::SocketHandle fd, int number) {
        // A client that gave up reading (an answer over its limit) may leave a send blocked:
        // under Wine even after it closed. The answer then ends, so the server can stop.
        sandbox::SetSendTimeout(fd, 10000);
        std::string pending;
        RawRequest request;
        // pending carries bytes read past one request into the next, so several requests on one
        // keep-alive connection are split correctly.
        while (ReadRequest(fd, pending, request)) {
            request.connection = number;
            {
                std::lock_guard lock(m_mutex);
                // The request is logged before the handler runs, so it is recorded even when the
                // answer hangs or fails.
                m_requests.push_back(request);
            }
            const RawAnswer answer = m_handler(request);
            // A failed send ends the connection before hang or close is looked at.
            if (!Send(fd, answer.bytes) || !Pad(fd, answer.padBytes)) break;
            if (answer.hang) {
                std::unique_lock lock(m_mutex);
                // Blocks until Stop sets m_stopped and notifies m_wake.
                m_wake.wait(lock, [this] { return m_stopped; });
                break;
            }
            if (answer.close) break;
        }
        // The worker removes its socket under the lock before closing it, so Stop never shuts down
        // a handle that is already closed.
        std::lock_guard lock(m_mutex);
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), fd),
                            m_connections.end());
        sandbox::ShutdownSocket(fd);
        sandbox::CloseSocket(fd);
    }

    // Returns false when the peer closes or a read fails before the whole header block or body has
    // arrived.
    static bool ReadRequest(sandbox::SocketHandle fd, std::string& pending, RawRequest& request) {
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos)
            if (!ReadMore(fd, pending)) return false;
        request = RawRequest{};
        // end + 2 keeps the last header's CRLF; end + 4 also removes the blank line from pending.
        request.headerBlock = pending.substr(0, end + 2);
        pending.erase(0, end + 4);
        // The request line is split on spaces: the method up to the first space, the target up to
        // the next one.
        const auto space = request.headerBlock.find(' ');
        request.method = request.headerBlock.substr(0, space);
        request.target = request.headerBlock.substr(
            space + 1, request.headerBlock.find(' ', space + 1) - space - 1);
        const std::string length = request.Header("Content-Length");
        // Without Content-Length no body is read, and any following bytes stay in pending for the
        // next request.
        const std::size_t bodySize = length.empty() ? 0 : std::stoul(length);
        while (pending.size() < bodySize)
            if (!ReadMore(fd, pending)) return false;
        request.body = pending.substr(0, bodySize);
        pending.erase(0, bodySize);
        return true;
    }

    static bool ReadMore(sandbox::SocketHandle fd, std::string& pending) {
        char buffer[65536];
        // Reads up to 64 KiB per call; 0 or a negative result means the peer closed or the read
        // failed.
        const std::ptrdiff_t got = sandbox::ReceiveSome(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    static bool Send(sandbox::SocketHandle fd, const std::string& bytes) {
        std::size_t sent = 0;
        // Loops because a send may accept only part of the bytes.
        while (sent < bytes.size()) {
            const std::ptrdiff_t n =
                sandbox::SendSome(fd, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    static bool Pad(sandbox::SocketHandle fd, std::int64_t bytes) {
        // Sends in slices of at most 1 MiB, so no buffer of the full pad size is built; 2.5 MiB
        // goes as 1, 1 and 0.5 MiB.
        const std::string chunk(1 << 20, 'x');
        while (bytes > 0) {
            const auto size = static_cast<std::size_t>(
                std::min<std::int64_t>(bytes, static_cast<std::int64_t>(chunk.size())));
            if (!Send(fd, chunk.substr(0, size))) return false;
            bytes -= static_cast<std::int64_t>(size);
        }
        return true;
    }

    Handler m_handler;
    sandbox::SocketHandle m_listener = sandbox::kNoSocket;
    sandbox::Waker m_waker;  // ends the acceptor's wait when the server stops
    std::uint16_t m_port = 0;
    std::thread m_acceptor;
    // Mutable so that the const Requests() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::vector<sandbox::SocketHandle> m_connections;
    std::vector<std::thread> m_workers;
    std::vector<RawRequest> m_requests;
    // Atomic, so Connections() reads it without taking m_mutex.
    std::atomic<int> m_connectionCount{0};
};
