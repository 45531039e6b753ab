/*
 * Reads HTTP/1.1 requests from a socket and formats answer heads. RequestReader keeps one buffer
 * per connection, with m_start marking the first unread byte. Read takes the header block, parses
 * the request line and headers, then reads a Content-Length or chunked body through ReadExactly
 * and ReadLine, each calling Fill when the buffer runs short. Bytes past the current request stay
 * buffered for the next Read, which keeps pipelined requests on a keep-alive connection intact.
 */
#include "http_message.h"

#include <algorithm>
#include <charconv>

namespace sandbox {
namespace {

// A 64 KiB cap on the unread bytes while a header block or a chunk-size line is awaited; past it
// the reader gives up.
constexpr std::size_t kMaxHeaderBlock = 64u << 10;

int PathHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" escapes of a path, as a web server maps them to its folders; "+" stays "+".
std::string DecodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // An escape needs two hex digits after the percent: "%41b" becomes "Ab", while a trailing
        // "%4" or a "%zz" is copied as written.
        if (path[i] == '%' && i + 2 < path.size() && PathHexValue(path[i + 1]) >= 0 &&
            PathHexValue(path[i + 2]) >= 0) {
            out += static_cast<char>(PathHexValue(path[i + 1]) * 16 + PathHexValue(path[i + 2]));
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool ContainsToken(std::string_view headerValue, std::string_view lowerToken) {
    // A substring test on the lower-cased value, so "Keep-Alive" and "keep-alive, Upgrade" both
    // match "keep-alive".
    return Lower(headerValue).find(lowerToken) != std::string::npos;
}

bool ParseHeaderBlock(std::string_view block, HttpRequest& request) {
    std::size_t lineEnd = block.find("\r\n");
    std::string_view line = block.substr(0, lineEnd);
    // Splitting at the first and the last space lets the target itself hold spaces; a line with a
    // single space has no version and fails.
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1) return false;
    request.method = std::string(line.substr(0, sp1));
    request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    std::string_view version = line.substr(sp2 + 1);
    if (version.substr(0, 5) != "HTTP/" || request.target.empty()) return false;
    std::size_t q = request.target.find('?');
    request.path = DecodePath(std::string_view(request.target).substr(0, q));
    // Only the path is percent-decoded; the query is kept as sent.
    request.query = q == std::string::npos ? "" : request.target.substr(q + 1);
    request.headers.clear();
    // The block ends with CRLF CRLF, so the empty line after the last header ends the loop; a
    // header line without a colon makes the whole request malformed.
    while (lineEnd != std::string_view::npos && lineEnd + 2 < block.size()) {
        std::size_t start = lineEnd + 2;
        lineEnd = block.find("\r\n", start);
        line =
            block.substr(start, lineEnd == std::string_view::npos ? block.npos : lineEnd - start);
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        request.headers.emplace_back(Lower(Trim(line.substr(0, colon))),
                                     std::string(Trim(line.substr(colon + 1))));
    }
    std::string_view connection = request.Header("connection");
    // HTTP/1.0 closes unless the client asks for keep-alive, while later versions keep the
    // connection unless it says close.
    if (version == "HTTP/1.0") {
        request.keepAlive = ContainsToken(connection, "keep-alive");
    } else {
        request.keepAlive = !ContainsToken(connection, "close");
    }
    return true;
}

bool ParseSize(std::string_view text, int base, std::uint64_t& value) {
    text = Trim(text);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The number may be followed by ';' or a space, which lets a chunk-size line carry extensions:
    // "1A;name=x" in base 16 gives 26. Signs and empty text fail.
    return ec == std::errc() && (end == text.data() + text.size() || *end == ';' || *end == ' ');
}

}  // namespace

std::string_view HttpRequest::Header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerName) return value;
    }
    return {};
}

