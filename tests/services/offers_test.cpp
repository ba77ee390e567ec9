// The house offers: which offers are kept and of which type, the draw list by priority,
// the pictures fetched into the documents directory under a plain file name, bad input from
// the server, and the three ways an offer is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene.h"
#include "kit/popups.h"
#include "support/test_engine.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::Game;
using quibbly::Offers;
using quibbly::testing::TestWorld;
namespace fs = std::filesystem;

namespace {

using quibbly::testing::engineOn;
using quibbly::testing::onDevice;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string aPicture() { return readFile(std::string(QUIBBLY_ASSETS_DIR) + "/images/checkmark_selected_110.png"); }

struct OffersTest : ::testing::Test {
    TestWorld world;
    Game* game = nullptr;

    void SetUp() override {
        game = &world.boot(false);
        // Past the buttons' first double-tap window of the run, as a player always is.
        world.advance(1000);
    }
    Offers& offers() { return game->offers; }
    void initWith(const json& list) {
        game->settings.t["offers"] = list;
        offers().init();
    }
    void servePictures(const std::string& content, int64_t delayMs = 0) {
        engine::FakeHttp::Rule r;
        r.urlContains = "pic.example";
        r.response.status = 200;
        r.downloadContent = content;
        r.delayMs = delayMs;
        world.http().addRule(r);
    }
    std::string docPath(const std::string& name) { return world.documentsDir() + "/" + name; }
    size_t downloads() { return world.requestsMatching("pic.example").size(); }
    bool console(const std::string& part) { return world.engine().console().contains(part); }
    std::shared_ptr<kit::MessageDialog> topDialog() {
        return std::dynamic_pointer_cast<kit::MessageDialog>(game->popups.getTopPopup());
    }
};

json offer(const std::string& name, json fields) {
    fields["name"] = name;
    return fields;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Kept offers and their types

TEST_F(OffersTest, TypesFollowTheFieldsAndOffersWithoutAUrlAreIgnored) {
    struct Case {
        json fields;
        int type;  // 0: ignored
    };
    const Case cases[] = {
        {{{"url", "http://a.example/"}, {"imageURL", "http://pic.example/a.png"}, {"text", "t"}, {"buttonText", "b"}},
         Offers::TYPE_NATIVE_IMAGE},
        {{{"url", "http://a.example/"}, {"imageURL", "http://pic.example/a.png"}}, Offers::TYPE_NATIVE_IMAGE},
        {{{"url", "http://a.example/"}, {"text", "Play our other game"}, {"buttonText", "Get it"}},
         Offers::TYPE_NATIVE_DIALOG},
        {{{"url", "http://a.example/"}, {"text", "t"}}, Offers::TYPE_WEB},
        {{{"url", "http://a.example/"}}, Offers::TYPE_WEB},
        // Empty texts count as absent.
        {{{"url", "http://a.example/"}, {"text", "t"}, {"buttonText", ""}}, Offers::TYPE_WEB},
        {{{"url", "http://a.example/"}, {"imageURL", ""}, {"text", "t"}, {"buttonText", "b"}},
         Offers::TYPE_NATIVE_DIALOG},
        {{{"text", "t"}, {"buttonText", "b"}}, 0},
        {{{"url", ""}, {"text", "t"}, {"buttonText", "b"}}, 0},
        {{{"url", 42}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        initWith(json::array({offer("o", c.fields)}));
        if (c.type == 0) {
            EXPECT_TRUE(offers().offers.empty());
        } else {
            ASSERT_EQ(offers().offers.count("o"), 1u);
            EXPECT_EQ(offers().offers["o"].type, c.type);
            EXPECT_EQ(offers().offers["o"].imageFetched, false);
        }
    }
}

TEST_F(OffersTest, ALaterOfferWithTheSameNameReplacesTheEarlierOne) {
    initWith(json::array({offer("a", {{"url", "http://first.example/"}, {"priority", 5}}),
                          offer("b", {{"url", "http://b.example/"}, {"priority", 1}}),
                          offer("a", {{"url", "http://second.example/"}, {"priority", 2}})}));
    ASSERT_EQ(offers().offers.size(), 2u);
    EXPECT_EQ(offers().offers["a"].url, "http://second.example/");
    EXPECT_EQ(offers().drawList, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(OffersTest, AnOffersSettingThatIsNotAListOrHoldsNonObjectsDoesNoHarm) {
    for (const json& bad : {json("offers"), json::object({{"url", "http://a.example/"}}), json(7), json(nullptr)}) {
        SCOPED_TRACE(bad.dump());
        initWith(bad);
        EXPECT_TRUE(offers().offers.empty());
        EXPECT_FALSE(offers().showAd());
    }
    EXPECT_TRUE(console("offers: the offers setting is not a list"));
    initWith(json::array({7, "x", json::array(), nullptr, offer("ok", {{"url", "http://a.example/"}, {"priority", 1}}),
                          json{{"url", "http://nameless.example/"}, {"priority", 1}},
                          json{{"name", 3}, {"url", "http://n.example/"}}}));
    EXPECT_EQ(offers().order, std::vector<std::string>{"ok"});
    EXPECT_EQ(offers().drawList, std::vector<std::string>{"ok"});
}

// ---------------------------------------------------------------------------------------
// The draw list

TEST_F(OffersTest, PriorityGivesTheEntriesCappedAndOnlyForWholeNumbers) {
    struct Case {
        json priority;
        int64_t entries;
    };
    const Case cases[] = {
        {json(nullptr), 0},  // no priority: no entries
        {json(0), 0},
        {json(3), 3},
        {json(3.0), 3},
        {json(2.5), 0},
        {json(-2), 0},
        {json("4"), 0},
        {json(true), 0},
        {json::array({2}), 0},
        {json(100), 100},
        {json(101), Offers::kMaxEntriesPerOffer},
        {json(1e15), Offers::kMaxEntriesPerOffer},
        {json(uint64_t{18446744073709551615u}), Offers::kMaxEntriesPerOffer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.priority.dump());
        json fields{{"url", "http://a.example/"}};
        if (!c.priority.is_null()) fields["priority"] = c.priority;
        initWith(json::array({offer("a", fields)}));
        ASSERT_EQ(offers().offers.count("a"), 1u);
        EXPECT_EQ(static_cast<int64_t>(offers().drawList.size()), c.entries);
    }
}

TEST_F(OffersTest, PrioritiesOneAndThreeAreDrawnOneToThree) {
    initWith(json::array({offer("one", {{"url", "http://1.example/"}, {"priority", 1}}),
                          offer("three", {{"url", "http://3.example/"}, {"priority", 3}})}));
    constexpr int kDraws = 4000;
    int ones = 0;
    for (int i = 0; i < kDraws; ++i) {
        ASSERT_TRUE(offers().showAd());
        ones += offers().currentOffer == "one" ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(ones) / kDraws, 0.25, 0.025);
}

TEST_F(OffersTest, AnEmptyDrawListShowsNothing) {
    initWith(json::array());
    EXPECT_FALSE(offers().showAd());
    world.advance(20);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    EXPECT_FALSE(world.engine().native().isAlertShowing());
}

// ---------------------------------------------------------------------------------------
// Pictures

TEST(OfferPictures, TheFileNameIsThePlainLastPartOfTheAddress) {
    struct Case {
        const char* url;
        const char* name;  // nullptr: no usable name
    };
    const Case cases[] = {
        {"http://pic.example/promo/banner.png", "banner.png"},
        {"http://pic.example/banner.png?v=2", "banner.png?v=2"},
        {"banner.png", "banner.png"},
        {"http://pic.example/promo/", nullptr},
        {"http://pic.example/..", nullptr},
        {"http://pic.example/.", nullptr},
        {"http://pic.example/x\\..\\..\\evil.png", nullptr},
        {"http://pic.example/%2e%2e", "%2e%2e"},  // a literal name, not a parent directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto name = Offers::imageFileNameFor(c.url);
        if (c.name) {
            EXPECT_EQ(name, std::optional<std::string>(c.name));
        } else {
            EXPECT_FALSE(name);
        }
    }
    using namespace std::string_literals;
    EXPECT_FALSE(Offers::imageFileNameFor("http://pic.example/a\0b.png"s));
}

TEST_F(OffersTest, APictureIsDownloadedIntoTheDocumentsDirectoryAndThenTheOfferCanShow) {
    servePictures(aPicture(), 300);
    initWith(json::array({offer("img", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/x/promo.png"},
                                        {"priority", 1}})}));
    ASSERT_EQ(downloads(), 1u);
    EXPECT_FALSE(offers().offers["img"].imageFetched);
    EXPECT_FALSE(offers().showAd());  // not fetched yet
    EXPECT_TRUE(console("offers: the picture of 'img' is not fetched yet"));
    world.advance(320);
    EXPECT_TRUE(offers().offers["img"].imageFetched);
    EXPECT_EQ(readFile(docPath("promo.png")), aPicture());
    EXPECT_FALSE(fs::exists(docPath("promo.png.download")));
    EXPECT_TRUE(offers().showAd());

    // A later init finds the picture on disk and asks for nothing.
    initWith(json::array({offer("img", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/y/promo.png"},
                                        {"priority", 1}})}));
    EXPECT_TRUE(offers().offers["img"].imageFetched);
    EXPECT_EQ(downloads(), 1u);
}

TEST_F(OffersTest, AFailedOrBogusDownloadLeavesTheOfferUnshownAndNoFile) {
    servePictures("<html>not found</html>");
    world.http().fail("pic.example/gone.png");  // the newest matching rule wins
    initWith(json::array({offer("gone", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/gone.png"},
                                         {"priority", 1}}),
                          offer("html", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/page.png"},
                                         {"priority", 1}})}));
    world.advance(20);
    EXPECT_FALSE(offers().offers["gone"].imageFetched);
    EXPECT_FALSE(offers().offers["html"].imageFetched);
    EXPECT_TRUE(console("offers: could not download the picture of 'gone'"));
    EXPECT_TRUE(console("offers: could not download the picture of 'html'"));
    for (const char* f : {"gone.png", "page.png", "gone.png.download", "page.png.download"})
        EXPECT_FALSE(fs::exists(docPath(f))) << f;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(offers().showAd());
}

TEST_F(OffersTest, APictureNeverReplacesAFileOfTheGame) {
    // "st.txt" is the purchases' save file, written when the store module loaded.
    const std::string before = readFile(docPath("st.txt"));
    ASSERT_FALSE(before.empty());
    servePictures(aPicture());
    initWith(json::array({offer("a", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/st.txt"},
                                      {"priority", 1}}),
                          offer("b", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/__st.txt"},
                                      {"priority", 1}})}));
    world.advance(20);
    EXPECT_EQ(downloads(), 0u);
    EXPECT_EQ(readFile(docPath("st.txt")), before);
    EXPECT_TRUE(world.readSave("st.txt").has_value());
    EXPECT_FALSE(offers().offers["a"].imageFetched);
    EXPECT_FALSE(offers().showAd());
}

