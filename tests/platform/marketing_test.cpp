// Push tags, attribution and rewards: the modules switched on by the check-in reply, the
// events they pass on, the push alerts, Kiip's moments and "kiip.txt", and the records the
// driver's state shows for the social modules.
#include <gtest/gtest.h>

#include "engine/json_util.h"
#include "test_world.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

// A world whose check-in reply carries the given settings.
Game& bootWithSettings(TestWorld& w, const json& reply) {
    // The reply is registered before the boot so that it is waiting when the check-in asks for it.
    // The 100 ms afterwards let it arrive and switch the modules on, so callers can test them
    // straight away.
    w.http().respond("Games_GetSettings2", 200, reply.dump());
    auto& g = w.boot();
    w.advance(100);
    return g;
}

TEST(Attribution, OffUnlessTheCheckInSwitchesItOn) {
    TestWorld off;
    auto& g = bootWithSettings(off, json{{"appsflyer_turned_on", false}});
    // An event sent while the module is off is dropped without an error, so game code can report
    // events without asking first whether attribution is on.
    g.appsflyer_utils.sendTrackingWithEvent("GamePlayed");
    EXPECT_EQ(off.attribution->loads, 0) << "nothing is loaded";
    EXPECT_TRUE(off.attribution->events.empty());

    TestWorld on;
    auto& g2 = bootWithSettings(on, json{{"appsflyer_turned_on", true}});
    EXPECT_TRUE(g2.appsflyer_utils.initialised());
    // The whole list is compared, so the order counts: init comes first, and launch only after the
    // currency and the https setting.
    EXPECT_EQ(on.attribution->calls, (std::vector<std::string>{"init  " + g2.globals.APPLE_APP_ID, "currency USD",
                                                               "https on fallback", "launch"}));
    g2.appsflyer_utils.sendTrackingWithEvent("AdClick", "0.021");
    g2.appsflyer_utils.sendTrackingWithEvent("GamePlayed");
    // An event sent without a value is passed on with an empty string, not left out.
    EXPECT_EQ(on.attribution->events,
              (std::vector<std::pair<std::string, std::string>>{{"AdClick", "0.021"}, {"GamePlayed", ""}}));

    // The first login of a run reports "fblogin"; later logins of the run do not.
    on.logIn();
    on.social->playLogin("test-token");
    EXPECT_EQ(std::count(on.attribution->events.begin(), on.attribution->events.end(),
                         std::pair<std::string, std::string>{"fblogin", ""}),
              1);
}

TEST(Attribution, APlugInThatCannotBeLoadedIsReportedOnceOnScreen) {
    TestWorld w;
    // The hook is set before the boot, which uses it to replace the plug-in. Ownership moves into
    // the services, so the test keeps no pointer and judges the failure by the module's state and
    // the text on screen.
    w.configureServices = [](PlatformServices& s) {
        auto a = std::make_unique<TestAttribution>();
        a->loadable = false;
        s.attribution = std::move(a);
    };
    auto& g = bootWithSettings(w, json{{"appsflyer_turned_on", true}});
    EXPECT_FALSE(g.appsflyer_utils.initialised());
    int shown = 0;
    // Each text that contains the message adds 1, so a second report on screen would give 2 and
    // fail.
    for (const auto& t : w.texts())
        shown += t.find("ERROR: appsflyer_utils: appsFlyer could not be loaded") != std::string::npos;
    EXPECT_EQ(shown, 1);
}

TEST(Push, TagsPurchasesAndTheDefaultAlerts) {
    TestWorld w;
    auto& g = bootWithSettings(w, json::object());
    ASSERT_EQ(w.push->inits.size(), 1u) << "registered when loaded";
    EXPECT_EQ(w.push->inits[0]["appKey"], g.globals.GAMETHRIVE_APP_KEY);
    g.gamethrive_utils.playerPurchase(198);
    ASSERT_EQ(w.push->purchases.size(), 1u);
    // The amount is passed on divided by 100: 198 becomes 1.98. The comparison allows for the
    // rounding of doubles.
    EXPECT_DOUBLE_EQ(w.push->purchases[0], 1.98);

    // Tags sent during the start are cleared, so the single entry counted below must come from
    // this upload.
    w.push->tags.clear();
    g.ltv.uploadLastestDataToServer();
    ASSERT_EQ(w.push->tags.size(), 1u) << "the common tags after every lifetime-value upload";
    const json& t = w.push->tags[0];
    EXPECT_EQ(t["av"], APP_VERSION);
    EXPECT_EQ(t["avwi"], g.bsi.getVersionWhenInstalled());
    EXPECT_EQ(t["ftu"], g.bsi.getFirstTimeUse());
    EXPECT_EQ(t["ns"], g.ltv.data.numSessions);
    for (const char* k : {"adsv", "adsc", "gp"}) EXPECT_TRUE(t.contains(k)) << k;

    // This alert carries both keys, which tests their precedence; the next carries only
    // bonusCredits, and the last neither, so it opens no alert.
    w.push->notify({"Half price today", json{{"discount", 50}, {"bonusCredits", 3}}, true});
    w.advance(20);
    EXPECT_TRUE(w.testEngine().hasText("Discount!"));
    EXPECT_FALSE(w.testEngine().hasText("Bonus Credits!")) << "the discount wins";
    ASSERT_TRUE(w.tap("OK"));
    w.advance(20);
    w.push->notify({"Free credits", json{{"bonusCredits", 3}}, false});
    w.advance(20);
    EXPECT_TRUE(w.testEngine().hasText("Bonus Credits!"));
    // The alert has to be closed here, or the final check would see it and blame the plain news
    // message.
    w.tap("OK");
    w.advance(20);
    w.push->notify({"Just news", json::object(), true});
    w.advance(20);
    EXPECT_FALSE(w.engine().native().isAlertShowing());
}

