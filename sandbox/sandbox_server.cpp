/*
 * Runs a loopback HTTP server that hosts several sites made by MakeAdminSite, each under its own
 * path prefix, and can inject scripted faults into their answers. Start opens the listening
 * socket, the optional posts file and the waker, then AcceptLoop starts one thread per connection.
 * Each thread reads requests and passes them to Serve, which routes by path to a SiteSlot and
 * applies, in order, the canonical-host redirect, the outage, the latency and any faults taken for
 * that page, before asking the site for its answer and writing it through SendAnswer. Paths under
 * /_sandbox/ form a control API. Fault and outage state is shared between connection threads and
 * the public setters under each slot's faultMutex, and Stop must wake every waiter before it joins
 * the threads.
 */
#include "sandbox_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "admin_site.h"
#include "emlog_pages.h"
#include "fault_shaping.h"
#include "form_data.h"
#include "http_message.h"
#include "portable_socket.h"

namespace sandbox {
namespace {

// Set on each accepted socket as its receive timeout, in milliseconds (60000).
constexpr int kIdleTimeoutSeconds = 60;  // an abandoned keep-alive connection ends then

// The serving thread sets done when it finishes, after it has closed fd and reset it to kNoSocket
// under connectionMutex. AcceptLoop joins and erases connections that are done, and Stop shuts
// down only those whose fd is still set.
struct Connection {
    SocketHandle fd = kNoSocket;
    std::thread thread;
    std::atomic<bool> done{false};
};

// One slot per configured site, with the index matching options.sites. The routing strings are set
// in the constructor and then only read, while the fault and outage fields change under
// faultMutex.
struct SiteSlot {
    std::unique_ptr<AdminSite> site;
    std::string prefix, adminDir;
    SiteCharset charset = SiteCharset::Utf8;
    std::string base;       // "/blog1", or "" for a root site
    std::string adminBase;  // base + "/" + adminDir
    std::string canonicalHost;
    std::mutex faultMutex;
    Faults faults;
    // Faults are applied only while this is true. Setting faults with count 0 leaves it false.
    bool hasFaults = false;
    // An outage: from the site's request number outageFrom on, every request is closed
    // unanswered for outageMs, as while a web server restarts. 0 means none planned.
    std::int64_t requestsSeen = 0;
    // An absolute value of requestsSeen, computed by SetOutage from the count at the time it is
    // called.
    std::int64_t outageFrom = 0;
    std::int64_t outageMs = 0;
    // Set by the first request that falls in the outage, so outageMs counts from that request, not
    // from SetOutage.
    std::optional<std::chrono::steady_clock::time_point> outageEnd;
};

// Matches whole path segments: base "/blog1" matches "/blog1" and "/blog1/x" but not "/blog10".
bool StartsWithPath(std::string_view path, std::string_view base) {
    if (path.substr(0, base.size()) != base) return false;
    return path.size() == base.size() || path[base.size()] == '/';
}

std::string ContentType(SiteCharset charset) {
    return charset == SiteCharset::Utf8 ? "text/html; charset=UTF-8" : "text/html; charset=gbk";
}

// The page a fault names: a call of pro's REST API is known by its method, as the blog's
// folder serves every other front page too.
std::string ApiCallPage(const HttpRequest& request, bool admin, const std::string& page) {
    // Admin pages, and front pages other than the root and index.php, keep their own name.
    if (admin || !(page.empty() || page == "index.php")) return page;
    const NameValues query = ParseForm(request.query);
    if (!HasValue(query, "rest-api")) return page;
    // A query rest-api=X on the root or on index.php gives the page "?rest-api=X", so a fault set
    // for that page hits only that API method.
    return "?rest-api=" + std::string(FindValue(query, "rest-api"));
}

}  // namespace

struct SandboxServer::Impl {
    ServerOptions options;
    std::vector<std::unique_ptr<SiteSlot>> sites;
    // Sorted in the constructor by base length, longest first. The sort is stable, so ties keep
    // config order, and a root site with an empty base comes last and catches every path no other
    // site takes.
    std::vector<std::size_t> routeOrder;  // longest admin path first
    SocketHandle listenFd = kNoSocket;
    Waker waker;  // woken by Stop so the accept loop ends at once
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    bool started = false;
    std::thread acceptThread;
    std::mutex connectionMutex;
    std::list<std::unique_ptr<Connection>> connections;
    std::mutex waitMutex;
    std::condition_variable waitCv;
    // Added to the delay of every site request. It is atomic because SetLatencyMs can run while
    // connections are being served.
    std::atomic<std::int32_t> latencyMs{0};
    // Counts every request that parsed, including control requests and ones that matched no site.
    std::atomic<std::int64_t> totalRequests{0};
    std::mutex postsFileMutex;
    // Opened for appending by Start, written by WritePost under postsFileMutex, and closed by
    // Stop.
    std::FILE* postsFile = nullptr;

