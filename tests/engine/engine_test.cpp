// The run loop on the virtual clock, the content area, and the display factory's pictures.
#include "engine/engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_engine.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks how the engine moves virtual time in frames, how events and keys reach listeners, how a
// window size becomes a content area, and which picture file that area's scale selects. Time
// passes only when a test advances it, so callbacks can be compared with exact milliseconds. The
// content area ties the later tests together: its scale and origin follow from the window size,
// and its image suffix decides which variant of a picture is loaded.
TEST(EngineFrame, PhasesRunInOrderWithinOneFrame) {
    TestEngine te;
    Engine& e = te.engine();
    std::vector<std::string> order;
    te.http().respond("example.test", 200, "{}", 100);
    HttpRequest req;
    req.url = "http://example.test/x";
    e.http().request(req, [&](const HttpResponse&) { order.push_back("network@" + std::to_string(e.nowMs())); });
    e.timers().after(100, [&] { order.push_back("timer@" + std::to_string(e.nowMs())); });
    auto r = e.display().newRect(&e.stage().scenes(), 0, 0, 10, 10);
    TweenParams p;
    p.x = 10;
    p.time = 100;
    p.onComplete = [&] { order.push_back("transition@" + std::to_string(e.nowMs())); };
    e.transitions().to(r, p);
    e.input().addKeyListener([&](const KeyEvent& k) {
        order.push_back("key " + k.keyName + " " + k.phase);
        return true;
    });
    // Stops one millisecond short, so that the reply, the timer and the transition all fall due
    // together in the next frame.
    te.advance(99);
    EXPECT_TRUE(order.empty());
    e.injectKey("back", "down");
    te.advance(1);
    // The last three share the time 100, so the clock cannot separate them; their order is the
    // order of the phases inside the frame. The key was injected before that frame and comes
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"key back down", "network@100", "timer@100", "transition@100"}));
}

TEST(EngineFrame, AdvanceRunsSixtyFramesASecondAndLandsOnTheTarget) {
    TestEngine te;
    Engine& e = te.engine();
    uint64_t before = e.frameNumber();
    te.advance(1000);
    EXPECT_EQ(e.frameNumber() - before, 60u);
    EXPECT_EQ(e.nowMs(), 1000);
    before = e.frameNumber();
    te.advance(5);  // shorter than a frame: one frame, exactly at the target
    EXPECT_EQ(e.frameNumber() - before, 1u);
    EXPECT_EQ(e.nowMs(), 1005);
    // 210 frames of 16.67 ms, a length that is not a whole number of milliseconds. The clock must
    // still land on 1005 + 3500, with no rounding error built up.
    te.advance(3500);
    EXPECT_EQ(e.nowMs(), 4505);
}

TEST(EngineFrame, WallClockFollowsTheVirtualClockFromTheEpoch) {
    TestEngineOptions o;
    o.epoch = 1700000000;
    TestEngine te(o);
    EXPECT_EQ(te.engine().epochSeconds(), 1700000000);
    te.advance(2500);
    // 2500 ms are two and a half seconds; the half is dropped, not rounded up.
    EXPECT_EQ(te.engine().epochSeconds(), 1700000002);
}

TEST(EngineFrame, SystemEventsReachListeners) {
    TestEngine te;
    std::vector<std::string> seen;
    int token = te.engine().input().addSystemListener([&](const SystemEvent& ev) { seen.push_back(ev.type); });
    te.engine().injectSystem("applicationSuspend");
    // After this the token's listener is gone, so the resume below must leave no trace in the
    // list.
    te.engine().input().removeSystemListener(token);
    te.engine().injectSystem("applicationResume");
    EXPECT_EQ(seen, (std::vector<std::string>{"applicationSuspend"}));
}

TEST(EngineFrame, FirstFrameStartsTheApplicationOnce) {
    TestEngine te;
    std::vector<std::string> seen;
    // Registered during start-up, before any frame: it hears the start.
    te.engine().input().addSystemListener([&](const SystemEvent& ev) { seen.push_back(ev.type); });
    // Due at once, yet it must wait for the first frame and then run after the start event.
    te.engine().timers().after(0, [&] { seen.push_back("first timer"); });
    te.advance(100);
    // 100 ms are several frames, but the start is heard once.
    EXPECT_EQ(seen, (std::vector<std::string>{"applicationStart", "first timer"}));
}

// A failure that ends the game (a window that cannot draw) is the program's exit status;
// a plain quit after it does not turn it into success.
TEST(EngineFrame, RunReturnsTheFirstFailingExitStatus) {
    TestEngine plain;
    plain.engine().native().requestExit();
    // The exit was asked for before the loop started, so run() returns instead of going on for
    // ever.
    EXPECT_EQ(plain.engine().run(), 0);

    TestEngine failed;
    failed.engine().native().requestExit(1);
    failed.engine().native().requestExit();
    failed.engine().native().requestExit(2);
    // Of the statuses 1, 0 and 2, the first that is not 0 is kept: neither the plain quit nor the
    // later 2 replaces it.
    EXPECT_EQ(failed.engine().run(), 1);
}

TEST(EngineInput, KeyListenersNewestFirstUntilHandled) {
    Input in;
    std::string order;
    in.addKeyListener([&](const KeyEvent&) {
        order += "old ";
        return true;
    });
    // Returning false passes the key on to the next older listener; returning true, as the one
    // above does, ends the round.
    int passing = in.addKeyListener([&](const KeyEvent&) {
        order += "new ";
        return false;
    });
    // True because one of the listeners handled the key, even though the newest did not.
    EXPECT_TRUE(in.dispatchKey({"back", "down"}));
    EXPECT_EQ(order, "new old ");
    in.removeKeyListener(passing);
    order.clear();
    in.dispatchKey({"back", "up"});
    EXPECT_EQ(order, "old ");
}

