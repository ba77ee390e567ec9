#pragma once
// The embedded world: when no server is configured, the game carries its own quibbly-server.
// It runs the server's code on a loopback port of its own, on threads of its own, with its
// database in "world/" under the documents directory, and the command, content and
// social-network hosts point at it. Only backend code runs on those threads; the game talks
// to it over HTTP like to any server, so the game thread stays the only one running game code.
// It stops (requests in flight finish, the database closes) when this object is destroyed,
// after the game.
//
// Its start runs beside the game's: start() binds the port (so the hosts are known at once)
// and leaves opening the database and starting the server to a thread of its own. Until that
// start has ended, the game's requests wait in the world's Http (makeHttp), which then sends
// them with libcurl, or, when the world could not start, fails them as --offline does: a game
// without its world plays offline, and says so once on standard error.
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/http.h"

namespace backend {
class Server;
}

namespace quibbly {

class EmbeddedWorld {
public:
    EmbeddedWorld();
    ~EmbeddedWorld();
    EmbeddedWorld(const EmbeddedWorld&) = delete;
    EmbeddedWorld& operator=(const EmbeddedWorld&) = delete;

    // True when the configuration names no command server: the packaged default.
    static bool wanted(const nlohmann::json& config);
    // Hosts the configuration leaves empty take the command server's (one quibbly-server
    // serves all three), so nothing ever goes to a host nobody chose.
    static void fillHosts(nlohmann::json& config);

    // Binds a loopback port, points the three hosts of the configuration at it, and starts the
    // server over documentsDir + "/world" with the packaged content on a thread. False with a
    // message when the port cannot be bound (then nothing runs and the configuration is left).
    bool start(const std::string& documentsDir, const std::string& resourcesDir, nlohmann::json& config,
               std::string& error);
    // Whether the start has ended (either way); then waitStarted() says how, at once.
    bool startEnded() const { return m_ended.load(); }
    // Blocks until the start has ended: true when the server runs; else false with why.
    bool waitStarted(std::string& error);
    void stop();
    // "127.0.0.1:PORT" once started and while running.
    std::string address() const;

    // The game's HTTP while this world serves it (see above). print: where the one line saying
    // that the world did not start goes.
    std::unique_ptr<engine::Http> makeHttp(std::function<void(const std::string&)> print);

private:
    std::unique_ptr<backend::Server> m_server;
    std::string m_address;
    std::thread m_starting;
    std::atomic<bool> m_ended{false};
    bool m_ok = false;
    std::string m_error;
};

}  // namespace quibbly
