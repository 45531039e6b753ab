/*
 * Send builds each request with Host, the jar's cookies and, for POST, a form body with its
 * Content-Length, opening a loopback socket only when none is open. ReadRawResponse then reads
 * from that socket, and ParseRawResponse splits what arrived into status, lower-cased headers and
 * body. Send copies each Set-Cookie name=value into the jar, so every later request carries it.
 * Follow repeats Send with GET on each 302, using Resolve to turn the Location into a path. The
 * socket is closed after each answer unless keep-alive is on and the answer came complete.
 */
#pragma once

// A tiny blocking HTTP/1.1 client for the sandbox tests and benchmarks: one request per connection
// unless kept open, a cookie jar of name=value pairs, redirects followed by hand. It
// knows just enough HTTP to check what the sandbox sends, byte for byte.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "portable_socket.h"

// A reply is returned even when cut short: bytes always holds the raw input, while status stays 0
// if no head could be parsed.
struct RawResponse {
    bool complete = false;  // a status line, headers and the whole body arrived
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string bytes;  // everything received

    // Gives the first match, or an empty string, so a missing header and an empty one look the
    // same.
    std::string Header(const std::string& lowerName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerName) return value;
        return {};
    }
    // Keeps arrival order, for headers that repeat such as set-cookie.
    std::vector<std::string> Headers(const std::string& lowerName) const {
        std::vector<std::string> values;
        for (const auto& [name, value] : headers)
            if (name == lowerName) values.push_back(value);
        return values;
    }
};

// Adds a receive timeout to the sandbox connect, and only when the connect succeeded.
inline sandbox::SocketHandle ConnectLoopback(std::uint16_t port, int timeoutMs) {
    sandbox::SocketHandle fd = sandbox::ConnectLoopback(port);
    if (fd != sandbox::kNoSocket) sandbox::SetReceiveTimeout(fd, timeoutMs);
    return fd;
}

// Parses what arrived; complete only when the body is as long as Content-Length says.
inline RawResponse ParseRawResponse(std::string bytes) {
    RawResponse response;
    response.bytes = std::move(bytes);
    const std::string& all = response.bytes;
    auto headEnd = all.find("\r\n\r\n");
    // Without "HTTP/1." at the start or a blank line after the head, the result has status 0, no
    // headers and complete false.
    if (all.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) return response;
    // The code starts after the 9 characters of "HTTP/1.1 ", so "HTTP/1.1 302 Found" gives 302.
    response.status = std::atoi(all.c_str() + 9);
    // The last header's CRLF is the first half of the blank-line marker, so lineEnd reaches
    // headEnd and the loop stops there.
    std::size_t lineStart = all.find("\r\n") + 2;
    while (lineStart < headEnd) {
        std::size_t lineEnd = all.find("\r\n", lineStart);
        std::string line = all.substr(lineStart, lineEnd - lineStart);
        auto colon = line.find(':');
        std::string name = line.substr(0, colon);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        // Only spaces are skipped, so "Location:  /x" gives "/x" but a tab would stay in the
        // value.
        std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
        response.headers.emplace_back(
            name, valueStart == std::string::npos ? "" : line.substr(valueStart));
        lineStart = lineEnd + 2;
    }
    response.body = all.substr(headEnd + 4);
    std::string length = response.Header("content-length");
    // A reply without Content-Length is never complete, even when the peer sent it whole and
    // closed.
    response.complete = !length.empty() && response.body.size() == std::stoull(length);
    return response;
}