bool RequestReader::Fill() {
    // Once every buffered byte is consumed, start over with an empty buffer; otherwise, past 1 MiB
    // of consumed bytes, drop that prefix so the buffer does not hold everything ever received.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > (1u << 20)) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    char chunk[16384];
    std::ptrdiff_t got = ReceiveSome(m_fd, chunk, sizeof chunk);
    // Zero means the peer closed, and a negative count means an error or an expired receive
    // timeout; either ends the read.
    if (got <= 0) return false;
    m_buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

bool RequestReader::ReadHeaderBlock(std::string& block) {
    std::size_t searchFrom = m_start;
    for (;;) {
        std::size_t end = m_buffer.find("\r\n\r\n", searchFrom);
        if (end != std::string::npos) {
            block.assign(m_buffer, m_start, end + 4 - m_start);
            m_start = end + 4;
            return true;
        }
        if (m_buffer.size() - m_start > kMaxHeaderBlock) return false;
        // The next search starts three bytes before the old end, so a CRLF CRLF split across two
        // receives is still found without rescanning the whole buffer.
        searchFrom = m_buffer.size() >= 3 ? std::max(m_start, m_buffer.size() - 3) : m_start;
        if (!Fill()) return false;
    }
}

bool RequestReader::ReadExactly(std::size_t size, std::string& out) {
    while (m_buffer.size() - m_start < size) {
        if (!Fill()) return false;
    }
    // Appends rather than assigns, which ReadChunked relies on to join chunks; Read clears the
    // body first.
    out.append(m_buffer, m_start, size);
    m_start += size;
    return true;
}

bool RequestReader::ReadLine(std::string& line) {
    for (;;) {
        std::size_t end = m_buffer.find("\r\n", m_start);
        if (end != std::string::npos) {
            line.assign(m_buffer, m_start, end - m_start);
            m_start = end + 2;
            return true;
        }
        if (m_buffer.size() - m_start > kMaxHeaderBlock || !Fill()) return false;
    }
}

bool RequestReader::ReadChunked(std::string& out) {
    std::string line;
    for (;;) {
        std::uint64_t size = 0;
        if (!ReadLine(line) || !ParseSize(line, 16, size)) return false;
        if (size == 0) break;
        // An over-long chunked body comes back as Malformed, since this method returns only a
        // bool.
        if (out.size() + size > kMaxRequestBody) return false;
        if (!ReadExactly(static_cast<std::size_t>(size), out) || !ReadLine(line)) return false;
    }
    do {  // trailers end with an empty line
        if (!ReadLine(line)) return false;
    } while (!line.empty());
    return true;
}

ReadResult RequestReader::Read(HttpRequest& request) {
    std::string block;
    // Waiting for a receive only when nothing is buffered lets a pipelined request already in the
    // buffer be read at once.
    if (m_start == m_buffer.size() && !Fill()) return ReadResult::Closed;
    if (!ReadHeaderBlock(block)) return ReadResult::Closed;
    if (!ParseHeaderBlock(block, request)) return ReadResult::Malformed;
    request.body.clear();
    bool chunked = ContainsToken(request.Header("transfer-encoding"), "chunked");
    std::uint64_t length = 0;
    std::string_view lengthText = request.Header("content-length");
    // With chunked encoding Content-Length is ignored; with neither header the body is empty.
    if (!chunked && !lengthText.empty() && !ParseSize(lengthText, 10, length)) {
        return ReadResult::Malformed;
    }
    if (length > kMaxRequestBody) return ReadResult::TooLarge;
    // The interim 100 answer goes out before the body is read and only when one is expected, so a
    // client waiting for it goes on to send the body.
    if ((chunked || length > 0) && ContainsToken(request.Header("expect"), "100-continue")) {
        if (!SendAll(m_fd, "HTTP/1.1 100 Continue\r\n\r\n")) return ReadResult::Closed;
    }
    if (chunked) return ReadChunked(request.body) ? ReadResult::Ok : ReadResult::Malformed;
    request.body.reserve(static_cast<std::size_t>(length));
    // A body cut short by a close or a timeout reports Closed, not Malformed.
    return ReadExactly(static_cast<std::size_t>(length), request.body) ? ReadResult::Ok
                                                                       : ReadResult::Closed;
}

bool SendAll(SocketHandle fd, std::string_view data) {
    while (!data.empty()) {
        std::ptrdiff_t sent = SendSome(fd, data.data(), data.size());
        if (sent <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string_view ReasonPhrase(std::int32_t status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 413:
            return "Payload Too Large";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string ResponseHead(const HttpResponse& response, std::uint64_t contentLength,
                         bool keepAlive) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
    head += ReasonPhrase(response.status);
    // Fixed Server and X-Powered-By headers go on every answer, before the response's own headers.
    head += "\r\nServer: Apache\r\nX-Powered-By: PHP/5.4.45\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    // The length comes from the caller, not from response.body, so the head can be sent apart from
    // the body.
    head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return head;
}

}  // namespace sandbox
