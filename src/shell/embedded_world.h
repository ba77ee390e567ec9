#pragma once
// The embedded world: when no server is configured, the game carries its own quibbly-server.
// It runs the server's code on a loopback port of its own, on two threads of its own, with
// its database in "world/" under the documents directory, and the command, content and
// social-network hosts point at it. Only backend code runs on those threads; the game talks
// to it over HTTP like to any server, so the game thread stays the only one running game code.
// It stops (requests in flight finish, the database closes) when this object is destroyed,
// after the game.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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

    // Starts the server over documentsDir + "/world" with the packaged content, and points
    // the three hosts of the configuration at it. False with a message when it cannot start.
    bool start(const std::string& documentsDir, const std::string& resourcesDir, nlohmann::json& config,
               std::string& error);
    void stop();
    // "127.0.0.1:PORT" while running.
    std::string address() const;

private:
    std::unique_ptr<backend::Server> m_server;
};

}  // namespace quibbly
