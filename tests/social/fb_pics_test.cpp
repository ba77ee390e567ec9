// Profile pictures: the picture address of a social id, the picture cache in the documents
// directory, and every way a download can end (a picture, something else, an error, no
// answer, an answer after its screen was left).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

namespace fs = std::filesystem;

// Exercises profile pictures from address to screen: a request returns a group at once, holding
// either the picture from disk or a placeholder that a finished download replaces. Tests set up
// fake network rules, ask for a picture, move the clock past the rule's delay, then look at the
// group's children and at the files left in the documents directory. The file name derived from
// the address links the two, so a test can plant a file before asking or find it afterwards. The
// last part checks the initials and colours of the tile that stands in for a missing picture.
std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A real picture, 86 x 68 pixels.
std::string heartPng() { return readFileBytes(std::string(QUIBBLY_ASSETS_DIR) + "/images/heart_86x68.png"); }

// Gives the tests a game already at its title screen, plus helpers that look at the three places
// where a picture leaves traces: the request list, the documents directory and the group's
// children.
class FbPicsTest : public ::testing::Test {
protected:
    void SetUp() override { w.bootToTitle(); }
    FbPics& pics() { return w.game().fb_pics; }
    std::string docPath(const std::string& name) {
        return w.engine().files().pathForFile(name, engine::BaseDir::documents);
    }
    // The rule matches addresses containing the given text. The content goes to the file being
    // downloaded, and the answer comes after delayMs of the world's clock, so nothing arrives
    // until a test calls advance().
    void serve(const std::string& url, const std::string& content, int64_t delayMs, int status = 200) {
        engine::FakeHttp::Rule r;
        r.urlContains = url;
        r.response.status = status;
        r.delayMs = delayMs;
        r.downloadContent = content;
        w.world.http().addRule(r);
    }
    // Counts requests for exactly this address that save to a file, which leaves out ordinary
    // requests.
    size_t downloadsOf(const std::string& url) {
        size_t n = 0;
        for (const auto& r : w.world.requests())
            if (r.url == url && !r.downloadPath.empty()) ++n;
        return n;
    }
    // Files in the documents directory whose name starts with "fb".
    std::vector<std::string> picFiles() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(w.world.documentsDir())) {
            std::string n = e.path().filename().string();
            // fb.txt is the session's save file and shares the prefix, so it must not be counted
            // as a picture.
            if (n.rfind("fb", 0) == 0 && n != "fb.txt" && n != "__fb.txt") out.push_back(n);
        }
        // Directory order is unspecified, so the names are sorted to make lists comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Looks at direct children only and returns the first image, or null. The group still owns it,
    // so the pointer is good only while the image stays there.
    static engine::Image* pictureIn(engine::Group& g) {
        for (const auto& c : g.children())
            if (c->kind() == engine::ObjectKind::image) return static_cast<engine::Image*>(c.get());
        return nullptr;
    }
    static engine::DisplayObject* placeholderIn(engine::Group& g) {
        for (const auto& c : g.children())
            if (c->name == "fb pic placeholder") return c.get();
        return nullptr;
    }
    ScreensWorld w;
    const std::string url = "https://pics.example/people/ada.jpg";
};

TEST_F(FbPicsTest, TheSocialNetworkIsAskedForOneAndAHalfTimesTheSize) {
    // A separate object with its own base address, so the expected text does not depend on the
    // game's configuration.
    FbPics p(w.engine(), "https://graph.example");
    EXPECT_EQ(p.getPicURL("1234", 56, 56), "https://graph.example/1234/picture?type=square&width=84&height=84");
    // 33 times 1.5 is 49.5, and the fraction is sent as it is, not rounded.
    EXPECT_EQ(p.getPicURL("1234", 50, 33), "https://graph.example/1234/picture?type=square&width=75&height=49.5");
    p.storePicURL("1234", "https://cdn.example/x.png");
    EXPECT_EQ(p.getPicURL("1234", 56, 56), "https://cdn.example/x.png") << "a stored URL whatever the size";
    // The stored address belongs to id 1234 alone; another id still gets a computed one, here 10
    // times 1.5.
    EXPECT_EQ(p.getPicURL("99", 10, 10), "https://graph.example/99/picture?type=square&width=15&height=15");
}

