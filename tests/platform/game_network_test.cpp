// The sandbox game network: who is signed in, what it keeps across runs, and its
// achievements and leaderboard views (engine-drawn sheets closed with Done or the back key).
#include "platform/game_network.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/test_engine.h"

namespace quibbly {
namespace {

void key(engine::TestEngine& t, const std::string& name) {
    t.engine().injectKey(engine::KeyEvent{name, "down"});
    t.engine().injectKey(engine::KeyEvent{name, "up"});
    t.advance(20);
}

TEST(SandboxGameNetworkTest, OnTheDesktopOnlyAPlayerWhoAsksIsSignedIn) {
    engine::TestEngine t;
    SandboxGameNetwork net(t.engine(), false);
    net.init("gamecenter", nullptr);
    net.login(false, nullptr);
    EXPECT_FALSE(net.isConnected());
    net.unlockAchievement("CORRECT_10", 50, true);
    net.show("achievements");
    t.advance(20);
    EXPECT_TRUE(net.achievements().empty()) << "nothing is kept before the sign-in";
    EXPECT_EQ(net.sheetShowing(), "");
    net.login(true, nullptr);
    EXPECT_TRUE(net.isConnected());
}

// A FIFO at the log's name once held the start-up for ever (the read waited for a writer).
TEST(SandboxGameNetworkTest, AFifoAtTheLogsNameIsNoLogAndHoldsNothingUp) {
    engine::TestEngine t;
    const std::string log = t.engine().files().pathForFile("game_network.log", engine::BaseDir::documents);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    SandboxGameNetwork net(t.engine(), true);
    net.init("gamecenter", nullptr);
    net.unlockAchievement("CORRECT_10", 40, true);
    EXPECT_EQ(net.achievements().size(), 1u) << "kept for the run";
}

// The log once grew by every call for ever; past its bound it is rewritten as what the network
// keeps, and the next start reads the same scores and achievements back.
TEST(SandboxGameNetworkTest, TheLogStaysBoundedAndKeepsWhatItReadsBack) {
    engine::TestEngine t;
    const std::string log = t.engine().files().pathForFile("game_network.log", engine::BaseDir::documents);
    auto size = [&] {
        struct stat st {};
        return ::stat(log.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : size_t(0);
    };
    {
        SandboxGameNetwork net(t.engine(), true);
        net.init("gamecenter", nullptr);
        net.setHighScore("celebs", 12);
        net.setHighScore("friends", 3);
        net.unlockAchievement("CORRECT_10", 60, true);
        // Many runs' worth of calls (sign-ins, lower scores): about 700 KB as they come.
        for (int i = 0; i < 4000; ++i) {
            net.login(false, nullptr);
            net.setHighScore("celebs", i % 10);
            net.unlockAchievement("CORRECT_10", 10, false);
        }
        EXPECT_LE(size(), SandboxGameNetwork::kLogCompactBytes);
        net.setHighScore("celebs", 15);
    }
    SandboxGameNetwork again(t.engine(), true);
    const std::vector<std::pair<std::string, int64_t>> best = {{"celebs", 15}, {"friends", 3}};
    EXPECT_EQ(again.bestScores(), best);
    const std::vector<std::pair<std::string, double>> progress = {{"CORRECT_10", 60}};
    EXPECT_EQ(again.achievementProgress(), progress);
}

// A huge log without a line break once held the start-up while it was read as one endless line.
TEST(SandboxGameNetworkTest, AHugeLogIsReadOnlyAsFarAsItsBound) {
    engine::TestEngine t;
    const std::string log = t.engine().files().pathForFile("game_network.log", engine::BaseDir::documents);
    {
        std::ofstream out(log, std::ios::binary);
        out << R"({"call":"setHighScore","leaderboard":"celebs","score":7})" << '\n';
    }
    ASSERT_EQ(::truncate(log.c_str(), 3LL * 1024 * 1024 * 1024), 0);  // sparse: 3 GB of zero bytes
    SandboxGameNetwork net(t.engine(), true);
    const std::vector<std::pair<std::string, int64_t>> best = {{"celebs", 7}};
    EXPECT_EQ(net.bestScores(), best);
}

TEST(SandboxGameNetworkTest, TheViewsShowWhatTheGameReportedAndCloseWithDoneOrTheBackKey) {
    engine::TestEngine t;
    {
        SandboxGameNetwork net(t.engine(), true);
        net.init("gamecenter", nullptr);
        net.show("achievements");
        t.advance(20);
        EXPECT_TRUE(t.hasText("No achievements reported yet."));
        EXPECT_TRUE(t.hasText("Game Center"));
        EXPECT_TRUE(t.hasText("Sandbox"));
        key(t, "escape");
        EXPECT_EQ(net.sheetShowing(), "");
        EXPECT_FALSE(t.hasText("Achievements"));

        net.unlockAchievement("CORRECT_10", 40, true);
        net.unlockAchievement("CORRECT_10", 30, true);  // the network keeps the highest
        net.unlockAchievement("FB_LOGIN", 100, true);
        net.setHighScore("board", 7);
        net.setHighScore("board", 5);
    }
    // A new run reads what the network kept from its log.
    SandboxGameNetwork net(t.engine(), true);
    net.init("gamecenter", nullptr);
    net.show("achievements");
    t.advance(20);
    EXPECT_TRUE(t.hasText("CORRECT_10"));
    EXPECT_TRUE(t.hasText("40%"));
    EXPECT_TRUE(t.hasText("FB_LOGIN"));
    EXPECT_TRUE(t.hasText("Completed"));
    ASSERT_TRUE(t.tap("Leaderboard"));
    t.advance(20);
    EXPECT_EQ(net.sheetShowing(), "leaderboards");
    EXPECT_TRUE(t.hasText("You"));
    EXPECT_TRUE(t.hasText("7"));
    EXPECT_FALSE(t.hasText("5"));
    // The sheet is in front of everything: the keyboard reaches its two buttons only.
    EXPECT_EQ(t.engine().keyboard().controls().size(), 2u);
    key(t, "return");  // no default but Done
    EXPECT_EQ(net.sheetShowing(), "");
    net.show("leaderboards");
    t.advance(20);
    ASSERT_TRUE(t.tap("Done"));
    t.advance(20);
    EXPECT_EQ(net.sheetShowing(), "");
    EXPECT_EQ(t.engine().stage().system().numChildren(), 0u);
}

}  // namespace
}  // namespace quibbly
