// The embedded world's rules: when it starts, where it keeps its database, which hosts it
// points at itself, and how the game's requests wait for its start; and that the game's own
// loaders play against it.
#include "shell/embedded_world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/http.h"
#include "server_world.h"

namespace backend_test {
namespace {

TEST(EmbeddedWorld, StartsOnlyWithoutACommandServerAndOneServerFillsTheHostsLeftUnset) {
    EXPECT_TRUE(quibbly::EmbeddedWorld::wanted(json::object()));
    EXPECT_TRUE(quibbly::EmbeddedWorld::wanted(json{{"commandServer", ""}, {"contentServer", "127.0.0.1:5"}}));
    EXPECT_FALSE(quibbly::EmbeddedWorld::wanted(json{{"commandServer", "127.0.0.1:5"}}));

    json config{{"commandServer", "127.0.0.1:5"}, {"contentServer", ""}, {"facebookGraphServer", "127.0.0.1:6"}};
    quibbly::EmbeddedWorld::fillHosts(config);
    EXPECT_EQ(config["contentServer"], "127.0.0.1:5");
    EXPECT_EQ(config["facebookGraphServer"], "127.0.0.1:6");
}

TEST(EmbeddedWorld, RunsOnALoopbackPortWithItsDatabaseUnderTheDocumentsAndThreeHostsPointingAtIt) {
    std::string documents = tempDir("quibbly-embedded");
    json config{{"commandServer", ""}, {"contentServer", ""}, {"facebookGraphServer", ""}, {"useSSL", false}};
    {
        quibbly::EmbeddedWorld world;
        std::string error;
        ASSERT_TRUE(world.start(documents, QUIBBLY_ASSETS_DIR, config, error)) << error;
        // The hosts are set at once; the rest of the start runs on the world's own thread.
        const std::string hosts = config["commandServer"];
        ASSERT_TRUE(world.waitStarted(error)) << error;
        const std::string address = world.address();
        EXPECT_EQ(address, hosts);
        EXPECT_EQ(address.rfind("127.0.0.1:", 0), 0u);
        for (const char* key : {"commandServer", "contentServer", "facebookGraphServer"})
            EXPECT_EQ(config[key], address);
        EXPECT_TRUE(std::filesystem::exists(documents + "/world/quibbly-server.db"));
        int port = std::stoi(address.substr(10));
        HttpClient client(port);
        Reply r = client.get("/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(json::parse(r.body)["useSSL"], false);
        world.stop();
        HttpClient after(port, 1000);
        EXPECT_FALSE(after.get("/quibbly/language.jsp").ok);
    }
    // A documents directory it cannot write: it does not start, says why, and nothing listens
    // at the port its hosts name (the game's requests then fail as offline: see the shell's
    // tests).
    std::filesystem::create_directories(documents + "/blocked");
    std::ofstream(documents + "/blocked/world") << "a file where the directory should be";
    quibbly::EmbeddedWorld blocked;
    std::string error;
    json other = json::object();
    ASSERT_TRUE(blocked.start(documents + "/blocked", QUIBBLY_ASSETS_DIR, other, error)) << error;
    EXPECT_FALSE(blocked.waitStarted(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(blocked.address().empty());
    const std::string named = other["commandServer"];
    HttpClient refused(std::stoi(named.substr(10)), 1000);
    EXPECT_FALSE(refused.get("/quibbly/language.jsp").ok);
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
}

// Polls until every request has completed (bounded: some seconds of real time at most).
void settle(engine::Http& http) {
    for (int i = 0; i < 200 && http.pendingCount() > 0; ++i) {
        http.waitForActivity(50);
        http.poll();
    }
}

// The world's Http: requests made while the world starts wait and then go to it; a world that
// cannot start fails them as --offline does, saying so once.
TEST(EmbeddedWorld, RequestsMadeWhileItStartsGoToItOrFailAsOffline) {
    struct Case {
        bool worldCanStart;
        bool replyIsError;
        size_t linesSaid;
    };
    const Case cases[] = {{true, false, 0}, {false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worldCanStart ? "world starts" : "world cannot start");
        const std::string documents = tempDir("quibbly-embedded-http");
        if (!c.worldCanStart) std::ofstream(documents + "/world") << "a file where its directory goes";
        quibbly::EmbeddedWorld world;
        json config = json::object();
        std::string error;
        ASSERT_TRUE(world.start(documents, QUIBBLY_ASSETS_DIR, config, error)) << error;
        const std::string host = config["commandServer"].get<std::string>();
        EXPECT_EQ(host.rfind("127.0.0.1:", 0), 0u) << "the hosts are set at once: " << host;
        EXPECT_EQ(config["contentServer"], host);
        EXPECT_EQ(config["facebookGraphServer"], host);

        std::vector<std::string> said;
        auto http = world.makeHttp([&](const std::string& line) { said.push_back(line); });
        engine::HttpRequest req;
        req.url = "http://" + host + "/quibbly/master.jsp";
        int completions = 0;
        engine::HttpResponse reply;
        http->request(req, [&](engine::HttpResponse& r) {
            ++completions;
            reply = r;
        });
        // A request cancelled while held never completes.
        const engine::RequestId dropped = http->request(req, [&](engine::HttpResponse&) { ++completions; });
        http->cancel(dropped);
        settle(*http);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(reply.isError, c.replyIsError) << reply.errorMessage;
        if (!c.replyIsError) {
            EXPECT_EQ(reply.status, 200);
            EXPECT_FALSE(reply.body.empty());
            EXPECT_EQ(world.address(), host);
        }
        // A second request after the choice goes the same way; the line is said only once.
        completions = 0;
        http->request(req, [&](engine::HttpResponse& r) {
            ++completions;
            reply = r;
        });
        settle(*http);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(reply.isError, c.replyIsError);
        world.stop();
        std::error_code ec;
        std::filesystem::remove_all(documents, ec);
        ASSERT_EQ(said.size(), c.linesSaid);
        if (!said.empty()) {
            EXPECT_EQ(said[0].rfind("quibbly: the embedded server did not start (", 0), 0u) << said[0];
            EXPECT_NE(said[0].find("); playing offline"), std::string::npos) << said[0];
        }
    }
}

}  // namespace
}  // namespace backend_test
