// The embedded world's rules: when it starts, where it keeps its database, which hosts it
// points at itself; and that the game's own loaders play against it.
#include "shell/embedded_world.h"

#include <gtest/gtest.h>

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
        const std::string address = world.address();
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
    // A documents directory it cannot write: it does not start, and says why.
    std::filesystem::create_directories(documents + "/blocked");
    std::ofstream(documents + "/blocked/world") << "a file where the directory should be";
    quibbly::EmbeddedWorld blocked;
    std::string error;
    json other = json::object();
    EXPECT_FALSE(blocked.start(documents + "/blocked", QUIBBLY_ASSETS_DIR, other, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(other.contains("commandServer"));
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
}

}  // namespace
}  // namespace backend_test
