#include "backend/server.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backend/db.h"
#include "backend/sqlite_store.h"

namespace backend {

namespace {

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// Half the cores (rounded up), 2 to 16. Each thread answers its connections' requests itself,
// so the pool is what runs the application in parallel; but a request's reply waits whenever
// its thread is pushed off a core, and with as many threads as cores the server's threads and
// whatever else runs on the machine (the clients, on one machine) take turns in the middle of
// requests: on 15 cores the slowest replies were measured longer with 15 threads than with 8,
// and the throughput no higher, since a request takes a fraction of a millisecond of one core.
unsigned defaultWorkerThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned half = (cores + 1) / 2;
    return half < 2 ? 2 : (half > 16 ? 16 : half);
}

Server::Server() = default;
Server::~Server() { stop(); }

Store& Server::store() { return *m_store; }

std::string Server::address() const {
    const std::string& h = m_http.host();
    return (h.find(':') != std::string::npos ? "[" + h + "]" : h) + ":" + std::to_string(m_http.port());
}

bool Server::start(const ServerOptions& options, std::string& error) {
    // A socket handed over is closed on every failure before the HTTP front takes it.
    struct HandedSocket {
        int fd;
        ~HandedSocket() {
            if (fd >= 0) ::close(fd);
        }
    } handed{options.listenFd};
    HttpServerOptions http;
    if (!splitHostPort(options.listen, http.host, http.port)) {
        error = "--listen needs HOST:PORT (got \"" + options.listen + "\")";
        return false;
    }
    http.threads = options.threads;
    if (options.tlsCertFile.empty() != options.tlsKeyFile.empty()) {
        error = "HTTPS needs both a certificate and a key";
        return false;
    }
    if (!options.tlsCertFile.empty()) {
        if (!readText(options.tlsCertFile, http.tlsCertPem)) {
            error = "cannot read the certificate " + options.tlsCertFile;
            return false;
        }
        if (!readText(options.tlsKeyFile, http.tlsKeyPem)) {
            error = "cannot read the key " + options.tlsKeyFile;
            return false;
        }
    }

    BackendOptions app;
    app.contentDir = options.contentDir;
    app.clock = options.clock;
    app.limits = options.limits;
    app.tls = !http.tlsCertPem.empty();
    std::string settingsPath =
        options.settingsFile.empty() ? options.contentDir + "/server_settings.json" : options.settingsFile;
    std::string settingsText;
    if (readText(settingsPath, settingsText)) {
        app.settings = nlohmann::json::parse(settingsText, nullptr, false);
        if (!app.settings.is_object()) {
            error = "the settings file " + settingsPath + " is not a JSON object";
            return false;
        }
    } else if (!options.settingsFile.empty()) {
        error = "cannot read the settings file " + settingsPath;
        return false;
    }

    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        error = "cannot make the data directory " + options.dataDir + ": " + ec.message();
        return false;
    }
    try {
        m_store = std::make_unique<SqliteStore>(databasePath(options.dataDir));
        m_backend = std::make_unique<Backend>(*m_store, app);
    } catch (const std::exception& e) {
        error = e.what();
        m_backend.reset();
        m_store.reset();
        return false;
    }
    Backend* backend = m_backend.get();
    http.listenFd = handed.fd;
    handed.fd = -1;
    if (!m_http.start(
            http, [backend](const RawRequest& r) { return backend->handle(r); },
            [](const std::string& method, const std::string& path) { return Backend::bodyLimitFor(method, path); },
            error)) {
        m_backend.reset();
        m_store.reset();
        return false;
    }
    return true;
}

void Server::stop() {
    m_http.stop();
    m_backend.reset();
    m_store.reset();
}

}  // namespace backend
