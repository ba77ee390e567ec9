// The wire: the server parameter string, the social parameter string, the command and
// content request forms with their headers, and the timed request.
#include <gtest/gtest.h>

#include <thread>

#include "test_world.h"

using nlohmann::json;
using quibbly::testing::TestWorld;
using quibbly::testing::TestWorldOptions;

namespace {

// The complete parameter string of a first run, in the order it is sent. The encoding also escapes
// dots, so "6.1" becomes "6%2E1". With no earlier use, tslu equals ftu.
const char* kDesktopParams =
    "av=103&platform=linux&model=Desktop&platformVersion=6%2E1&ctry=US&lang=en&ftu=1767225600&avwi=103"
    "&tslu=1767225600&nsc=1&ltsd=0&nds=0&kindle=false&nook=false&ifa=&ifate=&ifv=&fps=60"
    "&did=d3c0a1f2e4b5968778695a4b3c2d1e0f&realAppLovinPlugin=true&realChartboostPlugin=true";

// Begins with its own "&", so it can be appended directly to the check-in address and to the body
// of the report.
const char* kLtvFirstRun =
    "&numSessions=1&numPurchases=0&purchaseAmount=0&numAdsViewed=0&numAdsClicked=0&gamesPlayed=0";

// Gives the first header whose name matches exactly, case included. The marker for a missing
// header keeps it apart from one that is present but empty.
std::string header(const engine::HttpRequest& r, const std::string& name) {
    for (const auto& [k, v] : r.headers)
        if (k == name) return v;
    return "<none>";
}

// The values are chosen to strain the encoding: the id is a number, the token holds a space and an
// ampersand, and the name holds a space and a hyphen.
json loggedInFb() {
    return json{{"fb_id", 1234567890123LL},   {"fb_access_token", "to k&en"}, {"fbNumLogin", 1},
                {"fb_name", "Ann Lee-Smith"}, {"fb_locale", "en_US"},         {"fb_gender", "female"}};
}

TEST(Wire, CheckInOfAFirstRunOnTheDesktop) {
    TestWorld world;
    world.boot();
    auto r = world.requestsMatching("Games_GetSettings2");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].method, "GET");
    // The whole address is compared, so a parameter that is added, moved or encoded differently
    // fails here.
    EXPECT_EQ(r[0].url, std::string("http://127.0.0.1:9/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly&") +
                            kDesktopParams + kLtvFirstRun);
    EXPECT_EQ(r[0].body, "");
    EXPECT_EQ(header(r[0], "Accept-Language"), "en-US");
    // A GET without a body must not announce a content type.
    EXPECT_EQ(header(r[0], "Content-Type"), "<none>");
}