    // Sleeps ms (kStallForever: until Stop); false when the server is stopping.
    bool Wait(std::int64_t ms) {
        // A negative ms waits for Stop alone. The stopping flag is read inside the predicate, and
        // Stop takes waitMutex before notifying, so a waiter can't miss the wake-up. With ms 0 the
        // call returns at once with !stopping.
        std::unique_lock lock(waitMutex);
        if (ms < 0) {
            waitCv.wait(lock, [&] { return stopping.load(); });
            return false;
        }
        waitCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping.load(); });
        return !stopping;
    }

    void AcceptLoop();
    void ServeConnection(Connection& connection);
    bool Serve(SocketHandle fd, const HttpRequest& request);  // false: close the connection
    bool ServeControl(SocketHandle fd, const HttpRequest& request);
    bool SendAnswer(SocketHandle fd, HttpResponse response, bool keepAlive, const Faults* faults);
    const SiteSlot* Route(std::string_view path, std::size_t& index, std::string& page,
                          bool& admin) const;
    std::optional<Faults> TakeFaults(SiteSlot& slot, std::string_view page);
    bool InOutage(SiteSlot& slot);  // counts the request; true while the site is down
    void WritePost(const SandboxPost& post, const std::string& site);
};

// Polls with a one-second timeout and the waker's handle, so Stop ends the wait at once. Finished
// connections are only reaped when a new one arrives, so their threads wait for the next accept or
// for Stop to be joined.
void SandboxServer::Impl::AcceptLoop() {
    while (!stopping) {
        if (!WaitReadable(listenFd, 1000, waker.handle())) continue;
        SocketHandle fd = AcceptConnection(listenFd);
        if (fd == kNoSocket) continue;
        SetNoDelay(fd);
        SetReceiveTimeout(fd, kIdleTimeoutSeconds * 1000);
        std::lock_guard lock(connectionMutex);
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        // A connection accepted after Stop began is closed unserved, and the loop ends.
        if (stopping) {
            CloseSocket(fd);
            break;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // The raw pointer stays valid because the list owns the Connection until its thread is
        // joined. The thread is created while the lock is held, so reaping can't see this entry
        // before its thread exists.
        Connection* raw = connection.get();
        connections.push_back(std::move(connection));
        raw->thread = std::thread([this, raw] { ServeConnection(*raw); });
    }
}

// Serves keep-alive requests one after another. A read error answers 400, or 413 for TooLarge, and
// closes. The loop also ends when Serve returns false or the client did not ask for keep-alive.
void SandboxServer::Impl::ServeConnection(Connection& connection) {
    SocketHandle fd = connection.fd;
    RequestReader reader(fd);
    while (!stopping) {
        HttpRequest request;
        ReadResult result = reader.Read(request);
        if (result == ReadResult::Closed) break;
        if (result != ReadResult::Ok) {
            HttpResponse refusal;
            refusal.status = result == ReadResult::TooLarge ? 413 : 400;
            SendAnswer(fd, refusal, false, nullptr);
            break;
        }
        ++totalRequests;
        if (!Serve(fd, request) || !request.keepAlive) break;
    }
    {
        // Closing under the same lock Stop uses for ShutdownSocket ensures Stop never touches a
        // handle that is already closed.
        std::lock_guard lock(connectionMutex);
        CloseSocket(fd);
        connection.fd = kNoSocket;
    }
    // Set last, so the thread that reaps this entry only joins a thread whose work is done.
    connection.done = true;
}

// The first pass checks every site's admin path and the second checks the site bases. The page is
// the rest of the path after the base and a slash. For example, with sites "" and "blog1":
// "/blog1/admin/index.php" gives blog1, admin, "index.php"; "/blog1/admin/" gives page ""; "/x"
// gives the root site, front page "x". The result is nullptr only when there is no root site and
// no prefix matches.
const SiteSlot* SandboxServer::Impl::Route(std::string_view path, std::size_t& index,
                                           std::string& page, bool& admin) const {
    for (std::size_t i : routeOrder) {
        const SiteSlot& slot = *sites[i];
        if (StartsWithPath(path, slot.adminBase)) {
            index = i;
            admin = true;
            page =
                path.size() > slot.adminBase.size() ? path.substr(slot.adminBase.size() + 1) : "";
            return &slot;
        }
    }
    for (std::size_t i : routeOrder) {
        const SiteSlot& slot = *sites[i];
        if (slot.base.empty() || StartsWithPath(path, slot.base)) {
            index = i;
            admin = false;
            page = path.size() > slot.base.size() ? path.substr(slot.base.size() + 1) : "";
            return &slot;
        }
    }
    return nullptr;
}

// Counts every request to the slot, even when no outage is planned. For example, with requestsSeen
// at 10, SetOutage(site, 3, ms) gives outageFrom 13. The 13th request starts the clock, and
// requests get true until outageEnd. The first request after that ends the outage and is served.
bool SandboxServer::Impl::InOutage(SiteSlot& slot) {
    std::lock_guard lock(slot.faultMutex);
    slot.requestsSeen += 1;
    if (slot.outageFrom == 0 || slot.requestsSeen < slot.outageFrom) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!slot.outageEnd) slot.outageEnd = now + std::chrono::milliseconds(slot.outageMs);
    if (now < *slot.outageEnd) return true;
    slot.outageFrom = 0;  // over: the site answers again
    slot.outageEnd.reset();
    return false;
}