TEST_F(OffersTest, AnOfferWhosePictureHasNoPlainNameIsSkipped) {
    servePictures(aPicture());
    initWith(json::array({offer("slash", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/dir/"},
                                          {"priority", 1}}),
                          offer("up", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/.."},
                                       {"priority", 1}}),
                          offer("back", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/..\\x.png"},
                                         {"priority", 1}}),
                          offer("fine", {{"url", "http://a.example/"}, {"priority", 1}})}));
    EXPECT_EQ(offers().order, std::vector<std::string>{"fine"});
    EXPECT_EQ(downloads(), 0u);
    world.advance(20);
    EXPECT_FALSE(fs::exists(fs::path(world.documentsDir()).parent_path() / "x.png"));
}

TEST_F(OffersTest, ADownloadThatEndsAfterANewInitChangesNothingThere) {
    servePictures(aPicture(), 500);
    initWith(json::array({offer("img", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/late.png"},
                                        {"priority", 1}})}));
    initWith(json::array({offer("web", {{"url", "http://a.example/"}, {"priority", 1}})}));
    world.advance(520);
    EXPECT_EQ(offers().order, std::vector<std::string>{"web"});
    EXPECT_TRUE(fs::exists(docPath("late.png")));  // the picture is kept for the next run
}

// ---------------------------------------------------------------------------------------
// Showing an offer

