// The house offers: which offers are kept and of which type, the draw list by priority,
// the pictures fetched into the documents directory under a plain file name, bad input from
// the server, and the three ways an offer is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/json_util.h"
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

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string, so a caller that must tell missing from empty has to check that itself.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A real picture from the game's assets is needed, because a download whose content is no picture
// is refused.
std::string aPicture() { return readFile(std::string(QUIBBLY_ASSETS_DIR) + "/images/checkmark_selected_110.png"); }

// GoogleTest builds a new fixture for each test, so each one has its own world, HTTP rules and
// offers.
struct OffersTest : ::testing::Test {
    TestWorld world;
    Game* game = nullptr;

    void SetUp() override {
        game = &world.boot(false);
        // Past the buttons' first double-tap window of the run, as a player always is.
        world.advance(1000);
    }
    Offers& offers() { return game->offers; }
    // Puts the list straight into the settings and runs init() on it. A second call in the same
    // test replaces the earlier offers, while files already in the documents directory stay
    // available to it.
    void initWith(const json& list) {
        game->settings.t["offers"] = list;
        offers().init();
    }
    // One rule answers every address containing "pic.example" with the same bytes. The answer is
    // handled only as the test advances the clock, which lets a test look at the state before the
    // download ends.
    void servePictures(const std::string& content, int64_t delayMs = 0) {
        engine::FakeHttp::Rule r;
        r.urlContains = "pic.example";
        r.response.status = 200;
        r.downloadContent = content;
        r.delayMs = delayMs;
        world.http().addRule(r);
    }
    std::string docPath(const std::string& name) { return world.documentsDir() + "/" + name; }
    // Counts all picture requests since the world was made, not just those of the latest init.
    size_t downloads() { return world.requestsMatching("pic.example").size(); }
    bool console(const std::string& part) { return world.engine().console().contains(part); }
    // Gives null when there is no popup or the top one is of another class, so callers assert the
    // result before using it.
    std::shared_ptr<kit::MessageDialog> topDialog() {
        return std::dynamic_pointer_cast<kit::MessageDialog>(game->popups.getTopPopup());
    }
};

// The fields are taken by value, so adding the name changes this copy and leaves the caller's
// object alone.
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
    // The cases show the order of choice: an image address wins even when texts are present, then
    // a dialog needs both text and button text, and whatever else has an address becomes a web
    // offer. An address that is absent, empty or not a string drops the offer.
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
            // The clock has not moved since init(), so even the image offers cannot have their
            // picture yet.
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
    // The second "a" counts with its own priority of 2, giving two entries rather than 5 or 5 + 2
    // = 7, and it still stands ahead of "b".
    EXPECT_EQ(offers().drawList, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(OffersTest, AnOffersSettingThatIsNotAListOrHoldsNonObjectsDoesNoHarm) {
    // The object among these would be a usable address inside a list, but it is not accepted in
    // place of the list itself.
    for (const json& bad : {json("offers"), json::object({{"url", "http://a.example/"}}), json(7), json(nullptr)}) {
        SCOPED_TRACE(bad.dump());
        initWith(bad);
        EXPECT_TRUE(offers().offers.empty());
        EXPECT_FALSE(offers().showAd());
    }
    EXPECT_TRUE(console("offers: the offers setting is not a list"));
    // Bad entries are skipped one by one and do not spoil the good one. The last two are objects
    // but have no usable name: one lacks it, the other has a number.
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
    // A number counts by its value and not by its JSON type, so 3.0 gives 3 entries while 2.5
    // gives none. Strings, booleans and arrays are not converted. Huge values stop at
    // kMaxEntriesPerOffer, including 18446744073709551615, which does not fit in int64_t, so the
    // list cannot grow with whatever number arrives.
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
        // A null case stands for a missing field, so the key is not written at all.
        if (!c.priority.is_null()) fields["priority"] = c.priority;
        initWith(json::array({offer("a", fields)}));
        // An offer without entries is still kept; it simply cannot be drawn.
        ASSERT_EQ(offers().offers.count("a"), 1u);
        EXPECT_EQ(static_cast<int64_t>(offers().drawList.size()), c.entries);
    }
}

