/*
 * Serves HTTP or HTTPS through libmicrohttpd, turning the library's C callbacks into one call of a
 * C++ handler per complete request. start() opens or adopts the listening socket and launches the
 * daemon, which passes the HttpServer pointer back to the callbacks that need it. A request's
 * state lives in a Context: onUri creates it, repeated onRequest calls fill and answer it, and
 * onCompleted frees it. The in-flight counter, raised by the first onRequest call and lowered by
 * onCompleted, is what stop() watches before it shuts the daemon down.
 */
#include "backend/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "backend/mhd_api.h"

namespace backend {

// One request's state between the library's callbacks. `started` also records that the request was
// counted as in flight, and `tooLarge` stays set once a piece of the body did not fit in `limit`.
struct HttpServer::Context {
    std::string uri;  // the request target as sent (path and query, still encoded)
    std::string body;
    bool started = false;
    bool tooLarge = false;
    size_t limit = 0;
};

namespace {

// The library calls this before onRequest and hands the returned pointer on as the request's
// `*conCls`.
void* onUri(void* cls, const char* uri, MHD_Connection*) {
    (void)cls;
    auto* ctx = new HttpServer::Context();
    ctx->uri = uri ? uri : "";
    return ctx;
}

void onCompleted(void* cls, MHD_Connection*, void** conCls, MHD_RequestTerminationCode) {
    auto* server = static_cast<HttpServer*>(cls);
    auto* ctx = static_cast<HttpServer::Context*>(*conCls);
    if (!ctx) return;
    // A request can end before onRequest ever saw it, for instance when its headers are malformed.
    // It then has a Context but was never counted, so lowering the counter would put it below
    // zero.
    if (ctx->started) server->inFlight().fetch_sub(1);
    delete ctx;
    *conCls = nullptr;
}

// Turns off Nagle's delay on each new connection, so a short reply is not held back waiting for an
// acknowledgement. Notices of closing connections are ignored.
void onConnection(void*, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
    const MHD_ConnectionInfo* info = mhd().get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info) return;
    int one = 1;
    ::setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The daemon's own messages: kept while it starts (they say why it did not), else dropped,
// since bad requests are answered and need no log line.
void onLog(void* cls, const char* fmt, va_list ap) {
    auto* server = static_cast<HttpServer*>(cls);
    if (!server->starting()) return;
    char line[512];
    std::vsnprintf(line, sizeof line, fmt, ap);
    std::string& log = server->startLog();
    // Each line is cut to 511 characters and nothing is added once 2000 are held, so the log ends
    // at 2510 at most (1999 + 511).
    if (log.size() < 2000) log += line;
}

// Returning MHD_NO ends the library's walk over the headers, so the first 100 are kept and the
// rest dropped without an error. Names are put in lower case, which is how onRequest asks for
// "host".
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* headers = static_cast<HeaderList*>(cls);
    if (headers->size() >= 100) return MHD_NO;
    std::string k = key ? key : "";
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    headers->emplace_back(std::move(k), value ? value : "");
    return MHD_YES;
}

MHD_Result send(MHD_Connection* connection, const Response& r) {
    // MUST_COPY makes the library take its own copy of the body, as the caller's Response is gone
    // before the bytes are written out.
    MHD_Response* resp =
        mhd().create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!resp) return MHD_NO;
    mhd().add_response_header(resp, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
    mhd().add_response_header(resp, "Cache-Control", "no-store");
    MHD_Result ok = mhd().queue_response(connection, static_cast<unsigned>(r.status), resp);
    // Queueing took its own reference, so this gives up ours whether or not queueing worked.
    mhd().destroy_response(resp);
    return ok;
}

// The 413 reply in the shape the path's clients read: a numeric status with an error text for the
// two command paths, a nested error object elsewhere. The path must come without its query, or the
// comparison fails.
Response tooLarge(const std::string& path) {
    Response r;
    r.status = 413;
    if (path == "/es/s/Ctrl" || path == "/es/s/CP")
        r.body = R"({"status":4,"error":"request body too large"})";
    else
        r.body = R"({"error":{"message":"request body too large","code":413}})";
    return r;
}

// Called several times per request: first with the headers alone, then once for each piece of
// body, and last with an upload size of zero, when the reply is made. A 5000-byte body may thus
// arrive as one call that returns early, a few that append, and one that runs the handler.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                     const char* uploadData, size_t* uploadSize, void** conCls) {
    auto* server = static_cast<HttpServer*>(cls);
    auto* ctx = static_cast<HttpServer::Context*>(*conCls);
    if (!ctx) return MHD_NO;
    // For "/a?b=1" q is 2, the path "/a" and the later query "b=1". Without a question mark q is
    // npos and substr takes the whole target.
    size_t q = ctx->uri.find('?');
    std::string path = ctx->uri.substr(0, q);
    if (!ctx->started) {
        // Set together with the counter and ahead of every return below, so onCompleted lowers
        // exactly what was raised here.
        ctx->started = true;
        server->inFlight().fetch_add(1);
        ctx->limit = server->bodyLimit()(method, path);
        // A body announced over the limit is refused before it is read.
        const char* length = mhd().lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        // A chunked body announces no length, so it passes here and is bounded by the running sum
        // below.
        if (length && std::strtoull(length, nullptr, 10) > ctx->limit) return send(connection, tooLarge(path));
        return MHD_YES;
    }
    // With a limit of 10 and 8 bytes held, a piece of 4 is dropped whole and the flag set, so a
    // later small piece cannot slip in after the gap. The size is zeroed either way to tell the
    // library the bytes were consumed. The refusal waits for the last call, as the library takes
    // no reply in the middle of an upload.
    if (*uploadSize != 0) {
        if (!ctx->tooLarge && ctx->body.size() + *uploadSize <= ctx->limit)
            ctx->body.append(uploadData, *uploadSize);
        else
            ctx->tooLarge = true;
        *uploadSize = 0;
        return MHD_YES;
    }
    if (ctx->tooLarge) return send(connection, tooLarge(path));