TEST(Wire, ServerParametersPerDevice) {
    struct Case {
        const char* device;
        const char* expectedPart;
    };
    // The iOS text covers nearly the full string, because its advertising and vendor ids are
    // filled in where the desktop sends them empty. The Android text is only the part that
    // differs, hence the search below.
    const Case cases[] = {
        {"ios",
         "av=103&platform=iphone+os&model=iPhone&platformVersion=8%2E1&ctry=US&lang=en&ftu=1767225600&avwi=103"
         "&tslu=1767225600&nsc=1&ltsd=0&nds=0&kindle=false&nook=false"
         "&ifa=4B3F9E2A%2D6C1D%2D4E8F%2D9A7B%2D2D5C8E1F0A36&ifate=true"
         "&ifv=E1C7A5D3%2D2B9F%2D4A6E%2D8C0D%2D7F3B1A9E5C24&fps=60&did=7a1e5c0b9d2f4e3a8b6c1d0e2f3a4b5c"
         "&realAppLovinPlugin=true&realChartboostPlugin=true"},
        {"android", "&platform=android&model=Nexus+5&platformVersion=4%2E4%2E2&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        TestWorldOptions o;
        o.device = c.device;
        TestWorld world(o);
        world.boot();
        auto r = world.requestsMatching("Games_GetSettings2");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NE(r[0].url.find(c.expectedPart), std::string::npos) << r[0].url;
    }
}

TEST(Wire, AdvertisingIdIsSentOnlyWhenObtained) {
    TestWorld world;
    auto& game = world.boot(false);
    EXPECT_EQ(game.requests.getParametersForServer().find("Ad_Id"), std::string::npos);
    game.requests.adId = "ab-12";
    game.requests.adTrackingEnabled = false;
    std::string p = game.requests.getParametersForServer();
    // Both parameters appear together between ifv and fps. The flag is sent as false and not left
    // out when tracking is off.
    EXPECT_NE(p.find("&ifv=&Ad_Id=ab%2D12&Ad_Tracking_Enabled=false&fps=60&"), std::string::npos) << p;
}

TEST(Wire, SocialParameters) {
    TestWorld world;
    EXPECT_EQ(world.boot(false).fb_utils.generateFbParams(), "&faid=0000000000");

    TestWorld loggedIn;
    loggedIn.writeSave("fb.txt", loggedInFb());
    auto& game = loggedIn.boot(false);
    // The numeric id of the saved file has become text, which is the form the parameters need.
    EXPECT_EQ(game.fb_utils.savedData["fb_id"], "1234567890123");
    EXPECT_TRUE(game.fb_utils.IsLoggedIn());
    // A space becomes "+", a hyphen "%2D", an underscore "%5F" and the ampersand in the token
    // "%26"; left as it is, that ampersand would cut the token short.
    EXPECT_EQ(game.fb_utils.generateFbParams(),
              "&faid=0000000000&fid=1234567890123&fn=Ann+Lee%2DSmith&floc=en%5FUS&fgen=female&ftok=to+k%26en");
}

TEST(Wire, IsLoggedInNeedsTokenIdAndALogin) {
    struct Case {
        json fb;
        bool loggedIn;
    };
    // Each of the three cases between the empty record and the last one lacks exactly one
    // requirement, so none of the conditions can be dropped unnoticed.
    const Case cases[] = {
        {json::object(), false},
        {{{"fb_id", "1"}, {"fb_access_token", "t"}}, false},  // no login counted yet
        {{{"fb_access_token", "t"}, {"fbNumLogin", 2}}, false},
        {{{"fb_id", "1"}, {"fbNumLogin", 2}}, false},
        {{{"fb_id", "1"}, {"fb_access_token", "t"}, {"fbNumLogin", 2}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fb.dump());
        TestWorld world;
        world.writeSave("fb.txt", c.fb);
        EXPECT_EQ(world.boot(false).fb_utils.IsLoggedIn(), c.loggedIn);
    }
}

TEST(Wire, FriendsFactsAndResultReportsAndLifetimeValue) {
    TestWorld world;
    world.writeSave("fb.txt", loggedInFb());
    world.http().respond("Games_GetSettings2", 200, "{}", 10);
    auto& game = world.boot();
    world.advance(2100);  // the start-up upload of the lifetime value
    const std::string social =
        "&faid=0000000000&fid=1234567890123&fn=Ann+Lee%2DSmith&floc=en%5FUS&fgen=female"
        "&ftok=to+k%26en";
    // Read from the game now and not taken from kDesktopParams: that string, from the check-in of
    // a first run, has nds=0, while by this point the value is 1.
    std::string server = game.requests.getParametersForServer();
    EXPECT_NE(server.find("&nsc=1&ltsd=0&nds=1&"), std::string::npos);

    auto ltv = world.requestsMatching("Games_ReportLTV");
    ASSERT_EQ(ltv.size(), 1u);
    EXPECT_EQ(ltv[0].method, "POST");
    EXPECT_EQ(ltv[0].url, "http://127.0.0.1:9/es/s/CP");
    // The order is command, game, lifetime value, social and server parameters. The last part has
    // no "&" of its own, so one is put in front of it.
    EXPECT_EQ(ltv[0].body, "Command=Games_ReportLTV&game=quibbly" + std::string(kLtvFirstRun) + social + "&" + server);
    EXPECT_EQ(header(ltv[0], "Accept-Language"), "en-US");
    EXPECT_EQ(header(ltv[0], "Content-Type"), "application/x-www-form-urlencoded");

    game.person.loadFriends(nullptr);
    auto facts = world.requestsMatching("Games_QuibblyGetFacts");
    ASSERT_EQ(facts.size(), 1u);
    // The same social and server parts follow the command, but here they travel in the address and
    // no game parameter is sent.
    EXPECT_EQ(facts[0].url, "http://127.0.0.1:9/es/s/Ctrl?Command=Games_QuibblyGetFacts" + social + "&" + server);
    EXPECT_EQ(header(facts[0], "Accept-Language"), "en-US");

    quibbly::Question q;
    q.lie = {"lie", "friend id/1", quibbly::TYPE_FRIEND, "1.5", 1};
    q.personId = "friend id/1";
    q.type = quibbly::TYPE_FRIEND;
    q.truths = {"a", "b"};
    game.question.answered(q, false);
    // Only the type changes; the person id stays. The second report must still say "CELEBS" in
    // place of that id.
    q.type = quibbly::TYPE_CELEB;
    game.question.answered(q, true);
    auto results = world.requestsMatching("Games_QuibblyReportResults");
    // Each answer sends its own report at once; the two are not combined.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].url, "http://127.0.0.1:9/es/s/CP");
    EXPECT_EQ(results[0].body,
              "Command=Games_QuibblyReportResults" + social + "&" + server + "&playees=friend+id%2F1&corrects=0");
    EXPECT_EQ(results[1].body,
              "Command=Games_QuibblyReportResults" + social + "&" + server + "&playees=CELEBS&corrects=1");
    EXPECT_EQ(header(results[1], "Content-Type"), "application/x-www-form-urlencoded");
}

TEST(Wire, ContentRequestsArePlainHttpWithTheServerParameters) {
    TestWorld world;
    world.http().respond("Games_GetSettings2", 200, R"({"useSSL":true})", 10);
    auto& game = world.boot();
    world.advance(50);
    // Shows that the setting has taken effect. Otherwise the plain http addresses below would
    // prove nothing about content requests staying outside it.
    EXPECT_EQ(game.requests.getURL("GET"), "https://127.0.0.1:9/es/s/Ctrl");
    game.person.loadCelebs("master", nullptr);
    world.advance(6000);
    game.template_.loadTemplates("templates", nullptr);
    std::string server = game.requests.getParametersForServer();
    auto celebs = world.requestsMatching("/quibbly/master.jsp");
    auto templates = world.requestsMatching("/quibbly/templates.jsp");
    ASSERT_EQ(celebs.size(), 1u);
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(celebs[0].url, "http://127.0.0.1:9/quibbly/master.jsp?" + server);
    EXPECT_EQ(templates[0].url, "http://127.0.0.1:9/quibbly/templates.jsp?" + server);
    EXPECT_EQ(header(templates[0], "Accept-Language"), "en-US");
}

TEST(Wire, GetUrlWithAnotherMethodLogsAnError) {
    TestWorld world;
    auto& game = world.boot(false);
    // An unsupported method yields the base address with neither "Ctrl" nor "CP" at its end, and
    // the mistake is reported only on the console.
    EXPECT_EQ(game.requests.getURL("PUT"), "http://127.0.0.1:9/es/s/");
    EXPECT_TRUE(world.engine().console().contains("ERROR in call to getURL()!"));
}

TEST(Wire, ReplyConvention) {
    using quibbly::ServerRequests;
    // Good means an object whose status is the number zero, whether written as 0 or 0.0, and extra
    // fields do no harm.
    EXPECT_TRUE(ServerRequests::isGood(ServerRequests::decodeObject(R"({"status":0})")));
    EXPECT_TRUE(ServerRequests::isGood(ServerRequests::decodeObject(R"({"status":0.0,"x":1})")));
    // The bad replies cover a zero given as text, other values, a missing status, JSON that is not
    // an object, and text that does not parse. The last kind must come out as "not good" and not
    // as an exception, since nothing here would catch one.
    for (const char* bad : {R"({"status":"0"})", R"({"status":1})", R"({"status":false})", R"({})", "[0]", "0", "",
                            "{\"status\":0", "\xc3\x28"})
        EXPECT_FALSE(ServerRequests::isGood(ServerRequests::decodeObject(bad))) << bad;
}

// The timed request: whichever of reply and time-out comes first acts, alone and once.
struct Timed : ::testing::Test {
    TestWorld world;
    int replies = 0, timeouts = 0;
    // Declared after the world so that it is destroyed first, while the engine it was given still
    // exists. It is made in SetUp, once the world has booted.
    std::unique_ptr<quibbly::TimedRequest> timed;
    void SetUp() override {
        world.boot(false);
        timed = std::make_unique<quibbly::TimedRequest>(world.engine());
    }
    // Both callbacks only count, so a test can see that exactly one of them ran and that it ran
    // once.
    void send(const std::string& url, int64_t timeoutMs) {
        engine::HttpRequest r;
        r.url = url;
        timed->send(
            r, timeoutMs, [this](const engine::HttpResponse&) { ++replies; }, [this] { ++timeouts; });
    }
};

TEST_F(Timed, AReplyAfterTheTimeOutIsIgnored) {
    world.http().respond("slow", 200, "{}", 700);
    send("http://h/slow", 500);
    // Passes both moments: the time-out at 500 ms and the late reply at 700 ms.
    world.advance(1000);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(replies, 0);
    EXPECT_TRUE(timed->timedOut());
}

TEST_F(Timed, ATimeOutAfterTheReplyDoesNothing) {
    world.http().respond("fast", 200, "{}", 100);
    send("http://h/fast", 500);
    // Runs on past the 500 ms limit, since a time-out left armed after the reply at 100 ms would
    // show only then.
    world.advance(1000);
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(timeouts, 0);
    EXPECT_TRUE(timed->replySeen());
}

// The same object is used for both requests, so a late reply must be matched to the request it
// belongs to. The first is sent at 0, times out at 500 and is answered at 800. The second is sent
// at 600, times out at 2100 and would be answered at 2600.
TEST_F(Timed, AnEarlierRequestCannotActForANewerOne) {
    world.http().respond("first", 200, "{}", 800);
    world.http().respond("second", 200, "{}", 2000);
    send("http://h/first", 500);
    world.advance(600);  // the first timed out
    EXPECT_EQ(timeouts, 1);
    send("http://h/second", 1500);
    world.advance(400);  // the first's late reply arrives while the second waits
    EXPECT_EQ(replies, 0);
    // The clock stands at 1000, so the first reply has come and gone. It must neither be counted
    // nor end the wait of the second request.
    EXPECT_TRUE(timed->waiting());
    world.advance(1200);  // the second times out at 2100
    EXPECT_EQ(timeouts, 2);
    // Moves from 2200 to 3200, past the second reply at 2600, which comes too late as well.
    world.advance(1000);
    EXPECT_EQ(replies, 0);
}

// A step made ready for a reply that no longer counts (the time-out came while it was being
// made) is dropped, and freed by the background queue: what a content reply built can be
// hundreds of megabytes, whose freeing would hold up a frame.
TEST(TimedPrepared, AStepThatComesTooLateIsFreedOffTheGameThread) {
    quibbly::testing::TestWorldOptions options;
    // A real second thread is needed, because the test compares the ids of the threads that do the
    // work.
    options.backgroundThread = true;
    TestWorld world(options);
    world.boot(false);
    quibbly::TimedRequest timed(world.engine());
    // Records in its destructor which thread freed it. The id lives in a separate shared object,
    // so it can still be read after the note is gone.
    struct Note {
        explicit Note(std::shared_ptr<std::thread::id> at) : freedOn(std::move(at)) {}
        ~Note() { *freedOn = std::this_thread::get_id(); }
        std::shared_ptr<std::thread::id> freedOn;
    };
    // A default thread id stands for no thread, so a value that has changed proves the destructor
    // ran at all.
    auto freedOn = std::make_shared<std::thread::id>();
    int steps = 0, timeouts = 0;
    world.http().respond("late", 200, "{}", 100);
    // Keeps the finished step from being delivered, so that the time-out can overtake it. Without
    // the hold the step could run before the 500 ms are over.
    world.engine().background().holdResults(true);
    engine::HttpRequest r;
    r.url = "http://h/late";
    timed.sendPrepared(
        r, 500,
        [&steps, freedOn](engine::HttpResponse&) -> quibbly::TimedRequest::PreparedStep {
            auto note = std::make_shared<Note>(freedOn);
            // The returned function becomes the only owner of the note, so the note is freed
            // exactly when the step is.
            return [&steps, note] { ++steps; };
        },
        [&timeouts] { ++timeouts; });
    world.advance(200);
    world.engine().background().drain();  // the step is made, and waits
    // The clock goes from 200 to 600, past the limit of 500, while the finished step is still held
    // back.
    world.advance(400);                   // the time-out
    EXPECT_EQ(timeouts, 1);
    world.engine().background().holdResults(false);
    // Lets the released result reach the game thread, where it is found to be too late and handed
    // back to be freed.
    world.advance(20);
    // Waits until the freeing is done; reading the thread id earlier would race with the
    // destructor that writes it.
    world.engine().background().drain();
    EXPECT_EQ(steps, 0);
    EXPECT_NE(*freedOn, std::thread::id());
    EXPECT_NE(*freedOn, std::this_thread::get_id());
}

}  // namespace
