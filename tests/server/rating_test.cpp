// The rating prompt: when it comes, what each answer does, and what survives a restart.
#include <gtest/gtest.h>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

// Boots a fresh world to the title screen before each test, so the check counter starts at 0.
class RatingTest : public ::testing::Test {
protected:
    void SetUp() override { w.bootToTitle(); }
    // Fetched through the world on each call, so no reference is kept across a restart.
    Rating& rating() { return w.game().rating; }
    // Runs n checks and returns how many showed the prompt.
    int checks(int n) {
        int shown = 0;
        for (int i = 0; i < n; ++i) {
            // The answer has three forms: true when the prompt was shown, false when the check was
            // only counted, and no value once prompting has ended. The expectation below therefore
            // limits this helper to the time before that end.
            auto r = rating().checkforRatingPopup();
            EXPECT_TRUE(r.has_value());
            if (r && *r) ++shown;
        }
        return shown;
    }
    ScreensWorld w;
};

TEST_F(RatingTest, TheTwelfthCheckShowsTheEnjoymentPrompt) {
    EXPECT_EQ(checks(11), 0);
    EXPECT_FALSE(w.engine().native().isAlertShowing());
    // Comparing with a filled optional tells a shown prompt from both a quiet check and an ended
    // one.
    EXPECT_EQ(rating().checkforRatingPopup(), std::optional<bool>(true));
    w.advance(20);
    EXPECT_TRUE(w.hasText("Are you enjoying Quibbly?"));
    EXPECT_TRUE(w.hasText("Yes!"));
    EXPECT_TRUE(w.hasText("No, tell us why"));
    EXPECT_EQ(rating().savedData.numberOfChecks, 12);
    // Every check is saved at once.
    auto saved = w.world.readSave("rating.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["numberOfChecks"], 12);
}

TEST_F(RatingTest, YesThenLaterKeepsPromptingTwelveChecksLater) {
    checks(12);
    w.advance(20);
    ASSERT_TRUE(w.tap("Yes!"));
    w.advance(20);
    EXPECT_FALSE(w.hasText("Rate Quibbly now.")) << "the rating prompt waits 33 ms";
    // The 20 ms above fell short of the 33 ms delay; with these 30 ms the total is 50.
    w.advance(30);
    ASSERT_TRUE(w.hasText("Rate Quibbly now."));
    EXPECT_TRUE(w.hasText("Thanks for your support!"));
    EXPECT_TRUE(w.hasText("Don't ask again"));
    ASSERT_TRUE(w.tap("Later"));
    w.advance(20);
    EXPECT_EQ(w.events("Rating - rate later"), 1u);
    // Checking eleven and then one pins the prompt to the twelfth check; a single run of twelve
    // would not tell which check showed it.
    EXPECT_EQ(checks(11), 0);
    EXPECT_EQ(checks(1), 1);
}

TEST_F(RatingTest, RateNowOpensTheRatingPageAndEndsPrompting) {
    checks(12);
    w.advance(20);
    w.tap("Yes!");
    // Covers the 33 ms delay of the second prompt in one step.
    w.advance(60);
    ASSERT_TRUE(w.tap("Rate Now"));
    w.advance(20);
    EXPECT_TRUE(rating().savedData.alreadyRated);
    EXPECT_EQ(w.events("Rating - rated"), 1u);
    const auto& opened = w.engine().native().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    // Only the beginning is compared, up to "platform=", since the rest depends on the device.
    EXPECT_NE(opened[0].find("/quibbly_rate_this.jsp?av=103&platform="), std::string::npos)
        << "the server parameter string follows: " << opened[0];
    EXPECT_EQ(rating().checkforRatingPopup(), std::nullopt);
    // Once the player has rated, a check returns before it counts, so the number stays at 12.
    EXPECT_EQ(rating().savedData.numberOfChecks, 12);
}

TEST_F(RatingTest, DislikeSendsFeedbackMailAndStopsCountingForGood) {
    checks(12);
    w.advance(20);
    ASSERT_TRUE(w.tap("No, tell us why"));
    w.advance(20);
    ASSERT_EQ(w.mail->composed.size(), 1u);
    const auto& mail = w.mail->composed[0];
    EXPECT_EQ(mail.subject, "Quibbly Feedback");
    EXPECT_EQ(mail.body, "<Enter Suggestions>");
    ASSERT_EQ(mail.to.size(), 1u);
    EXPECT_EQ(mail.to[0], w.game().globals.SUPPORT_EMAIL);
    EXPECT_EQ(w.events("Rating - email bc dislike"), 1u);
    EXPECT_EQ(rating().checkforRatingPopup(), std::nullopt);
    EXPECT_EQ(rating().savedData.numberOfChecks, 12);

    w.restart(60);
    // The flag must come from the file here, because the game before the restart is gone.
    EXPECT_TRUE(w.game().rating.savedData.saidDontLike);
    EXPECT_EQ(w.game().rating.checkforRatingPopup(), std::nullopt);
    EXPECT_EQ(w.game().rating.savedData.numberOfChecks, 12);
}

TEST_F(RatingTest, DontAskAgainOnlyWhenTheSettingAllowsIt) {
    w.game().settings.t["allow_rating_optout"] = false;
    checks(12);
    w.advance(20);
    w.tap("Yes!");
    w.advance(60);
    ASSERT_TRUE(w.hasText("Rate Now"));
    EXPECT_TRUE(w.hasText("Later"));
    EXPECT_FALSE(w.hasText("Don't ask again"));
    // "Later" keeps prompting alive, which the second round below needs.
    w.tap("Later");
    w.advance(20);

    w.game().settings.t["allow_rating_optout"] = true;
    checks(12);
    w.advance(20);
    w.tap("Yes!");
    w.advance(60);
    ASSERT_TRUE(w.tap("Don't ask again"));
    w.advance(20);
    EXPECT_TRUE(rating().savedData.optedOut);
    EXPECT_EQ(w.events("Rating - opted out"), 1u);
    EXPECT_EQ(rating().checkforRatingPopup(), std::nullopt);
}

TEST_F(RatingTest, AFrequencyOfZeroNeverPrompts) {
    w.game().settings.t["ask_for_rating_freq_mod"] = 0;
    // Zero switches the prompt off without ending the counting: each of the 48 checks, four times
    // the usual interval, still answers false and not "no value", as the helper expects.
    EXPECT_EQ(checks(48), 0);
    EXPECT_EQ(rating().savedData.numberOfChecks, 48);
}

TEST(RatingFile, ADamagedFileStartsOverAndIsSavedAtLoad) {
    ScreensWorld w;
    // Written before the boot, because the file is read then. The text "eleven" and the number 1
    // have the wrong types and fall back to 0 and false; the missing saidDontLike becomes false as
    // well.
    w.world.writeSave("rating.txt", {{"numberOfChecks", "eleven"}, {"optedOut", 1}, {"alreadyRated", false}});
    w.bootToTitle();
    const auto& d = w.game().rating.savedData;
    EXPECT_EQ(d.numberOfChecks, 0);
    EXPECT_FALSE(d.optedOut);
    auto saved = w.world.readSave("rating.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ(
        *saved,
        nlohmann::json({{"numberOfChecks", 0}, {"optedOut", false}, {"saidDontLike", false}, {"alreadyRated", false}}));
}

}  // namespace
}  // namespace quibbly::testing
