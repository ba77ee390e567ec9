/*
 * Runs a server inside the game's process and gives the game an Http that copes with the server
 * not being ready yet. start() binds the socket on the calling thread, writes its address into the
 * configuration and leaves the slow part to m_starting. That thread fills m_ok and m_error and
 * then sets m_ended, the signal on which the other side may read them. WorldHttp looks for that
 * signal whenever it is used, picks its transport once and passes on what it held. It keeps a
 * reference to the EmbeddedWorld, which must outlive it.
 */
#include "shell/embedded_world.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "backend/server.h"
#include "engine/backends.h"

namespace quibbly {

namespace {

// A missing key, a value that is not a string and "" all count as empty.
bool empty(const nlohmann::json& config, const char* key) {
    auto it = config.find(key);
    return it == config.end() || !it->is_string() || it->get<std::string>().empty();
}

// A listening socket on 127.0.0.1 at a free port; -1 with why.
int listenOnLoopback(int& port, std::string& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname() below then overwrites the address
    // with the real one.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Once listen() succeeds the kernel queues connections, so a client can connect before the
    // server begins to accept.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1024) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // The message is built before close(), which may change errno.
        error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// The world's Http: holds what the game sends until the world's start has ended, then hands
// it, in the order it came, to libcurl's transport, or to the offline one when the world did
// not start. Its own request ids stay valid across the choice. Game thread only.
class WorldHttp : public engine::Http {
public:
    WorldHttp(EmbeddedWorld& world, std::function<void(const std::string&)> print)
        : m_world(world), m_print(std::move(print)) {}

    engine::RequestId request(const engine::HttpRequest& req, engine::HttpCallback done) override {
        // Choosing first sends the held requests ahead of this one, which keeps the order.
        choose();
        const engine::RequestId id = ++m_next;
        if (m_chosen) {
            m_inner[id] = m_chosen->request(req, track(id, std::move(done)));
        } else {
            // The request is copied, since the caller's reference need not last until the world
            // has started.
            m_held.push_back(Held{id, req, false, std::move(done)});
        }
        return id;
    }
    engine::RequestId download(const std::string& url, const std::string& destPath, engine::HttpCallback done,
                               int64_t timeoutMs) override {
        choose();
        const engine::RequestId id = ++m_next;
        if (m_chosen) {
            m_inner[id] = m_chosen->download(url, destPath, track(id, std::move(done)), timeoutMs);
        } else {
            // The download's arguments travel in an HttpRequest while they wait; isDownload tells
            // choose() to unpack them again.
            engine::HttpRequest req;
            req.url = url;
            req.downloadPath = destPath;
            req.timeoutMs = timeoutMs;
            m_held.push_back(Held{id, std::move(req), true, std::move(done)});
        }
        return id;
    }
    // A held request is dropped without its callback being run. One already sent is cancelled
    // under the transport's id, and an unknown or finished id does nothing.
    void cancel(engine::RequestId id) override {
        for (auto it = m_held.begin(); it != m_held.end(); ++it) {
            if (it->id == id) {
                m_held.erase(it);
                return;
            }
        }
        auto it = m_inner.find(id);
        if (it == m_inner.end() || !m_chosen) return;
        m_chosen->cancel(it->second);
        m_inner.erase(it);
    }
    void poll() override {
        choose();
        if (m_chosen) m_chosen->poll();
    }
    size_t pendingCount() const override { return m_held.size() + (m_chosen ? m_chosen->pendingCount() : 0); }
    void waitForActivity(int maxMs) override {
        if (m_chosen) {
            m_chosen->waitForActivity(maxMs);
            return;
        }
        // The world's start is the activity awaited (it takes a few milliseconds).
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        // Checks every millisecond, for at most about maxMs; with 0 it does not sleep at all.
        // choose() then sends the held requests without waiting for the next poll.
        while (!m_world.startEnded() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        choose();
    }

private:
    struct Held {
        engine::RequestId id;
        engine::HttpRequest req;
        bool isDownload;
        engine::HttpCallback done;
    };

    engine::HttpCallback track(engine::RequestId id, engine::HttpCallback done) {
        return [this, id, done = std::move(done)](engine::HttpResponse& r) {
            // Forgotten before the callback runs, so a callback that cancels its own id does
            // nothing, and finished requests do not pile up in the map.
            m_inner.erase(id);
            if (done) done(r);
        };
    }

    void choose() {
        // Returns at once while the world is still starting, so the game thread never blocks in
        // waitStarted() below.
        if (m_chosen || !m_world.startEnded()) return;
        std::string error;
        if (m_world.waitStarted(error)) {
            m_chosen = engine::makeCurlHttp();
        } else {
            // Without its world the game still plays, as with --offline.
            if (m_print) m_print("quibbly: the embedded server did not start (" + error + "); playing offline");
            m_chosen = engine::makeOfflineHttp();
        }
        std::deque<Held> held;
        // The queue is emptied into a local one, so a callback that cancels or sends during the
        // loop cannot disturb the iteration. If ids 1, 2 and 3 were held and 2 was cancelled, 1
        // and then 3 are sent, still under those ids.
        held.swap(m_held);
        for (auto& h : held) {
            m_inner[h.id] = h.isDownload ? m_chosen->download(h.req.url, h.req.downloadPath,
                                                              track(h.id, std::move(h.done)), h.req.timeoutMs)
                                         : m_chosen->request(h.req, track(h.id, std::move(h.done)));
        }
    }

    EmbeddedWorld& m_world;
    std::function<void(const std::string&)> m_print;
    std::unique_ptr<engine::Http> m_chosen;
    std::deque<Held> m_held;
    std::unordered_map<engine::RequestId, engine::RequestId> m_inner;  // own id -> the transport's
    engine::RequestId m_next = 0;
};

}  // namespace

EmbeddedWorld::EmbeddedWorld() = default;
// Destroying a std::thread that is still joinable ends the program, so the start has to be joined
// even if nobody asked for its result.
EmbeddedWorld::~EmbeddedWorld() { stop(); }

bool EmbeddedWorld::wanted(const nlohmann::json& config) { return empty(config, "commandServer"); }

void EmbeddedWorld::fillHosts(nlohmann::json& config) {
    if (empty(config, "commandServer")) return;
    const std::string host = config["commandServer"].get<std::string>();
    // Hosts already set are kept: with commandServer "H", contentServer "" and facebookGraphServer
    // "G", only contentServer becomes "H".
    for (const char* key : {"contentServer", "facebookGraphServer"}) {
        if (empty(config, key)) config[key] = host;
    }
}

bool EmbeddedWorld::start(const std::string& documentsDir, const std::string& resourcesDir, nlohmann::json& config,
                          std::string& error) {
    int port = 0;
    const int fd = listenOnLoopback(port, error);
    if (fd < 0) return false;
    backend::ServerOptions options;
    options.listen = "127.0.0.1:" + std::to_string(port);
    // The server gets the socket already bound, so no other process can take the port between here
    // and its start.
    options.listenFd = fd;
    options.dataDir = documentsDir + "/world";
    options.contentDir = resourcesDir;
    options.threads = 2;
    m_address = options.listen;
    config["commandServer"] = m_address;
    config["contentServer"] = m_address;
    config["facebookGraphServer"] = m_address;
    m_server = std::make_unique<backend::Server>();
    // options is captured by value because this function returns while the thread still uses it.
    m_starting = std::thread([this, options] {
        m_ok = m_server->start(options, m_error);
        // Stored last: whoever reads true here also sees the finished m_ok and m_error, which are
        // not atomic themselves.
        m_ended.store(true);
    });
    return true;
}

// The thread is joined once; later calls return the stored result. error is written only on
// failure.
bool EmbeddedWorld::waitStarted(std::string& error) {
    if (m_starting.joinable()) m_starting.join();
    if (!m_ok) error = m_error;
    return m_ok;
}

// A start in progress is waited for, not interrupted, because its thread is using m_server. A
// server that failed to start is destroyed without stop(), and a second call finds nothing to do.
void EmbeddedWorld::stop() {
    std::string ignored;
    if (m_starting.joinable()) waitStarted(ignored);
    if (m_server && m_ok) m_server->stop();
    m_server.reset();
    m_ok = false;
}

// m_ended is tested first because the starting thread may still be writing m_ok until then; after
// stop() m_ok is false and the address is empty.
std::string EmbeddedWorld::address() const { return m_ended.load() && m_ok ? m_address : std::string(); }

std::unique_ptr<engine::Http> EmbeddedWorld::makeHttp(std::function<void(const std::string&)> print) {
    return std::make_unique<WorldHttp>(*this, std::move(print));
}

}  // namespace quibbly