// An empty faults.page matches every page. Matching requests first use up after, and only then are
// faults applied. A positive count is the number of uses left, and reaching 0 turns faults off. A
// negative count keeps them on until they are cleared.
std::optional<Faults> SandboxServer::Impl::TakeFaults(SiteSlot& slot, std::string_view page) {
    std::lock_guard lock(slot.faultMutex);
    if (!slot.hasFaults || (!slot.faults.page.empty() && slot.faults.page != page)) {
        return std::nullopt;
    }
    if (slot.faults.after > 0) {
        --slot.faults.after;
        return std::nullopt;
    }
    Faults taken = slot.faults;
    if (slot.faults.count > 0 && --slot.faults.count == 0) slot.hasFaults = false;
    return taken;
}

// The JSON line is built outside the lock and flushed after each post, so the file can be read
// while the server runs.
void SandboxServer::Impl::WritePost(const SandboxPost& post, const std::string& site) {
    if (postsFile == nullptr) return;
    std::string line = PostToJson(post, site) + "\n";
    std::lock_guard lock(postsFileMutex);
    std::fwrite(line.data(), 1, line.size(), postsFile);
    std::fflush(postsFile);
}

// Returning false closes the connection, with or without an answer already sent.
bool SandboxServer::Impl::Serve(SocketHandle fd, const HttpRequest& request) {
    if (request.path.starts_with("/_sandbox/")) return ServeControl(fd, request);
    std::size_t index = 0;
    std::string page;
    bool admin = false;
    const SiteSlot* routed = Route(request.path, index, page, admin);
    if (routed == nullptr) {
        HttpResponse missing;
        missing.status = 404;
        missing.body =
            "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>";
        missing.AddHeader("Content-Type", "text/html; charset=UTF-8");
        return SendAnswer(fd, std::move(missing), request.keepAlive, nullptr);
    }
    SiteSlot& slot = *sites[index];
    if (!slot.canonicalHost.empty()) {
        const std::string_view host = request.Header("host");
        const std::size_t colon = host.rfind(':');
        const std::string_view name = host.substr(0, colon);
        if (name != slot.canonicalHost) {
            HttpResponse moved;
            moved.status = 301;
            const std::string port =
                colon == std::string_view::npos ? "" : std::string(host.substr(colon));
            moved.AddHeader("Location", "http://" + slot.canonicalHost + port + request.target);
            moved.AddHeader("Content-Type", "text/html; charset=iso-8859-1");
            return SendAnswer(fd, std::move(moved), request.keepAlive, nullptr);
        }
    }
    // An outage request counts as faulted and closes the connection without sending a byte.
    if (InOutage(slot)) {
        slot.site->CountRequest(true);
        return false;
    }
    // Faults are taken before the latency wait, so a request uses up an after or count slot even
    // if Stop cuts that wait short.
    std::optional<Faults> faults = TakeFaults(slot, ApiCallPage(request, admin, page));
    slot.site->CountRequest(faults.has_value());
    std::int64_t delay =
        latencyMs.load() + slot.site->LatencyMs() + (faults ? faults->extraLatencyMs : 0);
    if (delay > 0 && !Wait(delay)) return false;

    // The client gets a 504 and the connection closes, but the request is still handled after
    // lateHandlingMs, so a post can be stored although the client saw a failure. No token fault is
    // passed here.
    if (faults && faults->lateHandlingMs > 0) {
        HttpResponse gaveUp;
        gaveUp.status = 504;
        gaveUp.body = ErrorStatusPage(504);
        gaveUp.AddHeader("Content-Type", "text/html; charset=iso-8859-1");
        SendAnswer(fd, std::move(gaveUp), false, nullptr);
        if (!Wait(faults->lateHandlingMs)) return false;
        SiteAnswer late =
            admin ? slot.site->HandleAdmin(request, page, TokenFault::None, slot.charset)
                  : slot.site->HandleFront(request, page, slot.charset);
        if (late.newPost) WritePost(*late.newPost, slot.prefix);
        return false;
    }
    if (faults) {
        // The answer faults are checked in order: drop, garbage, stall, redirect loop, redirect
        // location, HTTP status. The first that applies wins, and none of them reaches the site
        // handler, so the site's state is unchanged.
        if (faults->dropConnection) return false;
        if (faults->garbage) {
            SendAll(fd, GarbageBytes());
            return false;
        }
        if (faults->stallMs != 0 && faults->stallPoint == StallPoint::BeforeAnswer &&
            !Wait(faults->stallMs)) {
            return false;
        }
        if (faults->redirectLoop || !faults->redirectLocation.empty() || faults->httpStatus != 0) {
            HttpResponse special;
            if (faults->redirectLoop) {
                special.status = 302;
                // Points back at the same target, so a client that follows redirects loops.
                special.AddHeader("Location", request.target);
            } else if (!faults->redirectLocation.empty()) {
                special.status = 302;
                special.AddHeader("Location", faults->redirectLocation);
            } else {
                special.status = faults->httpStatus;
                special.body = ErrorStatusPage(faults->httpStatus);
            }
            special.AddHeader("Content-Type", "text/html; charset=iso-8859-1");
            return SendAnswer(fd, std::move(special), request.keepAlive, nullptr);
        }
    }

    SiteCharset answerCharset = slot.charset;
    // The other charset is passed to the handler too, and the body is converted and labelled in
    // it.
    if (faults && faults->wrongCharset) {
        answerCharset = slot.charset == SiteCharset::Utf8 ? SiteCharset::Gbk : SiteCharset::Utf8;
    }
    SiteAnswer answer =
        admin ? slot.site->HandleAdmin(request, page, faults ? faults->token : TokenFault::None,
                                       answerCharset)
              : slot.site->HandleFront(request, page, answerCharset);
    if (answer.newPost) WritePost(*answer.newPost, slot.prefix);
    // The request has taken effect, with any post stored and written, but the connection closes
    // unanswered.
    if (faults && faults->dropAfterHandling) return false;
    if (faults && faults->statusAfterHandling != 0) {
        HttpResponse lost;
        lost.status = faults->statusAfterHandling;
        lost.body = ErrorStatusPage(faults->statusAfterHandling);
        lost.AddHeader("Content-Type", "text/html; charset=iso-8859-1");
        return SendAnswer(fd, std::move(lost), request.keepAlive, nullptr);
    }
    // Markers are broken in the UTF-8 body, before conversion to the answer charset.
    if (faults) BreakMarkers(answer.response.body, faults->markers);
    answer.response.body = Utf8ToSiteText(answer.response.body, answerCharset);
    answer.response.AddHeader("Content-Type", ContentType(answerCharset));
    answer.response.AddHeader("Cache-Control", "no-cache");
    return SendAnswer(fd, std::move(answer.response), request.keepAlive,
                      faults ? &*faults : nullptr);
}