TEST_F(OffersTest, ADialogOfferIsANativeAlertWhoseFirstButtonIsAClick) {
    initWith(json::array({offer("d", {{"url", "http://other.example/game"}, {"text", "Try our other game!"},
                                      {"buttonText", "Get it"}, {"priority", 1}})}));
    ASSERT_TRUE(offers().showAd());
    EXPECT_FALSE(world.engine().native().isAlertShowing());  // 1 ms later
    world.advance(20);
    ASSERT_TRUE(world.find("Try our other game!"));
    ASSERT_TRUE(world.tap("Cancel"));
    world.advance(20);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 0);
    EXPECT_TRUE(world.engine().native().openedURLs().empty());

    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    ASSERT_TRUE(world.tap("Get it"));
    world.advance(20);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 1);
    EXPECT_EQ(world.engine().native().openedURLs(), std::vector<std::string>{"http://other.example/game"});
}

TEST_F(OffersTest, AnImageOfferIsAPopupWhoseOkButtonAndPictureAreClicks) {
    servePictures(aPicture());
    initWith(json::array({offer("i", {{"url", "http://other.example/"}, {"imageURL", "http://pic.example/promo.png"},
                                      {"text", "Our new puzzle game"}, {"buttonText", "New!"}, {"priority", 1}})}));
    world.advance(20);
    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    auto dialog = topDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options.dimAlpha, 0.5);
    EXPECT_EQ(dialog->options.textWidth, game->screen.screenWidth - 50);
    EXPECT_TRUE(world.find("New!"));
    EXPECT_TRUE(world.find("Our new puzzle game"));
    ASSERT_TRUE(dialog->image);
    EXPECT_TRUE(dialog->image->loaded());
    ASSERT_TRUE(world.tap("Cancel"));
    world.advance(100);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 0);

    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    ASSERT_TRUE(world.tap("Ok"));
    world.advance(100);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 1);

    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    ASSERT_TRUE(world.testEngine().tapImage("promo.png"));
    world.advance(100);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 2);
    EXPECT_EQ(world.engine().native().openedURLs(),
              (std::vector<std::string>{"http://other.example/", "http://other.example/"}));
}

TEST_F(OffersTest, AWebOfferShowsThePageInAWebViewWithACloseButton) {
    initWith(json::array({offer("w", {{"url", "http://other.example/promo.html"}, {"priority", 1}})}));
    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    auto dialog = topDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options.dimAlpha, 0.5);
    EXPECT_EQ(world.webView->urls, std::vector<std::string>{"http://other.example/promo.html"});
    EXPECT_FALSE(world.find("Cancel"));
    ASSERT_TRUE(world.tap("Close"));
    world.advance(100);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 0);
}