// Reads until the answer is complete (Content-Length), the peer closes, or the time is up.
inline RawResponse ReadRawResponse(sandbox::SocketHandle fd, int timeoutMs) {
    std::string bytes;
    // Stays 0 until the head arrives; with no Content-Length it stays 0, and reading ends only on
    // close or the deadline.
    std::size_t wanted = 0;  // total size once the head is known
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string chunk(1 << 20, '\0');
    for (;;) {
        if (wanted == 0) {
            auto headEnd = bytes.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                // Only the head is parsed here, to learn the body length before the body is in.
                RawResponse head = ParseRawResponse(bytes.substr(0, headEnd + 4));
                std::string length = head.Header("content-length");
                if (!length.empty()) wanted = headEnd + 4 + std::stoull(length);
            }
        }
        if (wanted != 0 && bytes.size() >= wanted) break;
        // The time left is recomputed each pass, so timeoutMs bounds the whole read, not each
        // wait.
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        if (left <= 0 || !sandbox::WaitReadable(fd, left)) break;
        std::ptrdiff_t got = sandbox::ReceiveSome(fd, chunk.data(), chunk.size());
        // 0 means the peer closed and a negative value means an error; either way the bytes so far
        // are parsed.
        if (got <= 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return ParseRawResponse(std::move(bytes));
}

class RawClient {
public:
    explicit RawClient(std::uint16_t port, int timeoutMs = 10000)
        : m_port(port), m_timeoutMs(timeoutMs) {}
    ~RawClient() { CloseConnection(); }

    // Keeps one connection open across requests (HTTP/1.1 keep-alive).
    void SetKeepAlive(bool keep) { m_keepAlive = keep; }

    RawResponse Send(const std::string& method, const std::string& target,
                     const std::string& body = "") {
        std::string request = method + " " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_port) + "\r\n";
        if (!m_cookies.empty()) {
            request += "Cookie: ";
            bool first = true;
            // The std::map sends cookies sorted by name, e.g. "a=1; b=2".
            for (const auto& [name, value] : m_cookies) {
                request += (first ? "" : "; ") + name + "=" + value;
                first = false;
            }
            request += "\r\n";
        }
        if (method == "POST") {
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        }
        request += m_keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
        request += body;
        // The socket is opened lazily, so a Send after a close reconnects.
        if (m_fd == sandbox::kNoSocket) m_fd = ConnectLoopback(m_port, m_timeoutMs);
        // A failed connect gives a default response: status 0, not complete.
        if (m_fd == sandbox::kNoSocket) return {};
        // Counts every request that got a socket, including sends that then fail.
        ++m_requests;
        if (sandbox::SendSome(m_fd, request.data(), request.size()) !=
            static_cast<std::ptrdiff_t>(request.size())) {
            CloseConnection();
            return {};
        }
        RawResponse response = ReadRawResponse(m_fd, m_timeoutMs);
        // After an incomplete answer the stream position is unknown, so the socket is dropped even
        // with keep-alive.
        if (!m_keepAlive || !response.complete) CloseConnection();
        for (const std::string& cookie : response.Headers("set-cookie")) {
            // Attributes after ';' are dropped, so expiry is ignored and a later cookie of the
            // same name overwrites the value.
            std::string pair = cookie.substr(0, cookie.find(';'));
            auto eq = pair.find('=');
            m_cookies[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        return response;
    }

    // Sends, then follows 302 answers with GET as a browser does; `target` is the path.
    RawResponse Follow(const std::string& method, std::string target, const std::string& body = "",
                       int* hops = nullptr) {
        RawResponse response = Send(method, target, body);
        // Only 302 is followed, and at most 20 hops; after that the last 302 is returned.
        for (int hop = 0; response.status == 302 && hop < 20; ++hop) {
            target = Resolve(target, response.Header("location"));
            // Left untouched when the first answer is not a 302.
            if (hops) *hops = hop + 1;
            response = Send("GET", target);
        }
        return response;
    }

    // A relative Location against the path of the request it answered.
    static std::string Resolve(const std::string& from, std::string location) {
        if (location.rfind("/", 0) == 0) return location;
        // From "/admin/article.php?x=1" with "../index.php", dir is "/admin/" and "../" cuts it to
        // "/", giving "/index.php".
        std::string dir = from.substr(0, from.find('?'));
        dir = dir.substr(0, dir.rfind('/') + 1);
        while (location.rfind("./", 0) == 0 || location.rfind("../", 0) == 0) {
            if (location[0] == '.' && location[1] == '/') {
                location.erase(0, 2);
            } else {
                location.erase(0, 3);
                // Dropping the trailing slash lets rfind find the parent's slash.
                dir.pop_back();
                dir = dir.substr(0, dir.rfind('/') + 1);
            }
        }
        return dir + location;
    }

    // The reference lets tests set or clear cookies directly.
    std::map<std::string, std::string>& Cookies() { return m_cookies; }
    int Requests() const { return m_requests; }

private:
    void CloseConnection() {
        sandbox::CloseSocket(m_fd);
        m_fd = sandbox::kNoSocket;
    }

    std::uint16_t m_port;
    int m_timeoutMs;
    bool m_keepAlive = false;
    sandbox::SocketHandle m_fd = sandbox::kNoSocket;
    int m_requests = 0;
    std::map<std::string, std::string> m_cookies;
};
