#pragma once
// The HTTP front of quibbly-server, on libmicrohttpd: epoll with a pool of threads, so idle
// keep-alive connections cost no thread; TCP_NODELAY on every connection; a listen backlog
// of 1024; a listening socket of our own (no SO_REUSEPORT, so a second server on the same
// port fails to start instead of sharing it); request bodies gathered raw and bounded;
// HTTPS when given a certificate and key. Requests are handed over whole (raw query and body
// bytes, in order) to one handler, which runs on the pool thread that owns the connection: a
// request is read, answered and written by one thread, with no hand-off between threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "backend/wire.h"

struct MHD_Daemon;

namespace backend {

struct HttpServerOptions {
    std::string host = "127.0.0.1";  // an IPv4 address, "localhost", or an IPv6 address
    int port = 0;                    // 0: any free port
    unsigned threads = 4;            // the pool: each thread serves its share of the connections
    unsigned connectionLimit = 4096;
    unsigned idleTimeoutSeconds = 120;
    int backlog = 1024;
    std::string tlsCertPem;  // both set: HTTPS
    std::string tlsKeyPem;
    // A socket already bound and listening (the caller's, on host:port) to serve on instead of
    // binding one: the server owns it from start() on, whatever start() returns.
    int listenFd = -1;
};

class HttpServer {
public:
    using Handler = std::function<Response(const RawRequest&)>;
    using BodyLimit = std::function<size_t(const std::string& method, const std::string& path)>;

    HttpServer() = default;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False with a message when the address cannot be bound or the daemon does not start.
    bool start(const HttpServerOptions& options, Handler handler, BodyLimit bodyLimit, std::string& error);
    // Stops taking connections, lets the requests in flight finish (up to a few seconds),
    // then closes everything. Safe to call twice.
    void stop();

    int port() const { return m_port; }
    const std::string& host() const { return m_host; }
    bool tls() const { return m_tls; }

    // Called by the daemon's callbacks.
    struct Context;
    Handler& handler() { return m_handler; }
    BodyLimit& bodyLimit() { return m_bodyLimit; }
    std::atomic<int>& inFlight() { return m_inFlight; }
    bool starting() const { return m_starting; }
    std::string& startLog() { return m_startLog; }

private:
    MHD_Daemon* m_daemon = nullptr;
    int m_listenFd = -1;
    int m_port = 0;
    std::string m_host;
    bool m_tls = false;
    std::string m_cert, m_key;  // kept alive for the daemon
    Handler m_handler;
    BodyLimit m_bodyLimit;
    std::atomic<int> m_inFlight{0};
    std::atomic<bool> m_starting{false};
    std::string m_startLog;
};

// "HOST:PORT" (IPv6 in brackets) into its parts; false when malformed.
bool splitHostPort(const std::string& text, std::string& host, int& port);

}  // namespace backend