// Counters of a "kiip.txt" at the end of their range stay there instead of overflowing.
TEST(Rewards, KiipCountersAtTheEndOfTheirRangeSaturate) {
    TestWorld w;
    w.writeSave("kiip.txt", json{{"numMomentsSaved", INT64_MAX}, {"numRewardsShown", INT64_MAX}});
    auto& g =
        bootWithSettings(w, json{{"kiip_turned_on", true}, {"kiip_app_key_ios", "K"}, {"kiip_app_secret_ios", "S"}});
    ASSERT_EQ(w.rewards->inits.size(), 1u);
    // The test plays the service by calling the stored listeners itself. "valid" makes the module
    // ready; only then is a moment saved and its outcome delivered.
    w.rewards->initListener("", "valid");
    ASSERT_TRUE(g.kiip_utils.ready());
    g.kiip_utils.saveMoment("m", 2);
    w.rewards->momentListener("rewardShown");
    // Adding 1 to INT64_MAX would overflow a signed counter, which is undefined in C++. Both
    // counters are expected at engine::kMaxSavedWhole instead.
    EXPECT_EQ(g.kiip_utils.savedData,
              (json{{"numMomentsSaved", engine::kMaxSavedWhole}, {"numRewardsShown", engine::kMaxSavedWhole}}));
}

TEST(Rewards, KiipStartsOnlyWhenSwitchedOnAndValidThenCountsMoments) {
    TestWorld off;
    auto& g0 = bootWithSettings(off, json{{"kiip_turned_on", false}});
    EXPECT_TRUE(off.rewards->inits.empty());
    g0.kiip_utils.saveMoment("level", 1);
    EXPECT_TRUE(off.rewards->moments.empty());
    EXPECT_EQ(off.readSave("kiip.txt"), (json{{"numMomentsSaved", 0}, {"numRewardsShown", 0}})) << "saved at load";

    TestWorld w;
    auto& g =
        bootWithSettings(w, json{{"kiip_turned_on", true}, {"kiip_app_key_ios", "K"}, {"kiip_app_secret_ios", "S"}});
    ASSERT_EQ(w.rewards->inits.size(), 1u);
    EXPECT_EQ(w.rewards->inits[0], (json{{"testMode", false}, {"appKey", "K"}, {"appSecret", "S"}}));
    // A refused start is logged and leaves the module not ready, but it is not final: the "valid"
    // answer below still makes it ready in the same run.
    w.rewards->initListener("ok", "invalid");
    EXPECT_FALSE(g.kiip_utils.ready());
    EXPECT_TRUE(w.engine().console().contains("kiip init failed ok invalid"));
    w.rewards->initListener("", "valid");
    ASSERT_TRUE(g.kiip_utils.ready());

    struct Case {
        std::string outcome, event;
    };
    for (const Case& c : {Case{"rewardShown", "Kiip showed reward for m"}, Case{"error", "Kiip got error m"},
                          Case{"closed", "Kiip did not show reward for m"}}) {
        g.kiip_utils.saveMoment("m", 2);
        // The listener receives only the outcome, yet the logged events end in the moment's name,
        // so the module has to remember "m" from saveMoment until the outcome comes.
        w.rewards->momentListener(c.outcome);
        EXPECT_EQ(g.analytics_log.count("flurry", c.event), 1u) << c.outcome;
    }
    // All three moments count as saved, whatever their outcome, but only "rewardShown" raises the
    // second counter, hence 3 and 1.
    EXPECT_EQ(g.kiip_utils.savedData, (json{{"numMomentsSaved", 3}, {"numRewardsShown", 1}}));
    // Pending background work, which includes writing the save, must finish before the file is
    // read, or an older state could be compared.
    w.engine().finishBackgroundWork();
    EXPECT_EQ(w.readSave("kiip.txt"), g.kiip_utils.savedData);
}

TEST(DriverState, ShowsTheSocialRecordsUnderTheirModules) {
    TestWorld w;
    // Both saves are written before the boot because the modules take up their records at the
    // start. The state is then fetched through the driver's command, so the module names used as
    // keys are tested as well.
    w.writeLoggedInPlayer("100001", "Ada Lovelace", "tok");
    w.writeSave("friends.txt", json{{"allFriends", json::array({{{"id", "1"}, {"name", "A"}}})}, {"lastTimeSaved", 5}});
    w.boot();
    auto reply = w.testEngine().command(json{{"cmd", "state"}});
    ASSERT_TRUE(reply["ok"].get<bool>());
    const auto& s = reply["state"];
    EXPECT_EQ(s["fb_utils"]["fb_id"], "100001");
    EXPECT_EQ(s["fb_friends"]["allFriends"][0]["name"], "A");
    // No settings reply switched the rewards on here, yet the record is present with zero
    // counters.
    EXPECT_EQ(s["kiip_utils"], (json{{"numMomentsSaved", 0}, {"numRewardsShown", 0}}));
}

}  // namespace
}  // namespace quibbly::testing