TEST(FbPicsConfig, TheGraphHostIsConfiguration) {
    // A host without a scheme gets https, one with a scheme is kept as written, and a missing
    // setting falls back to the public graph host.
    EXPECT_EQ(FbPics::graphBaseURLFromConfig({{"facebookGraphServer", "127.0.0.1:9"}}), "https://127.0.0.1:9");
    EXPECT_EQ(FbPics::graphBaseURLFromConfig({{"facebookGraphServer", "http://g.local:8080"}}), "http://g.local:8080");
    EXPECT_EQ(FbPics::graphBaseURLFromConfig(nlohmann::json::object()), "https://graph.facebook.com");
}

TEST_F(FbPicsTest, ASocialIdIsDownloadedFromItsPictureAddress) {
    auto group = pics().getFacebookPicAsDisplayObject("1234", std::nullopt, 56, 56);
    // No time has passed, so the download starts within the call itself, and the group comes back
    // with its placeholder already in it.
    ASSERT_EQ(downloadsOf(pics().getPicURL("1234", 56, 56)), 1u);
    EXPECT_TRUE(placeholderIn(*group));
}

TEST_F(FbPicsTest, APictureOnDiskIsShownAtOnceWithoutANetworkRequest) {
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the picture is asked for.
    std::ofstream(docPath(FbPics::fileNameForURL(url)), std::ios::binary) << heartPng();
    const size_t before = w.world.requests().size();
    auto group = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 60, 60);
    EXPECT_EQ(w.world.requests().size(), before);
    EXPECT_FALSE(placeholderIn(*group));
    auto* img = pictureIn(*group);
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->loaded());
    // The larger side equals the width; the shape is kept.
    EXPECT_DOUBLE_EQ(img->width(), 60);
    // The source is 86 by 68, so a width of 60 gives a height of about 47.44. The tolerance
    // absorbs floating-point rounding.
    EXPECT_NEAR(img->height(), 60.0 * 68 / 86, 1e-9);
    EXPECT_EQ(pics().pendingCount(), 0u);
}

TEST_F(FbPicsTest, ADownloadedPictureTakesThePlaceholdersPlaceBehindTheFrame) {
    serve(url, heartPng(), 200);
    auto group = pics().getFacebookPicAsDisplayObject(url, kit::Colors::blue, 50, 50);
    // The group has to be on the stage when the picture arrives; the picture is discarded for a
    // group that has been removed.
    w.engine().stage().overlay().insert(group);
    auto* placeholder = placeholderIn(*group);
    ASSERT_TRUE(placeholder);
    // The placeholder is child 0 and the frame child 1. The frame is there because a colour was
    // passed.
    ASSERT_EQ(group->numChildren(), 2u);
    auto* frame = group->child(1).get();
    ASSERT_EQ(frame->kind(), engine::ObjectKind::roundedRect);
    EXPECT_DOUBLE_EQ(static_cast<engine::RoundedRect*>(frame)->strokeWidth, 3);
    EXPECT_DOUBLE_EQ(static_cast<engine::RoundedRect*>(frame)->cornerRadius, 3);
    // A fully transparent fill lets the picture behind the frame show through.
    EXPECT_EQ(static_cast<engine::RoundedRect*>(frame)->fill.a, 0);

    // The answer is due at 200 ms: 150 is too early, and the next 100 bring the clock to 250.
    w.advance(150);
    EXPECT_TRUE(placeholderIn(*group)) << "not yet arrived";
    w.advance(100);
    EXPECT_FALSE(placeholderIn(*group));
    auto* img = pictureIn(*group);
    ASSERT_TRUE(img);
    EXPECT_EQ(group->indexOf(img), 0) << "behind the frame";
    EXPECT_EQ(picFiles(), std::vector<std::string>{FbPics::fileNameForURL(url)});
    EXPECT_EQ(readFileBytes(docPath(FbPics::fileNameForURL(url))), heartPng());
    EXPECT_EQ(pics().pendingCount(), 0u);
}

TEST_F(FbPicsTest, APictureArrivingAfterItsScreenWasLeftIsDiscardedAndTheFileStays) {
    serve(url, heartPng(), 500);
    auto group = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    w.engine().stage().overlay().insert(group);
    // The test's own pointer keeps the group alive after its removal, so its children can still be
    // inspected.
    group->removeSelf();  // the screen removed its objects
    w.advance(600);
    EXPECT_FALSE(pictureIn(*group));
    EXPECT_EQ(picFiles(), std::vector<std::string>{FbPics::fileNameForURL(url)});
    EXPECT_EQ(pics().pendingCount(), 0u);

    const size_t before = w.world.requests().size();
    auto again = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    EXPECT_TRUE(pictureIn(*again)) << "the next request is served from the file";
    EXPECT_EQ(w.world.requests().size(), before);
}