TEST_F(OffersTest, PrioritiesOneAndThreeAreDrawnOneToThree) {
    initWith(json::array({offer("one", {{"url", "http://1.example/"}, {"priority", 1}}),
                          offer("three", {{"url", "http://3.example/"}, {"priority", 3}})}));
    // The draw list holds one entry for "one" and three for "three", so about 1000 of 4000 draws
    // should be "one". The tolerance of 0.025 allows 100 draws either way, while the standard
    // deviation is about 27, so a fair draw rarely fails here.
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
    // An offer appears a moment after showAd() returns, so the clock has to move before the
    // absence of a popup or alert means anything.
    world.advance(20);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    EXPECT_FALSE(world.engine().native().isAlertShowing());
}

// ---------------------------------------------------------------------------------------
// Pictures

// The server chooses the addresses: once the last part of one became the file name, and
// offers wrote pictures over "sound.txt", "fb.txt", "__sound.txt", "analytics.log" and a
// cached profile picture. A picture's name is the game's own.
TEST(OfferPictures, TheFileNameIsTheGamesOwnWhateverTheAddress) {
    // The addresses end in names of the game's own files, in parent directories and in
    // backslashes, and the last has no scheme or host at all.
    const char* urls[] = {"http://pic.example/promo/banner.png",
                          "http://pic.example/st.txt",
                          "http://pic.example/__sound.txt",
                          "http://pic.example/analytics.log",
                          "http://pic.example/..",
                          "http://pic.example/x\\..\\..\\evil.png",
                          "http://pic.example/fb1234.5.jpg",
                          "banner.png"};
    std::set<std::string> names;
    for (const char* url : urls) {
        const std::string name = Offers::imageFileNameFor(url);
        // The name is built from the MD5 of the whole address, so none of the address's own
        // characters can become part of a path.
        EXPECT_EQ(name, "offer_" + engine::md5Hex(url) + ".img") << url;
        EXPECT_TRUE(Offers::isPictureFileName(name)) << name;
        names.insert(name);
    }
    // A set drops duplicates, so equal sizes mean that no two addresses share a file.
    EXPECT_EQ(names.size(), std::size(urls));
    EXPECT_EQ(Offers::imageFileNameFor(urls[0]), Offers::imageFileNameFor(urls[0]));
    // The last of these has the right shape and length but upper-case hex digits. Only names
    // exactly as the game writes them count as pictures, which keeps other files out when cached
    // pictures are counted.
    for (const char* other : {"st.txt", "offer_x.img", "fb1.jpg", "offer_0123456789abcdef0123456789ABCDEF.img"})
        EXPECT_FALSE(Offers::isPictureFileName(other)) << other;
}