// The window size w by h is in pixels; the origin and the visible size are in content units.
struct AreaCase {
    int w, h;
    double scale, originX, originY, visibleW, visibleH;
    const char* suffix;
};

TEST(ContentArea, UniformScaleWithLetterboxBands) {
    // The scale is the smaller of w / 320 and h / 480. For 640 by 1136 these are 2 and 2.37, so
    // the scale is 2 and 1136 / 2 = 568 units are visible. The surplus of 88 is split evenly,
    // which puts the origin at -44. A scale of 3.75 still gets "@2x"; "@4x" is first seen at 4.
    const AreaCase cases[] = {
        {640, 960, 2, 0, 0, 320, 480, "@2x"},      {320, 480, 1, 0, 0, 320, 480, ""},
        {640, 1136, 2, 0, -44, 320, 568, "@2x"},   {960, 960, 2, -80, 0, 480, 480, "@2x"},
        {1280, 1920, 4, 0, 0, 320, 480, "@4x"},    {480, 480, 1, -80, 0, 480, 480, ""},
        {1200, 1800, 3.75, 0, 0, 320, 480, "@2x"},
    };
    for (const auto& c : cases) {
        ContentArea a = ContentArea::forWindow(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_DOUBLE_EQ(a.scale, c.scale);
        EXPECT_DOUBLE_EQ(a.screenOriginX, c.originX);
        EXPECT_DOUBLE_EQ(a.screenOriginY, c.originY);
        EXPECT_DOUBLE_EQ(a.actualContentWidth, c.visibleW);
        EXPECT_DOUBLE_EQ(a.actualContentHeight, c.visibleH);
        EXPECT_STREQ(a.imageSuffix(), c.suffix);
        // The window's top-left corner is the screen origin.
        EXPECT_DOUBLE_EQ(a.toContentX(0), c.originX);
        // The bottom edge of the window: for 640 by 1136, 1136 / 2 - 44 = 524, the same as -44 +
        // 568.
        EXPECT_DOUBLE_EQ(a.toContentY(c.h), c.originY + c.visibleH);
    }
}

TEST(ContentArea, ResizingTheWindowMovesTheArea) {
    TestEngine te;
    te.engine().setWindowSize(640, 1136);
    EXPECT_DOUBLE_EQ(te.engine().contentArea().actualContentHeight, 568);
    // The display factory must see the new area too, not the one from when the engine was built.
    EXPECT_DOUBLE_EQ(te.engine().display().area().screenOriginY, -44);
}

// Gives each test a small resources directory with one picture in a plain and an @2x file, plus a
// file that is no picture.
class PictureVariants : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("quibbly-variants-" + std::to_string(::getpid()));
        fs::create_directories(dir / "images");
        fs::path heart = fs::path(QUIBBLY_ASSETS_DIR) / "images" / "heart_86x68.png";
        fs::copy_file(heart, dir / "images" / "heart.png", fs::copy_options::overwrite_existing);
        // Both files hold the same picture, so only the full path tells which one was chosen.
        fs::copy_file(heart, dir / "images" / "heart@2x.png", fs::copy_options::overwrite_existing);
        std::ofstream(dir / "images" / "broken.png") << "not a picture";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Each call replaces the engine, and with it the window size and the console. The tests
    // therefore finish with one picture before they make the next.
    std::shared_ptr<Image> make(int w, int h, const std::string& file) {
        TestEngineOptions o;
        o.resourcesDir = dir.string();
        o.windowWidth = w;
        o.windowHeight = h;
        te = std::make_unique<TestEngine>(o);
        return te->engine().display().newImage(nullptr, file, 43, 34);
    }
    fs::path dir;
    std::unique_ptr<TestEngine> te;
};

TEST_F(PictureVariants, TheContentScaleChoosesTheVariant) {
    auto atTwo = make(640, 960, "images/heart.png");
    EXPECT_TRUE(atTwo->loaded());
    EXPECT_EQ(atTwo->file(), "images/heart.png");
    // file() keeps the name that was asked for; only fullPath() shows the variant.
    EXPECT_EQ(fs::path(atTwo->fullPath()).filename(), "heart@2x.png");

    auto atOne = make(320, 480, "images/heart.png");
    EXPECT_EQ(fs::path(atOne->fullPath()).filename(), "heart.png");

    auto atFour = make(1280, 1920, "images/heart.png");  // no @4x: the @2x one
    EXPECT_EQ(fs::path(atFour->fullPath()).filename(), "heart@2x.png");
    // The size is the one given to newImage, not the file's 86 pixels, whichever variant is used.
    EXPECT_DOUBLE_EQ(atFour->width(), 43);
}

TEST_F(PictureVariants, MissingOrBrokenPictureIsAnEmptyObjectAndOneConsoleLine) {
    for (const char* name : {"images/missing.png", "images/broken.png"}) {
        auto img = make(640, 960, name);
        EXPECT_FALSE(img->loaded());
        // The object keeps the size it was asked for, so a layout built on it does not shift.
        EXPECT_DOUBLE_EQ(img->width(), 43);
        EXPECT_DOUBLE_EQ(img->height(), 34);
        int lines = 0;
        for (const auto& l : te->engine().console().lines())
            if (l.find(name) != std::string::npos) ++lines;
        // The console belongs to the engine made for this picture, so lines from the previous
        // round cannot be counted.
        EXPECT_EQ(lines, 1) << name;
    }
}

}  // namespace
}  // namespace engine