    // The whole request is answered here, on the daemon's thread that owns the connection.
    // Handing it to a worker and resuming the connection afterwards cost two thread hand-offs
    // per request, and the daemon's threads queued on the hand-off itself under load.
    RawRequest req;
    req.method = method;
    req.path = std::move(path);
    if (q != std::string::npos) req.query = ctx->uri.substr(q + 1);
    mhd().get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &req.headers);
    req.host = req.header("host").value_or("");
    req.body = std::move(ctx->body);
    Response resp;
    // The callers up the stack are C code, which an exception must not unwind through, so it
    // becomes a 500 here.
    try {
        resp = server->handler()(req);
    } catch (const std::exception&) {
        resp.status = 500;
        resp.body = R"({"status":5,"error":"server error"})";
    }
    return send(connection, resp);
}

}  // namespace

// For "[::1]:8080" the bracket closes at 4, giving host "::1" and the port text from 6 on. Without
// brackets the last colon splits. The outputs may already be changed when the result is false.
bool splitHostPort(const std::string& text, std::string& host, int& port) {
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        size_t colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    // At most five digits keeps std::stoi within int; 99999 still parses and is refused by the
    // range check.
    if (host.empty() || portText.empty() || portText.size() > 5) return false;
    for (char c : portText) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    port = std::stoi(portText);
    return port >= 0 && port <= 65535;
}