TEST_F(FbPicsTest, SomethingThatIsNotAPictureIsNeverKept) {
    serve(url, "<html><body>Not found</body></html>", 100);
    auto group = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    w.engine().stage().overlay().insert(group);
    w.advance(200);
    EXPECT_TRUE(placeholderIn(*group));
    EXPECT_FALSE(pictureIn(*group));
    // The check covers names starting with "fb", so a rejected download leaves neither a picture
    // nor a partial file with that prefix.
    EXPECT_TRUE(picFiles().empty()) << "no file under the final name, no staging file left";
    pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    EXPECT_EQ(downloadsOf(url), 2u) << "the next request downloads again";
}

// Servers choose the addresses, so the pictures kept are bounded: an oversized download is
// not kept, and each new picture makes room by removing the oldest.
TEST_F(FbPicsTest, ThePictureCacheKeepsTheNewestWithinItsLimits) {
    pics().cacheLimits.maxFiles = 2;
    // The limit is exactly the size of the test picture, so that picture still fits, while the one
    // below is sixteen bytes over and is refused.
    pics().cacheLimits.maxOneBytes = heartPng().size();
    const std::string big = "https://pics.example/people/big.png";
    serve(big, heartPng() + std::string(16, '\0'), 10);
    pics().getFacebookPicAsDisplayObject(big, std::nullopt, 50, 50);
    w.advance(50);
    EXPECT_TRUE(picFiles().empty()) << "over the size a picture may have";

    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const std::string u = "https://pics.example/people/p" + std::to_string(i) + ".png";
        serve(u, heartPng(), 10);
        pics().getFacebookPicAsDisplayObject(u, std::nullopt, 50, 50);
        w.advance(50);
        names.push_back(FbPics::fileNameForURL(u));
        // Each older than the next, whatever the file system's clock resolution.
        fs::last_write_time(docPath(names.back()), fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    // The files are given ages of 10, 9 and 8 hours. When the third arrives there is one more than
    // the two allowed, and p0, the oldest, is removed.
    std::vector<std::string> expected{names[1], names[2]};
    // File names need not sort in the order of their addresses, and picFiles() returns sorted
    // names.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(picFiles(), expected) << "the oldest went";
    // Room for the bytes of one picture. The file limit of 2 would let one older picture stay
    // beside p3, so it is the byte limit that removes both.
    pics().cacheLimits.maxBytes = heartPng().size();
    const std::string u = "https://pics.example/people/p3.png";
    serve(u, heartPng(), 10);
    pics().getFacebookPicAsDisplayObject(u, std::nullopt, 50, 50);
    w.advance(50);
    EXPECT_EQ(picFiles(), std::vector<std::string>{FbPics::fileNameForURL(u)}) << "the new one stays";
}

TEST_F(FbPicsTest, AFileOnDiskThatIsNoPictureIsFetchedAgainAndReplaced) {
    // The content begins with a GIF signature, so looking at the first bytes alone would take it
    // for a picture.
    std::ofstream(docPath(FbPics::fileNameForURL(url)), std::ios::binary) << "GIF89a but not really";
    serve(url, heartPng(), 100);
    auto group = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    w.engine().stage().overlay().insert(group);
    EXPECT_TRUE(placeholderIn(*group));
    // The bad file is noticed during the call, and the download that will replace it starts at
    // once.
    EXPECT_EQ(downloadsOf(url), 1u);
    w.advance(200);
    ASSERT_TRUE(pictureIn(*group));
    EXPECT_TRUE(pictureIn(*group)->loaded());
    EXPECT_EQ(readFileBytes(docPath(FbPics::fileNameForURL(url))), heartPng());
}

TEST_F(FbPicsTest, AFailedDownloadLeavesThePlaceholderAndTheNextRequestTriesAgain) {
    // The body is a real picture, so the 404 status alone is what makes this download fail.
    serve(url, heartPng(), 100, 404);
    auto group = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    w.advance(200);
    EXPECT_TRUE(placeholderIn(*group));
    EXPECT_TRUE(picFiles().empty());
    // From here the same address fails at network level, which covers the second kind of failure.
    w.world.http().fail(url);
    auto second = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    w.advance(50);
    EXPECT_TRUE(placeholderIn(*second));
    // The first failure is not remembered against the address, so the second request goes out too.
    EXPECT_EQ(downloadsOf(url), 2u);
    EXPECT_TRUE(w.engine().console().contains("picture download failed"));
}

TEST_F(FbPicsTest, AnAddressThatNeverAnswersKeepsThePlaceholderWithoutWaiting) {
    // About 1.1 trillion milliseconds, nearly 35 years. The cast matters: shifting a 32-bit int by
    // 40 would be undefined.
    serve(url, heartPng(), int64_t(1) << 40);
    auto group = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    w.advance(60000);
    EXPECT_TRUE(placeholderIn(*group));
    // After a minute the download still counts as pending; it has not been given up.
    EXPECT_EQ(pics().pendingCount(), 1u);
}

TEST_F(FbPicsTest, OnlyTheLaterOfTwoRequestsForOneAddressGetsThePicture) {
    serve(url, heartPng(), 100);
    auto first = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 50, 50);
    // Asked while the first download is still under way. The later request replaces the recorded
    // group and width, so the picture goes to this group at 40 and the first keeps its
    // placeholder.
    auto second = pics().getFacebookPicAsDisplayObject(url, std::nullopt, 40, 40);
    w.engine().stage().overlay().insert(first);
    w.engine().stage().overlay().insert(second);
    w.advance(200);
    EXPECT_TRUE(placeholderIn(*first));
    ASSERT_TRUE(pictureIn(*second));
    EXPECT_DOUBLE_EQ(pictureIn(*second)->width(), 40) << "at the width recorded last";
    EXPECT_EQ(picFiles(), std::vector<std::string>{FbPics::fileNameForURL(url)});
}