// Returns keepAlive on success. When hugeBodyBytes is larger than the body, the head announces
// that length and spaces make up the rest: a body of 1000 with hugeBodyBytes 5000000 sends the
// body, then 4999000 spaces in 64 KiB pieces.
bool SandboxServer::Impl::SendAnswer(SocketHandle fd, HttpResponse response, bool keepAlive,
                                     const Faults* faults) {
    std::uint64_t length = response.body.size();
    std::int64_t huge = faults ? faults->hugeBodyBytes : 0;
    if (huge > 0 && static_cast<std::uint64_t>(huge) > length)
        length = static_cast<std::uint64_t>(huge);
    std::string head = ResponseHead(response, length, keepAlive);
    // For a mid-body stall the body is padded with spaces up to the announced length, capped at 1
    // MiB. The head and the first half go out, then the stall runs, then the second half and any
    // remaining padding. A 1000-byte body sends 500 bytes, waits, then sends 500.
    if (faults && faults->stallMs != 0 && faults->stallPoint == StallPoint::MidBody) {
        std::string whole = response.body;
        whole.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 20)), ' ');
        std::size_t half = whole.size() / 2;
        if (!SendAll(fd, head + whole.substr(0, half)) || !Wait(faults->stallMs)) return false;
        if (!SendAll(fd, std::string_view(whole).substr(half))) return false;
        for (std::uint64_t sent = whole.size(); sent < length;) {
            std::string pad(
                static_cast<std::size_t>(std::min<std::uint64_t>(length - sent, 1u << 16)), ' ');
            if (!SendAll(fd, pad)) return false;
            sent += pad.size();
        }
        return keepAlive;
    }
    if (!SendAll(fd, head + response.body)) return false;
    if (length > response.body.size()) {
        const std::string pad(1u << 16, ' ');
        for (std::uint64_t left = length - response.body.size(); left > 0;) {
            std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, pad.size()));
            // Stops padding once Stop begins, so a huge body doesn't hold Stop up.
            if (stopping || !SendAll(fd, std::string_view(pad).substr(0, piece))) return false;
            left -= piece;
        }
    }
    return keepAlive;
}

