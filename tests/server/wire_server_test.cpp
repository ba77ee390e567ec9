// The wire as a real server on 127.0.0.1 receives it, through the engine's real HTTP stack:
// the check-in's request line and header, a form POST's body and headers, and the reply
// applied in turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/backends.h"
#include "engine/engine.h"
#include "kit/saver.h"
#include "shell/game.h"
#include "support/local_http_server.h"

using nlohmann::json;

namespace {

TEST(WireServer, TheCommandServerReceivesTheCheckInAndAReportAsSent) {
    testing_http::LocalHttpServer server(R"({"status":0,"ads_exit_chance":50})");
    ASSERT_NE(server.port(), 0);
    // The process id keeps test runs in parallel out of each other's saves; the folder is also
    // cleared first, as an earlier process may have had the same id.
    std::string docs =
        (std::filesystem::temp_directory_path() / ("quibbly-wire-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(docs);
    {
        engine::EngineSetup s;
        // Game time is virtual while the sockets are real, so the loop below has to drive both.
        s.clock = std::make_unique<engine::VirtualClock>(1767225600);
        s.backend = engine::makeHeadlessBackend(640, 960, {});
        s.http = engine::makeCurlHttp();
        s.documentsDir = docs;
        s.resourcesDir = QUIBBLY_ASSETS_DIR;
        std::string host = "127.0.0.1:" + std::to_string(server.port());
        s.config = json{{"commandServer", host}, {"contentServer", host}, {"FB_API_KEY", "1234567890"}};
        engine::deviceByName("android", s.device);
        s.renderEveryFrame = false;
        s.quietConsole = true;
        engine::Engine eng(std::move(s));
        // Written before the Game is built, so that it finds the login while loading. The space in
        // the token shows up as a plus in the report's body.
        kit::Saver(eng).Save(json{{"fb_id", "42"}, {"fb_access_token", "a b"}, {"fbNumLogin", 1}}, "fb.txt");
        quibbly::Game game(eng, quibbly::PlatformServices{});
        game.start();
        // Each round waits up to 10 ms for the network and then moves game time by 1 ms. 400
        // rounds are thus at most 400 ms of game time, short of the 3.5 s at which the title opens
        // without a reply.
        auto runUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 400 && !done(); ++i) {
                eng.rawHttp().waitForActivity(10);
                eng.advance(1);
            }
        };
        runUntil([&] { return game.settings.getInternetLatency() != quibbly::Settings::kNoLatency; });
        ASSERT_EQ(game.settings.t["ads_exit_chance"], 50);

        quibbly::Question q;
        q.lie = {"l", "friend 7", quibbly::TYPE_FRIEND, "1", 1};
        q.personId = "friend 7";
        q.type = quibbly::TYPE_FRIEND;
        q.truths = {"a", "b"};
        game.question.answered(q, true);
        runUntil([&] { return eng.rawHttp().pendingCount() == 0; });

        auto received = server.requests();
        std::string checkIn, report;
        for (const auto& r : received) {
            // Other requests may be among those received, so both are picked out by command and
            // not by position.
            if (r.find("Command=Games_GetSettings2") != std::string::npos) checkIn = r;
            if (r.find("Command=Games_QuibblyReportResults") != std::string::npos) report = r;
        }
        ASSERT_FALSE(checkIn.empty());
        // rfind with position 0 is a prefix test. "Nexus 5" goes out as Nexus+5 and 4.4.2 as
        // 4%2E4%2E2, so spaces and dots are both encoded.
        EXPECT_EQ(checkIn.rfind("GET /es/s/Ctrl?Command=Games_GetSettings2&game=quibbly&av=103&platform=android"
                                "&model=Nexus+5&platformVersion=4%2E4%2E2&",
                                0),
                  0u)
            << checkIn;
        EXPECT_NE(checkIn.find("\r\nAccept-Language: en-US\r\n"), std::string::npos);

        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report.rfind("POST /es/s/CP HTTP/1.1\r\n", 0), 0u) << report;
        EXPECT_NE(report.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
        EXPECT_NE(report.find("\r\nAccept-Language: en-US\r\n"), std::string::npos);
        // Skips the four characters of the blank-line mark that ends the headers; the rest is
        // compared whole, so an added or reordered field fails the test.
        std::string body = report.substr(report.find("\r\n\r\n") + 4);
        EXPECT_EQ(body, "Command=Games_QuibblyReportResults&faid=1234567890&fid=42&ftok=a+b&" +
                            game.requests.getParametersForServer() + "&playees=friend+7&corrects=1");
    }
    std::filesystem::remove_all(docs);
}

}  // namespace