TEST_F(OffersTest, APictureIsDownloadedIntoTheDocumentsDirectoryAndThenTheOfferCanShow) {
    // The delay of 300 ms leaves a period in which the offer exists but its picture does not.
    servePictures(aPicture(), 300);
    initWith(json::array({offer(
        "img", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/x/promo.png"}, {"priority", 1}})}));
    // The request leaves during init() itself, before any time has passed.
    ASSERT_EQ(downloads(), 1u);
    EXPECT_FALSE(offers().offers["img"].imageFetched);
    EXPECT_FALSE(offers().showAd());  // not fetched yet
    EXPECT_TRUE(console("offers: the picture of 'img' is not fetched yet"));
    world.advance(320);
    EXPECT_TRUE(offers().offers["img"].imageFetched);
    // The bytes end up under the derived name only: the ".download" file is gone once the picture
    // is complete, and the address's own "promo.png" is never created.
    const std::string file = Offers::imageFileNameFor("http://pic.example/x/promo.png");
    EXPECT_EQ(readFile(docPath(file)), aPicture());
    EXPECT_FALSE(fs::exists(docPath(file + ".download")));
    EXPECT_FALSE(fs::exists(docPath("promo.png")));
    EXPECT_TRUE(offers().showAd());

    // A later init finds the picture on disk and asks for nothing.
    initWith(json::array({offer(
        "img", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/x/promo.png"}, {"priority", 1}})}));
    // No time passes between init() and this check, so the picture must have been recognised on
    // disk during init().
    EXPECT_TRUE(offers().offers["img"].imageFetched);
    EXPECT_EQ(downloads(), 1u);
}

TEST_F(OffersTest, AFailedOrBogusDownloadLeavesTheOfferUnshownAndNoFile) {
    // This answer has status 200 but is no picture, so "html" fails on its content, while "gone"
    // fails in the request. Both must end in the same state, with neither a picture nor a partial
    // file left.
    servePictures("<html>not found</html>");
    world.http().fail("pic.example/gone.png");  // the newest matching rule wins
    initWith(json::array(
        {offer("gone", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/gone.png"}, {"priority", 1}}),
         offer("html", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/page.png"}, {"priority", 1}})}));
    world.advance(20);
    EXPECT_FALSE(offers().offers["gone"].imageFetched);
    EXPECT_FALSE(offers().offers["html"].imageFetched);
    EXPECT_TRUE(console("offers: could not download the picture of 'gone'"));
    EXPECT_TRUE(console("offers: could not download the picture of 'html'"));
    for (const std::string url : {"http://pic.example/gone.png", "http://pic.example/page.png"}) {
        EXPECT_FALSE(fs::exists(docPath(Offers::imageFileNameFor(url)))) << url;
        EXPECT_FALSE(fs::exists(docPath(Offers::imageFileNameFor(url) + ".download"))) << url;
    }
    // Each draw picks one of two offers at random. With 20 draws the chance that one of them is
    // never tried is 2 / 2^20, about one in 500,000.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(offers().showAd());
}

TEST_F(OffersTest, APictureNeverReplacesAFileOfTheGameNorLeavesTheDocumentsDirectory) {
    // "st.txt" is the purchases' save file, written when the store module loaded.
    const std::string before = readFile(docPath("st.txt"));
    // Without this check the comparison below could pass for nothing, since readFile() gives an
    // empty string for a missing file both times.
    ASSERT_FALSE(before.empty());
    servePictures(aPicture());
    const char* urls[] = {
        "http://pic.example/st.txt", "http://pic.example/__st.txt", "http://pic.example/analytics.log",
        "http://pic.example/dir/",   "http://pic.example/..",       "http://pic.example/..\\x.png"};
    json list = json::array();
    int n = 0;
    for (const char* u : urls) {
        std::string name = "o";
        name += std::to_string(n++);
        list.push_back(offer(name, {{"url", "http://a.example/"}, {"imageURL", u}, {"priority", 1}}));
    }
    initWith(list);
    world.advance(20);
    // The addresses are not refused for their form: all of them are requested, and it is the
    // derived file name that protects the other files.
    EXPECT_EQ(downloads(), std::size(urls));
    EXPECT_EQ(readFile(docPath("st.txt")), before);
    EXPECT_TRUE(world.readSave("st.txt").has_value());
    // The game may have an analytics.log of its own, so its existence is fine; only finding the
    // picture's bytes in it would be a failure.
    EXPECT_FALSE(fs::exists(docPath("analytics.log")) && readFile(docPath("analytics.log")) == aPicture());
    // If the backslash address had been followed as a path, its file would have landed one
    // directory up.
    EXPECT_FALSE(fs::exists(fs::path(world.documentsDir()).parent_path() / "x.png"));
    for (const char* u : urls) EXPECT_EQ(readFile(docPath(Offers::imageFileNameFor(u))), aPicture()) << u;
    EXPECT_TRUE(offers().offers["o0"].imageFetched);
}

// A server could list any number of offers with pictures of up to the download limit
// (32 MB) each: the cache holds at most kMaxPictures of them, none over
// kMaxOnePictureBytes, kMaxPictureBytes in all, and drops the ones no offer uses.
TEST_F(OffersTest, ThePictureCacheIsBoundedInCountAndBytes) {
    servePictures(aPicture());
    json many = json::array();
    // Ten offers more than the cache may hold, each with an address of its own, so that no two
    // share a file.
    for (size_t i = 0; i < Offers::kMaxPictures + 10; ++i) {
        const std::string n = std::to_string(i);
        std::string name = "m", url = "http://pic.example/";
        name += n;
        url += n;
        url += ".png";
        many.push_back(offer(name, {{"url", "http://a.example/"}, {"imageURL", url}, {"priority", 1}}));
    }
    initWith(many);
    world.advance(20);
    // Counts by file name, which leaves out save files and unfinished ".download" files in the
    // same directory.
    auto cached = [&] {
        size_t count = 0;
        for (const auto& e : fs::directory_iterator(world.documentsDir()))
            if (Offers::isPictureFileName(e.path().filename().string())) ++count;
        return count;
    };
    // The offers beyond the limit are not even requested, so they cost no download either.
    EXPECT_EQ(downloads(), Offers::kMaxPictures);
    EXPECT_EQ(cached(), Offers::kMaxPictures);
    EXPECT_TRUE(console("offers: no room for the picture of 'm16'"));
    // One offer left: the other pictures go.
    initWith(json::array({many[3]}));
    EXPECT_EQ(cached(), 1u);
    EXPECT_TRUE(offers().offers["m3"].imageFetched);

    // A picture over the size of one, and pictures over the size of all.
    std::string big = aPicture();
    // Zero bytes after a real picture leave its beginning intact, so the size, one byte over the
    // limit, is the only reason to refuse it.
    big.resize(Offers::kMaxOnePictureBytes + 1, '\0');
    world.http().clearRules();
    servePictures(big);
    initWith(json::array(
        {offer("big", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/big.png"}, {"priority", 1}})}));
    world.advance(20);
    EXPECT_FALSE(offers().offers["big"].imageFetched);
    EXPECT_TRUE(console("offers: the picture of 'big' does not fit in the cache"));
    // Zero and not one: the refused picture left no file, and the picture of "m3" went because the
    // new list no longer uses it.
    EXPECT_EQ(cached(), 0u);
    std::string large = aPicture();
    // Exactly at the limit for one picture, which is still allowed. What stops the fifth of these
    // is the limit on the total, so four remain.
    large.resize(Offers::kMaxOnePictureBytes, '\0');
    world.http().clearRules();
    servePictures(large);
    json five = json::array();
    for (int i = 0; i < 5; ++i) {
        std::string name = "l", url = "http://pic.example/l";
        name += std::to_string(i);
        url += std::to_string(i);
        url += ".png";
        five.push_back(offer(name, {{"url", "http://a.example/"}, {"imageURL", url}, {"priority", 1}}));
    }
    initWith(five);
    world.advance(20);
    // Adds up the real sizes on disk, so the total is checked independently of what the cache
    // itself has counted.
    uint64_t bytes = 0;
    for (const auto& e : fs::directory_iterator(world.documentsDir()))
        if (Offers::isPictureFileName(e.path().filename().string())) bytes += fs::file_size(e.path());
    EXPECT_LE(bytes, Offers::kMaxPictureBytes);
    EXPECT_EQ(cached(), 4u);
}

TEST_F(OffersTest, ADownloadThatEndsAfterANewInitChangesNothingThere) {
    // With a delay of 500 ms the download is still under way when the second init() replaces the
    // list.
    servePictures(aPicture(), 500);
    initWith(json::array(
        {offer("img", {{"url", "http://a.example/"}, {"imageURL", "http://pic.example/late.png"}, {"priority", 1}})}));
    initWith(json::array({offer("web", {{"url", "http://a.example/"}, {"priority", 1}})}));
    world.advance(520);
    // When the download ends there is no "img" offer to mark, and the late answer must not bring
    // it back into the new list.
    EXPECT_EQ(offers().order, std::vector<std::string>{"web"});
    EXPECT_TRUE(fs::exists(docPath(Offers::imageFileNameFor("http://pic.example/late.png"))));  // kept for the next run
}

// ---------------------------------------------------------------------------------------
// Showing an offer

TEST_F(OffersTest, ADialogOfferIsANativeAlertWhoseFirstButtonIsAClick) {
    // Both texts and no image address make this a native dialog.
    initWith(json::array({offer("d", {{"url", "http://other.example/game"},
                                      {"text", "Try our other game!"},
                                      {"buttonText", "Get it"},
                                      {"priority", 1}})}));
    ASSERT_TRUE(offers().showAd());
    EXPECT_FALSE(world.engine().native().isAlertShowing());  // 1 ms later
    world.advance(20);
    ASSERT_TRUE(world.find("Try our other game!"));
    ASSERT_TRUE(world.tap("Cancel"));
    world.advance(20);
    // Cancelling is not a click: nothing is counted and no address is opened.
    EXPECT_EQ(game->ltv.data.numAdsClicked, 0);
    EXPECT_TRUE(world.engine().native().openedURLs().empty());

    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    ASSERT_TRUE(world.tap("Get it"));
    world.advance(20);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 1);
    // A single address after two showings proves that the count and the opened page both come from
    // "Get it" alone.
    EXPECT_EQ(world.engine().native().openedURLs(), std::vector<std::string>{"http://other.example/game"});
}

TEST_F(OffersTest, AnImageOfferIsAPopupWhoseOkButtonAndPictureAreClicks) {
    servePictures(aPicture());
    initWith(json::array({offer("i", {{"url", "http://other.example/"},
                                      {"imageURL", "http://pic.example/promo.png"},
                                      {"text", "Our new puzzle game"},
                                      {"buttonText", "New!"},
                                      {"priority", 1}})}));
    // The picture must have arrived before showAd(), which otherwise refuses an image offer.
    world.advance(20);
    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    auto dialog = topDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options.dimAlpha, 0.5);
    EXPECT_EQ(dialog->options.textWidth, game->screen.screenWidth - 50);
    EXPECT_TRUE(world.find("New!"));
    EXPECT_TRUE(world.find("Our new puzzle game"));
    // The popup loads its picture from the cached file, so this also shows that the stored file
    // can be used as an image.
    ASSERT_TRUE(dialog->image);
    EXPECT_TRUE(dialog->image->loaded());
    ASSERT_TRUE(world.tap("Cancel"));
    // The popup needs some time to close; without the wait it could still be counted as showing.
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
    // The image on screen is found by its cached file name, not by the name in the address.
    // Tapping it does the same as "Ok": it closes the popup, counts a click and opens the page.
    ASSERT_TRUE(world.testEngine().tapImage(Offers::imageFileNameFor("http://pic.example/promo.png")));
    world.advance(100);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    EXPECT_EQ(game->ltv.data.numAdsClicked, 2);
    // Three showings give two addresses, one for "Ok" and one for the picture; the cancelled one
    // adds none.
    EXPECT_EQ(world.engine().native().openedURLs(),
              (std::vector<std::string>{"http://other.example/", "http://other.example/"}));
}

TEST_F(OffersTest, AWebOfferShowsThePageInAWebViewWithACloseButton) {
    // An address with no texts and no image falls through to the web type, and the page itself is
    // the content of the popup.
    initWith(json::array({offer("w", {{"url", "http://other.example/promo.html"}, {"priority", 1}})}));
    ASSERT_TRUE(offers().showAd());
    world.advance(20);
    auto dialog = topDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options.dimAlpha, 0.5);
    EXPECT_EQ(world.webView->urls, std::vector<std::string>{"http://other.example/promo.html"});
    // The web popup is left through "Close" in place of the "Cancel" that the other two kinds
    // have.
    EXPECT_FALSE(world.find("Cancel"));
    ASSERT_TRUE(world.tap("Close"));
    world.advance(100);
    EXPECT_EQ(game->popups.numPopupsShowing(), 0);
    // Seeing the page is not a click, and neither is closing it, so the counter stays at 0.
    EXPECT_EQ(game->ltv.data.numAdsClicked, 0);
}