// site=N limits the answer to one site, and N out of range answers 404 with an empty body. A value
// that isn't a number parses as 0. /_sandbox/faults without site falls through to 404.
bool SandboxServer::Impl::ServeControl(SocketHandle fd, const HttpRequest& request) {
    NameValues query = ParseForm(request.query);
    HttpResponse response;
    response.AddHeader("Content-Type", "application/x-ndjson; charset=UTF-8");
    bool oneSite = HasValue(query, "site");
    std::size_t only =
        oneSite ? std::strtoul(std::string(FindValue(query, "site")).c_str(), nullptr, 10) : 0;
    if (oneSite && only >= sites.size()) {
        response.status = 404;
        return SendAnswer(fd, std::move(response), request.keepAlive, nullptr);
    }
    if (request.path == "/_sandbox/posts") {
        for (std::size_t i = 0; i < sites.size(); ++i) {
            if (oneSite && i != only) continue;
            for (const SandboxPost& post : sites[i]->site->Posts()) {
                response.body += PostToJson(post, sites[i]->prefix) + "\n";
            }
        }
    } else if (request.path == "/_sandbox/counters") {
        for (std::size_t i = 0; i < sites.size(); ++i) {
            if (oneSite && i != only) continue;
            SiteCounters c = sites[i]->site->Counters();
            char line[320];
            std::snprintf(
                line, sizeof line,
                "{\"site\":%zu,\"requests\":%lld,\"logins\":%lld,\"failed_logins\":%lld,"
                "\"publishes\":%lld,\"rejected_publishes\":%lld,\"faults_applied\":%lld}\n",
                i, static_cast<long long>(c.requests), static_cast<long long>(c.logins),
                static_cast<long long>(c.failedLogins), static_cast<long long>(c.publishes),
                static_cast<long long>(c.rejectedPublishes),
                static_cast<long long>(c.faultsApplied));
            response.body += line;
        }
    } else if (request.path == "/_sandbox/faults" && oneSite) {
        SiteSlot& slot = *sites[only];
        std::lock_guard lock(slot.faultMutex);
        // Faults are replaced whole, so earlier progress through after and count is lost. Either
        // clear or a count of 0 turns them off.
        slot.faults = FaultsFromParameters(query);
        slot.hasFaults = !HasValue(query, "clear") && slot.faults.count != 0;
        response.body = slot.hasFaults ? "{\"faults\":\"set\"}\n" : "{\"faults\":\"cleared\"}\n";
    } else {
        response.status = 404;
    }
    return SendAnswer(fd, std::move(response), request.keepAlive, nullptr);
}