TEST_F(FbPicsTest, APictureNotOnDiskShowsThePersonsPortraitTileUnderTheFrame) {
    w.world.http().fail(url);
    auto group = pics().getFacebookPicAsDisplayObject(url, kit::Colors::white, 120, 120, "Ada Lovelace");
    auto* tile = placeholderIn(*group);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->kind(), engine::ObjectKind::group);
    auto& parts = static_cast<engine::Group&>(*tile);
    ASSERT_GE(parts.numChildren(), 1u);
    // The cast relies on part 0 of the tile being its background rectangle.
    const auto* bg = static_cast<const engine::Rect*>(parts.child(0).get());
    EXPECT_NE(bg->fill, engine::Color(kit::Colors::gray)) << "no flat grey square";
    EXPECT_EQ(bg->fill, FbPics::tileColorFor("Ada Lovelace"));
    EXPECT_DOUBLE_EQ(bg->width(), 120);
    bool initials = false;
    // The initials are looked for by kind and text, so their position among the tile's parts does
    // not matter.
    for (const auto& c : parts.children())
        if (c->kind() == engine::ObjectKind::text && static_cast<engine::Text&>(*c).text() == "AL") initials = true;
    EXPECT_TRUE(initials);
    EXPECT_EQ(group->indexOf(tile), 0) << "the frame stays on top";
    w.advance(100);
    EXPECT_TRUE(placeholderIn(*group)) << "a failed download keeps the tile";
}

TEST(PortraitTile, InitialsAndColoursFollowTheName) {
    // The first letters of the first and last names are used, and a closing "Jr." is passed over.
    // "élodie durand" gives "éD": the two-byte é is taken whole but not capitalised, while the
    // plain d is. Blank or all-digit names give no initials.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ada Lovelace", "AL"},
        {"Pelé", "P"},
        {"J. R. R. Tolkien", "JT"},
        {"Martin Luther King Jr.", "MK"},
        {"élodie durand", "éD"},
        {"  ", ""},
        {"1234567", ""},
        {"Nadia Comăneci", "NC"},
    };
    for (const auto& [name, initials] : cases) EXPECT_EQ(FbPics::initialsOf(name), initials) << name;
    // The colour depends on the name alone, so a person keeps the same tile from one request to
    // the next.
    EXPECT_EQ(FbPics::tileColorFor("Ada Lovelace"), FbPics::tileColorFor("Ada Lovelace"));
    std::set<std::string> colours;
    for (const char* n : {"Ada Lovelace", "Pelé", "Alan Turing", "Marie Curie", "Isaac Newton", "Frida Kahlo"}) {
        const auto c = FbPics::tileColorFor(n);
        colours.insert(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    }
    // Six names may share colours, so at least three different ones are asked for, not six.
    EXPECT_GE(colours.size(), 3u) << "names spread over the colours";
}

}  // namespace
}  // namespace quibbly::testing
