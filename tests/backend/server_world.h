#pragma once
// A real quibbly-server on 127.0.0.1 (any free port) over a temporary database, on a clock
// the test moves by hand; and players: games (TestWorld, on the virtual clock) whose requests
// are carried to that server over real HTTP and whose replies are handed back, so the
// requests are exactly the ones the game's own builders make.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "backend/server.h"
#include "http_client.h"
#include "support/test_world.h"

namespace backend_test {

using nlohmann::json;

inline std::string tempDir(const char* prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary directory");
    return buf.data();
}

class ServerWorld {
public:
    // delays: the sandbox friends' delays in seconds (all three); more: further sections of the
    // settings file.
    explicit ServerWorld(int64_t delays = 120, int64_t startEpoch = 1767225600, const json& more = json::object())
        : m_now(startEpoch) {
        m_dataDir = tempDir("quibbly-server-test");
        m_settingsFile = m_dataDir + "/settings.json";
        json settings{
            {"checkin", {{"ads_exit_chance", 7}, {"useSSL", true}}},
            {"sandbox",
             {{"lifeGiftDelaySeconds", delays}, {"inviteDelaySeconds", delays}, {"playDelaySeconds", delays}}}};
        settings.update(more);
        std::ofstream(m_settingsFile) << settings.dump();
        start();
    }
    ~ServerWorld() {
        m_server.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }

    void start() {
        backend::ServerOptions o;
        o.listen = "127.0.0.1:0";
        o.dataDir = m_dataDir + "/data";
        o.contentDir = QUIBBLY_ASSETS_DIR;
        o.settingsFile = m_settingsFile;
        o.threads = 2;
        o.clock = [this] { return m_now.load(); };
        m_server = std::make_unique<backend::Server>();
        std::string error;
        if (!m_server->start(o, error)) throw std::runtime_error("server did not start: " + error);
        m_client = std::make_unique<HttpClient>(m_server->port());
    }
    // Stops the server and starts a new one over the same database.
    void restart() {
        m_client.reset();
        m_server.reset();
        start();
    }

    backend::Server& server() { return *m_server; }
    int port() const { return m_server->port(); }
    std::string address() const { return m_server->address(); }
    HttpClient& client() { return *m_client; }
    void advanceSeconds(int64_t s) { m_now += s; }
    int64_t now() const { return m_now.load(); }
    const std::string& dataDir() const { return m_dataDir; }

    struct Login {
        std::string id, name, token;
    };
    Login login(const std::string& name) {
        Reply r = m_client->postForm("/sandbox/login", "name=" + backend::urlEncode(name) + "&app_id=");
        EXPECT_EQ(r.status, 200) << r.body;
        json j = json::parse(r.body, nullptr, false);
        if (!j.is_object()) return {};
        return {j.value("id", ""), j.value("name", ""), j.value("access_token", "")};
    }
    Reply graph(const std::string& method, const std::string& target, const std::string& token,
                const std::string& body = "") {
        std::vector<std::pair<std::string, std::string>> h{{"Authorization", "Bearer " + token}};
        if (method == "POST") h.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        return m_client->request(method, target, body, h);
    }

private:
    std::string m_dataDir, m_settingsFile;
    std::atomic<int64_t> m_now;
    std::unique_ptr<backend::Server> m_server;
    std::unique_ptr<HttpClient> m_client;
};

// A player's game whose requests reach the server.
class Player {
public:
    Player(ServerWorld& world, const std::string& name, bool logIn = true) : m_client(world.port()) {
        m_game = std::make_unique<quibbly::testing::TestWorld>();
        m_game->boot(true);
        auto& g = m_game->game();
        g.requests.commandHost = world.address();
        g.requests.contentHost = world.address();
        if (logIn) {
            m_login = world.login(name);
            auto& sd = g.fb_utils.savedData;
            sd["fb_id"] = m_login.id;
            sd["fb_name"] = m_login.name;
            sd["fb_access_token"] = m_login.token;
            sd["fbNumLogin"] = 1;
        }
    }
    quibbly::Game& game() { return m_game->game(); }
    quibbly::testing::TestWorld& world() { return *m_game; }
    const ServerWorld::Login& login() const { return m_login; }
    const std::string& id() const { return m_login.id; }

    // The social and server parameter strings, as every command carries them.
    std::string common() { return game().fb_utils.generateFbParams() + "&" + game().requests.getParametersForServer(); }

    // Carries every request the game has pending to the server and hands the replies back,
    // then runs a frame so they are delivered. Returns how many were carried.
    int pump() {
        int n = 0;
        for (int round = 0; round < 10; ++round) {
            auto ids = m_game->http().pendingIds();
            if (ids.empty()) break;
            for (auto id : ids) {
                const engine::HttpRequest* req = m_game->http().pendingRequest(id);
                if (!req) continue;
                Reply r = send(*req);
                engine::HttpResponse resp;
                resp.isError = !r.ok;
                resp.status = r.status;
                resp.body = r.body;
                m_game->http().answer(id, resp, r.body);
                ++n;
            }
            m_game->advance(20);
        }
        return n;
    }

    // Sends one request of the game's to the server: the path and query of its URL, its
    // method, headers and body.
    Reply send(const engine::HttpRequest& req) {
        std::string url = req.url;
        size_t scheme = url.find("://");
        size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        std::string target = slash == std::string::npos ? "/" : url.substr(slash);
        return m_client.request(req.method, target, req.body, req.headers);
    }
    json sendJson(const engine::HttpRequest& req) {
        Reply r = send(req);
        return json::parse(r.body, nullptr, false);
    }
    json command(const std::string& name, const std::string& params, const char* method = "POST") {
        auto& rq = game().requests;
        return sendJson(std::string(method) == "GET" ? rq.commandGET(name, params) : rq.commandPOST(name, params));
    }

private:
    HttpClient m_client;
    std::unique_ptr<quibbly::testing::TestWorld> m_game;
    ServerWorld::Login m_login;
};

}  // namespace backend_test