// Builds slots in option order, with "admin" as the default admin folder. For prefix "blog1" that
// gives base "/blog1" and adminBase "/blog1/admin"; for a root site, "" and "/admin".
SandboxServer::SandboxServer(ServerOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
    m_impl->latencyMs = m_impl->options.latencyMs;
    for (std::size_t i = 0; i < m_impl->options.sites.size(); ++i) {
        const SiteOptions& site = m_impl->options.sites[i];
        auto slot = std::make_unique<SiteSlot>();
        slot->site = MakeAdminSite(site, i);
        slot->prefix = site.prefix;
        slot->adminDir = site.adminDir.empty() ? "admin" : site.adminDir;
        // Forces UTF-8 for pro sites even when the options say gbk.
        slot->charset = site.pro ? SiteCharset::Utf8 : site.charset;  // pro is UTF-8 only
        slot->base = site.prefix.empty() ? "" : "/" + site.prefix;
        slot->adminBase = slot->base + "/" + slot->adminDir;
        slot->canonicalHost = site.canonicalHost;
        m_impl->sites.push_back(std::move(slot));
        m_impl->routeOrder.push_back(i);
    }
    std::stable_sort(m_impl->routeOrder.begin(), m_impl->routeOrder.end(),
                     [&](std::size_t a, std::size_t b) {
                         return m_impl->sites[a]->base.size() > m_impl->sites[b]->base.size();
                     });
}

// Stop returns at once if the server never started or has already stopped.
SandboxServer::~SandboxServer() {
    Stop();
}

// Start works only once, because started is never reset. Each failure closes whatever it had
// already opened. ListenLoopback writes into impl.port the port it reports.
bool SandboxServer::Start() {
    Impl& impl = *m_impl;
    if (impl.started) return false;
    impl.listenFd = ListenLoopback(impl.options.port, 1024, impl.port);
    if (impl.listenFd == kNoSocket) return false;
    if (!impl.options.postsFile.empty()) {
        impl.postsFile = std::fopen(impl.options.postsFile.c_str(), "ab");
        if (impl.postsFile == nullptr) {
            CloseSocket(impl.listenFd);
            impl.listenFd = kNoSocket;
            return false;
        }
    }
    if (!impl.waker.Open()) {
        if (impl.postsFile != nullptr) std::fclose(impl.postsFile);
        impl.postsFile = nullptr;
        CloseSocket(impl.listenFd);
        impl.listenFd = kNoSocket;
        return false;
    }
    impl.started = true;
    impl.acceptThread = std::thread([&impl] { impl.AcceptLoop(); });
    return true;
}

