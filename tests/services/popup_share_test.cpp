// The share menu: its entries on each platform, what each entry hands to the platform, the
// Back button and the back key, and the hidden gesture.
#include <gtest/gtest.h>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

// The labels come out in the order of shareButtons, which the tests below read as top to bottom.
// The Back button is a member of its own and is not among them.
std::vector<std::string> labels(const SharePopup& p) {
    std::vector<std::string> out;
    for (const auto& b : p.shareButtons) out.push_back(b->label());
    return out;
}

// One row of the table: the world the menu is built in, then the labels it must show, in order.
struct EntriesCase {
    std::string device;
    std::string country;
    bool canMail;
    bool canText;
    std::vector<std::string> entries;
};
// GoogleTest finds this by argument-dependent lookup and uses it to name the row in a failure,
// instead of dumping the struct's bytes.
void PrintTo(const EntriesCase& c, std::ostream* os) {
    *os << c.device << " " << c.country << (c.canMail ? ", mail" : "") << (c.canText ? ", text" : "");
}

class ShareMenuEntries : public ::testing::TestWithParam<EntriesCase> {};

TEST_P(ShareMenuEntries, ThePlatformDecidesTheEntries) {
    const auto& c = GetParam();
    TestWorldOptions o;
    o.device = c.device;
    ScreensWorld w(o);
    w.bootToTitle();
    // The country and both availability flags are set after the boot but before newPopup(), so the
    // entries must be chosen when the popup is built, not at start-up.
    w.game().device_profile.COUNTRY = c.country;
    w.mail->available = c.canMail;
    w.sms->available = c.canText;
    PopupShareOptions po;
    po.source = "Test";
    auto popup = w.game().popup_share.newPopup(po);
    EXPECT_EQ(labels(*popup), c.entries);
    ASSERT_TRUE(popup->backButton);
    EXPECT_EQ(popup->backButton->label(), "Back");
    EXPECT_DOUBLE_EQ(popup->backButton->alpha, 0.6);
    // Top to bottom, 35 apart, the Back button last.
    std::vector<kit::ButtonPtr> stack = popup->shareButtons;
    // The vector is a copy, so adding the Back button here leaves the popup's own list alone.
    stack.push_back(popup->backButton);
    // Each gap runs from the lower edge of one button to the upper edge of the next, so the check
    // does not depend on how tall a button is. With a single entry it still compares that entry
    // with Back.
    for (size_t i = 1; i < stack.size(); ++i) {
        EXPECT_NEAR(stack[i]->contentBounds().yMin - stack[i - 1]->contentBounds().yMax, 35, 0.01) << stack[i]->label();
    }
    // The event name ends with the source given in the options, so a caller's source shows up in
    // the analytics.
    EXPECT_EQ(w.events("Share Screen from Test"), 1u);
}

// The rows vary one thing at a time: TW, CN and HK add Sina Weibo while US and GB do not, and a
// missing service drops only its own entry. Off iOS the menu is "Share Now" alone, even with mail,
// text and the country TW.
INSTANTIATE_TEST_SUITE_P(
    Platforms, ShareMenuEntries,
    ::testing::Values(EntriesCase{"ios", "US", true, true, {"Email", "Text", "Facebook", "Twitter"}},
                      EntriesCase{"ios", "TW", true, true, {"Email", "Text", "Facebook", "Twitter", "Sina Weibo"}},
                      EntriesCase{"ios", "CN", false, true, {"Text", "Facebook", "Twitter", "Sina Weibo"}},
                      EntriesCase{"ios", "HK", false, false, {"Facebook", "Twitter", "Sina Weibo"}},
                      EntriesCase{"ios", "GB", true, false, {"Email", "Facebook", "Twitter"}},
                      EntriesCase{"android", "TW", true, true, {"Share Now"}},
                      EntriesCase{"desktop", "US", true, true, {"Share Now"}}));

TEST(ShareMenu, WithoutMailTheOtherEntriesMoveUp) {
    TestWorldOptions o;
    o.device = "ios";
    ScreensWorld w(o);
    w.bootToTitle();
    PopupShareOptions po;
    po.source = "Test";
    auto withMail = w.game().popup_share.newPopup(po);
    // Both heights are kept as plain numbers before the menu is popped, so the later comparison
    // needs nothing from the closed popup.
    const double emailY = withMail->shareButtons[0]->y;
    const double textY = withMail->shareButtons[1]->y;
    w.game().popups.pop();
    w.mail->available = false;
    auto without = w.game().popup_share.newPopup(po);
    ASSERT_EQ(without->shareButtons[0]->label(), "Text");
    // Y grows downwards, so a smaller value is higher. If Email stood at 0 and Text at 100,
    // centring the shorter stack would put Text near 50: above its old place, but not as high as
    // Email was.
    EXPECT_LT(without->shareButtons[0]->y, textY);
    EXPECT_GT(without->shareButtons[0]->y, emailY) << "the shorter stack is centred again";
}

