// The HTTP of --offline: every request and download fails at the next poll, in order, and
// nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backends.h"

namespace {

TEST(OfflineHttpTest, EveryRequestAndDownloadFailsAtTheNextPollInOrder) {
    auto http = engine::makeOfflineHttp();
    std::vector<std::string> order;
    engine::HttpRequest req;
    req.url = "http://127.0.0.1:1/es/s/Ctrl?Command=Games_GetSettings2";
    http->request(req, [&](const engine::HttpResponse& r) {
        EXPECT_TRUE(r.isError);
        order.push_back("request");
        // One made from a completion waits for the next poll.
        http->request(req, [&](const engine::HttpResponse&) { order.push_back("later"); });
    });
    const std::string dest = (std::filesystem::temp_directory_path() / "quibbly_offline_never.jpg").string();
    http->download("https://commons.wikimedia.org/x.jpg", dest, [&](const engine::HttpResponse& r) {
        EXPECT_TRUE(r.isError);
        order.push_back("download");
    });
    auto dropped = http->request(req, [&](const engine::HttpResponse&) { order.push_back("cancelled"); });
    http->cancel(dropped);
    EXPECT_EQ(http->pendingCount(), 2u);
    EXPECT_TRUE(order.empty());
    http->poll();
    EXPECT_EQ(order, (std::vector<std::string>{"request", "download"}));
    http->poll();
    EXPECT_EQ(order, (std::vector<std::string>{"request", "download", "later"}));
    EXPECT_EQ(http->pendingCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dest));
}

}  // namespace