// exchange makes Stop run once. Locking waitMutex before notify_all means a thread between its
// predicate check and its sleep still wakes. The accept thread is joined before the listening
// socket is closed. Live sockets are shut down to unblock their reads, and the connection threads
// are joined outside connectionMutex, because ServeConnection needs that lock to close its socket.
void SandboxServer::Stop() {
    Impl& impl = *m_impl;
    if (!impl.started || impl.stopping.exchange(true)) return;
    { std::lock_guard lock(impl.waitMutex); }
    impl.waitCv.notify_all();
    impl.waker.Wake();
    impl.acceptThread.join();
    impl.waker.Close();
    CloseSocket(impl.listenFd);
    impl.listenFd = kNoSocket;
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(impl.connectionMutex);
        for (auto& connection : impl.connections) {
            if (connection->fd != kNoSocket) ShutdownSocket(connection->fd);
        }
        connections.swap(impl.connections);
    }
    for (auto& connection : connections) connection->thread.join();
    if (impl.postsFile != nullptr) std::fclose(impl.postsFile);
    impl.postsFile = nullptr;
}

std::uint16_t SandboxServer::port() const {
    return m_impl->port;
}
std::size_t SandboxServer::SiteCount() const {
    return m_impl->sites.size();
}

std::string SandboxServer::Domain(std::size_t site) const {
    std::string domain = "127.0.0.1:" + std::to_string(m_impl->port);
    const std::string& prefix = m_impl->sites.at(site)->prefix;
    return prefix.empty() ? domain : domain + "/" + prefix;
}

std::string SandboxServer::AdminDir(std::size_t site) const {
    return m_impl->sites.at(site)->adminDir;
}

std::string SandboxServer::AdminUrl(std::size_t site) const {
    return "http://" + Domain(site) + "/" + AdminDir(site);
}

void SandboxServer::SetFaults(std::size_t site, Faults faults) {
    SiteSlot& slot = *m_impl->sites.at(site);
    std::lock_guard lock(slot.faultMutex);
    // A count of 0 stores the faults but leaves them off.
    slot.hasFaults = faults.count != 0;
    slot.faults = std::move(faults);
}

void SandboxServer::SetOutage(std::size_t site, std::int64_t fromRequest, std::int32_t ms) {
    SiteSlot& slot = *m_impl->sites.at(site);
    std::lock_guard lock(slot.faultMutex);
    // fromRequest counts from now, so 1 means the next request; 0 or less cancels the outage. The
    // duration starts at the first request in the outage.
    slot.outageFrom = fromRequest <= 0 ? 0 : slot.requestsSeen + fromRequest;
    slot.outageMs = ms;
    slot.outageEnd.reset();
}

void SandboxServer::ClearFaults(std::size_t site) {
    SiteSlot& slot = *m_impl->sites.at(site);
    std::lock_guard lock(slot.faultMutex);
    slot.hasFaults = false;
    slot.faults = Faults();
}

void SandboxServer::SetLatencyMs(std::int32_t ms) {
    // Applies to requests whose delay has not been computed yet.
    m_impl->latencyMs = ms;
}
void SandboxServer::SetSiteLatencyMs(std::size_t site, std::int32_t ms) {
    m_impl->sites.at(site)->site->SetLatencyMs(ms);
}
void SandboxServer::SetPassword(std::size_t site, std::string password) {
    m_impl->sites.at(site)->site->SetPassword(std::move(password));
}
void SandboxServer::ExpireSessions(std::size_t site) {
    m_impl->sites.at(site)->site->ExpireSessions();
}

std::vector<SandboxPost> SandboxServer::Posts(std::size_t site) const {
    return m_impl->sites.at(site)->site->Posts();
}
std::vector<SandboxCategory> SandboxServer::Categories(std::size_t site) const {
    return m_impl->sites.at(site)->site->Categories();
}
SiteCounters SandboxServer::Counters(std::size_t site) const {
    return m_impl->sites.at(site)->site->Counters();
}
std::int64_t SandboxServer::TotalRequests() const {
    return m_impl->totalRequests;
}
std::string SandboxServer::LastToken(std::size_t site) const {
    return m_impl->sites.at(site)->site->LastToken();
}

}  // namespace sandbox