// The expected text holds the placeholders <prefix>, <message> and <url>, because the real values
// belong to a running game and are filled in by the test.
struct ShareCase {
    std::string entry;
    std::string event;
    std::string service;  // share sheet service, or "mail" / "sms"
    std::string text;     // the message, or the mail / text body
};
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.entry; }

class ShareEntryTexts : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareEntryTexts, EachEntryHandsOverItsTexts) {
    const auto& c = GetParam();
    TestWorldOptions o;
    // "Share Now" is offered only off iOS and the other entries only on iOS, so the entry under
    // test picks the device.
    o.device = c.entry == "Share Now" ? "android" : "ios";
    ScreensWorld w(o);
    w.bootToTitle();
    // TW brings Sina Weibo into the iOS menu, so one setting serves every row.
    w.game().device_profile.COUNTRY = "TW";
    auto& sharing = w.game().sharing;
    sharing.url = "http://q.example/dl";
    PopupShareOptions po;
    po.source = "Test";
    // The quotes and the line break must arrive unchanged, since the expected text is built from
    // this same string.
    po.shareMsgPrefix = "He said \"hi\"\nthen: ";
    auto popup = w.game().popup_share.newPopup(po);
    // Stays empty if no label matches; the assertion after the loop then stops the test before the
    // pointer is dereferenced.
    kit::ButtonPtr button;
    for (auto& b : popup->shareButtons)
        if (b->label() == c.entry) button = b;
    ASSERT_TRUE(button) << c.entry;
    w.tapObject(*button);
    w.advance(50);
    EXPECT_EQ(w.events(c.event), 1u);
    // Fills the placeholders in the order prefix, message, link. For the Text entry,
    // "<prefix><message> <url>" becomes the prefix, the message, one space and the link.
    auto expand = [&](std::string t) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"<prefix>", po.shareMsgPrefix},
                                {"<message>", sharing.message},
                                {"<url>", sharing.url}}) {
            // Searches again from the start after each replacement, so repeated placeholders are
            // all filled. It ends only because no value contains its own placeholder.
            for (size_t at; (at = t.find(from)) != std::string::npos;) t.replace(at, from.size(), to);
        }
        return t;
    };
    if (c.service == "mail") {
        ASSERT_EQ(w.mail->composed.size(), 1u);
        EXPECT_EQ(w.mail->composed[0].subject, "Play Quibbly with me!");
        EXPECT_EQ(w.mail->composed[0].body, expand(c.text));
    } else if (c.service == "sms") {
        ASSERT_EQ(w.sms->composed.size(), 1u);
        EXPECT_EQ(w.sms->composed[0].body, expand(c.text));
    } else {
        // Every entry other than mail and text goes through the share sheet, which takes the link
        // in a field of its own. That is why Facebook's message has no link, while Twitter's
        // carries it in the text as well.
        ASSERT_EQ(w.shareSheet->shown.size(), 1u);
        const auto& r = w.shareSheet->shown[0];
        EXPECT_EQ(r.service, c.service);
        EXPECT_EQ(r.message, expand(c.text));
        EXPECT_EQ(r.url, sharing.url);
        // Only the file name is looked for, so the path in front of it may differ.
        EXPECT_NE(r.image.find("Icon-152.png"), std::string::npos);
    }
    // Sharing leaves the menu open.
    EXPECT_EQ(w.game().popups.numPopupsShowing(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ShareEntryTexts,
    ::testing::Values(ShareCase{"Email", "Share via Email", "mail", "<url>\n\n<prefix><message>"},
                      ShareCase{"Text", "Share via Text", "sms", "<prefix><message> <url>"},
                      ShareCase{"Facebook", "Share via FB", "facebook", "<prefix><message>"},
                      ShareCase{"Twitter", "Share via Twitter", "twitter", "<prefix><message> <url>"},
                      ShareCase{"Sina Weibo", "Share via Sina Weibo", "sinaweibo", "<prefix><message>"},
                      ShareCase{"Share Now", "Share via Android", "", "<prefix><message>"}));

// No prefix and no link are set here, so the body shows what the game uses by default, with the
// link taken from globals.
TEST(ShareMenu, TheDefaultTextMessageIsTheMessageASpaceAndTheLink) {
    TestWorldOptions o;
    o.device = "ios";
    ScreensWorld w(o);
    w.bootToTitle();
    PopupShareOptions po;
    po.source = "Test";
    auto popup = w.game().popup_share.newPopup(po);
    // Index 1 is Text, because Email comes first when both services are available.
    w.tapObject(*popup->shareButtons[1]);
    w.advance(50);
    ASSERT_EQ(w.sms->composed.size(), 1u);
    EXPECT_EQ(w.sms->composed[0].body, "Come play Quibbly with me! " + w.game().globals.sharing_url);
}

TEST(ShareMenu, BackRunsTheCallbackButTheBackKeyDoesNot) {
    ScreensWorld w;
    w.bootToTitle();
    int backs = 0;
    PopupShareOptions po;
    po.source = "Test";
    po.fnBackCallback = [&] { ++backs; };
    auto popup = w.game().popup_share.newPopup(po);
    w.tapObject(*popup->backButton);
    w.advance(50);
    EXPECT_EQ(w.game().popups.numPopupsShowing(), 0);
    EXPECT_EQ(backs, 1);

    // The same options carry the same callback, so a count still at 1 shows that closing with the
    // key did not call it.
    w.game().popup_share.newPopup(po);
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    w.advance(50);
    EXPECT_EQ(w.game().popups.numPopupsShowing(), 0);
    EXPECT_EQ(backs, 1);
    // The key is used up by the menu: it closes the popup without also leaving the title.
    EXPECT_EQ(w.scene(), "scene_title");
}

// Opens the menu over the title and picks a point inside the corner that counts. The moves are
// sent through the engine, as real touches would be.
class HiddenGesture : public ::testing::Test {
protected:
    void SetUp() override {
        w.bootToTitle();
        PopupShareOptions po;
        po.source = "Test";
        popup = w.game().popup_share.newPopup(po);
        const auto& s = w.game().screen;
        // Measured from the screen's own edges, because its left and top need not be 0. At 0.9
        // across and 0.1 down, the point lies inside the last quarter of the width and the first
        // quarter of the height.
        x = s.screenLeft + s.screenWidth * 0.9;
        y = s.screenTop + s.screenHeight * 0.1;
    }
    // All moves land on the same point: the gesture counts move events, not distance.
    void moves(int n, double atX, double atY) {
        for (int i = 0; i < n; ++i) w.engine().injectTouch(engine::TouchEvent::Phase::moved, atX, atY);
    }
    void down() { w.engine().injectTouch(engine::TouchEvent::Phase::began, x, y); }
    ScreensWorld w;
    // Declared after the world, so it is destroyed first and the popup is released while the game
    // still exists.
    std::shared_ptr<SharePopup> popup;
    double x = 0, y = 0;
};

TEST_F(HiddenGesture, MoreThan200MovesInTheTopRightQuarterSwitchItOnOnce) {
    down();
    // The limit is exclusive: 200 moves do nothing and the 201st switches the mode on.
    moves(200, x, y);
    EXPECT_FALSE(w.game().sharing.EASTER_EGG_MODE);
    moves(1, x, y);
    EXPECT_TRUE(w.game().sharing.EASTER_EGG_MODE);
    EXPECT_EQ(w.events("Easter Egg Mode On"), 1u);
    w.advance(20);
    EXPECT_TRUE(w.hasText("Easter Egg Mode On"));
    // Goes on past the limit within the same touch, then once more after a new one. Either run
    // would log a second event if the mode could be switched on twice.
    moves(300, x, y);
    down();
    moves(300, x, y);
    EXPECT_EQ(w.events("Easter Egg Mode On"), 1u);
    w.advance(1300);
    EXPECT_FALSE(w.hasText("Easter Egg Mode On")) << "the toast lasts 1000 ms";
}

TEST_F(HiddenGesture, ANewTouchStartsCountingAgainAndOtherPlacesDoNotCount) {
    down();
    moves(150, x, y);
    down();
    // The two runs add up to 300, well over the limit, so the mode stays off only because the
    // second touch began again from 0.
    moves(150, x, y);
    const auto& s = w.game().screen;
    moves(100, s.screenLeft + s.screenWidth * 0.7, y);  // left of three quarters
    moves(100, x, s.screenTop + s.screenHeight * 0.3);  // below a quarter
    EXPECT_FALSE(w.game().sharing.EASTER_EGG_MODE);
    // The count stood at 150 from the current touch, and 150 + 51 = 201. The 200 moves made
    // elsewhere neither added to it nor reset it.
    moves(51, x, y);
    EXPECT_TRUE(w.game().sharing.EASTER_EGG_MODE);
}

TEST_F(HiddenGesture, TheSettingCanSwitchItOff) {
    // The popup was already built in SetUp(), so the setting must be read while the gesture is
    // going on, not when the menu opens.
    w.game().settings.t["allowEasterEgg"] = false;
    down();
    moves(300, x, y);
    EXPECT_FALSE(w.game().sharing.EASTER_EGG_MODE);
    EXPECT_EQ(w.events("Easter Egg Mode On"), 0u);
}

}  // namespace
}  // namespace quibbly::testing
