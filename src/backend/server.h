#pragma once
// One quibbly-server: the store in DIR/quibbly-server.db, the application and the HTTP front,
// started and stopped together. The executable and the game's embedded world both run one.
#include <memory>
#include <string>

#include "backend/backend.h"
#include "backend/http_server.h"

namespace backend {

class SqliteStore;

// Workers for a standalone server: half the cores (rounded up), 2 to 16.
unsigned defaultWorkerThreads();

struct ServerOptions {
    std::string listen = "127.0.0.1:0";  // HOST:PORT
    std::string dataDir;                 // holds the database; made when missing
    std::string contentDir;              // the content files
    std::string settingsFile;            // "": the packaged "server_settings.json" in contentDir
    std::string tlsCertFile;             // both given: HTTPS
    std::string tlsKeyFile;
    unsigned threads = 4;
    Clock clock = systemClock;
    ListLimits limits;
    // A socket already bound to listen's address and listening, to serve on (the embedded
    // world binds its port before the rest of its start): start() owns it, and closes it when
    // it fails.
    int listenFd = -1;
};

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool start(const ServerOptions& options, std::string& error);
    // Requests in flight finish, then the front and the database close.
    void stop();

    int port() const { return m_http.port(); }
    // "HOST:PORT" as bound.
    std::string address() const;
    bool tls() const { return m_http.tls(); }
    Store& store();
    static std::string databasePath(const std::string& dataDir) { return dataDir + "/quibbly-server.db"; }

private:
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<Backend> m_backend;
    HttpServer m_http;
};

}  // namespace backend