// The daemon's threads hold `this`, so they must be gone before the members are.
HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(const HttpServerOptions& options, Handler handler, BodyLimit bodyLimit, std::string& error) {
    // Stored before the daemon exists, because its threads may call both as soon as it runs.
    m_handler = std::move(handler);
    m_bodyLimit = std::move(bodyLimit);
    // The library is loaded here, by the first server's start, on the thread that starts it.
    if (!loadMhd(error)) {
        if (options.listenFd >= 0) ::close(options.listenFd);
        return false;
    }
    // Addresses only: nothing here looks a name up.
    std::string host = options.host == "localhost" ? "127.0.0.1" : options.host;
    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    int family = AF_INET;
    // A colon cannot occur in an IPv4 address, so it decides the family. The address is parsed for
    // an adopted socket too, though nothing is bound to it then.
    if (host.find(':') != std::string::npos) {
        family = AF_INET6;
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(static_cast<uint16_t>(options.port));
        if (inet_pton(AF_INET6, host.c_str(), &a6->sin6_addr) != 1) {
            error = "not an IPv6 address: " + host;
            if (options.listenFd >= 0) ::close(options.listenFd);
            return false;
        }
        addrLen = sizeof *a6;
    } else {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
        a4->sin_family = AF_INET;
        a4->sin_port = htons(static_cast<uint16_t>(options.port));
        if (inet_pton(AF_INET, host.c_str(), &a4->sin_addr) != 1) {
            error = "not an IP address: " + host + " (give an address, not a name)";
            if (options.listenFd >= 0) ::close(options.listenFd);
            return false;
        }
        addrLen = sizeof *a4;
    }
    // From here on the socket is held in m_listenFd, adopted or new, and later failures close it
    // through that.
    if (options.listenFd >= 0) {
        m_listenFd = options.listenFd;
    } else {
        m_listenFd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listenFd < 0) {
            error = std::string("socket: ") + std::strerror(errno);
            return false;
        }
    }
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // restart over TIME_WAIT
    ::setsockopt(m_listenFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (options.listenFd < 0 && (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0 ||
                                 ::listen(m_listenFd, options.backlog) != 0)) {
        // The message is built before close(), which may overwrite errno.
        error = "cannot listen on " + host + ":" + std::to_string(options.port) + ": " + std::strerror(errno);
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // Asks the socket for its real port: with port 0 the kernel chose one, and port() has to
    // report that.
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    m_port = family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                               : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    m_host = host;

    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_USE_TURBO;
    flags |= MHD_USE_ERROR_LOG;  // to the logger below, which keeps what start-up says
    if (family == AF_INET6) flags |= MHD_USE_IPv6;
    m_tls = !options.tlsCertPem.empty() && !options.tlsKeyPem.empty();
    if (m_tls) {
        flags |= MHD_USE_TLS;
        m_cert = options.tlsCertPem;
        m_key = options.tlsKeyPem;
    }
    // The array is read up to its first MHD_OPTION_END, so without TLS it is empty from its first
    // item.
    MHD_OptionItem tlsOptions[] = {
        {m_tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, m_tls ? const_cast<char*>(m_cert.c_str()) : nullptr},
        {m_tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, m_tls ? const_cast<char*>(m_key.c_str()) : nullptr},
        {MHD_OPTION_END, 0, nullptr},
    };
    // Each of the pool's threads moves the bytes of its connections and answers them.
    const unsigned threads = options.threads < 1 ? 1 : options.threads;
    m_starting = true;
    m_startLog.clear();
    // These are C varargs, so each value must have the exact type the library reads, hence the
    // size_t cast. The port argument is 0 because the listening socket already fixes the address.
    m_daemon = mhd().start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_EXTERNAL_LOGGER, &onLog,
                                  this, MHD_OPTION_LISTEN_SOCKET, m_listenFd, MHD_OPTION_THREAD_POOL_SIZE, threads,
                                  MHD_OPTION_CONNECTION_LIMIT, options.connectionLimit, MHD_OPTION_CONNECTION_TIMEOUT,
                                  options.idleTimeoutSeconds, MHD_OPTION_URI_LOG_CALLBACK, &onUri, this,
                                  MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_NOTIFY_CONNECTION,
                                  &onConnection, this, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                                  static_cast<size_t>(64 * 1024), MHD_OPTION_ARRAY, tlsOptions, MHD_OPTION_END);
    m_starting = false;
    if (!m_daemon) {
        error = m_tls ? "the HTTPS server did not start (is the certificate and key pair valid PEM?)"
                      : "the HTTP server did not start";
        while (!m_startLog.empty() && (m_startLog.back() == '\n' || m_startLog.back() == ' ')) m_startLog.pop_back();
        for (char& c : m_startLog) c = c == '\n' ? ' ' : c;
        if (!m_startLog.empty()) error += ": " + m_startLog;
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    return true;
}

void HttpServer::stop() {
    // Makes a second stop(), or one without a successful start(), do nothing.
    if (!m_daemon) return;
    // No new connections; the requests under way finish and are answered.
    MHD_socket fd = mhd().quiesce_daemon(m_daemon);
    // Quiescing hands the listening socket back, so closing it falls to us.
    if (fd != MHD_INVALID_SOCKET) ::close(fd);
    m_listenFd = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the counter to reach zero, but no longer than five seconds, so a stalled client
    // cannot hold up the shutdown.
    while (m_inFlight.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    mhd().stop_daemon(m_daemon);
    m_daemon = nullptr;
}

}  // namespace backend
