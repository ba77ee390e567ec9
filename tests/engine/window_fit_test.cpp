// Where the window opens: fitted to the screen, scaled for its DPI, remembered.
#include "engine/window_fit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using engine::ScreenRect;

TEST(WindowFitTest, TheFirstWindowFitsTheUsableAreaWithItsShapeAndRoomForATitleBar) {
    struct Case {
        ScreenRect usable;
        double dpi;
        int wantW, wantH;
        ScreenRect expected;
    };
    const Case cases[] = {
        // 640 x 960 on 1366 x 768: shrunk to 704 high, 2:3, centred with 32 px above.
        {{0, 0, 1366, 768}, 96, 640, 960, {448, 32, 469, 704}},
        // A panel at the top: the usable area starts below it.
        {{0, 27, 1366, 741}, 96, 640, 960, {457, 59, 451, 677}},
        // --window 640x1136 on 1280 x 1024.
        {{0, 0, 1280, 1024}, 96, 640, 1136, {369, 32, 541, 960}},
        // Room enough: the asked size, centred.
        {{0, 0, 1920, 1200}, 96, 640, 960, {640, 120, 640, 960}},
        // 3840 x 2160 at 192 DPI: twice the size.
        {{0, 0, 3840, 2160}, 192, 640, 960, {1280, 120, 1280, 1920}},
        // A second screen to the right.
        {{1920, 0, 1280, 1024}, 96, 640, 960, {2240, 32, 640, 960}},
    };
    for (const auto& c : cases) {
        ScreenRect r = engine::fitWindow(c.usable, engine::dpiScale(c.dpi), c.wantW, c.wantH);
        EXPECT_EQ(r, c.expected) << c.usable.w << "x" << c.usable.h << " -> " << r.x << "," << r.y << " " << r.w << "x"
                                 << r.h;
        EXPECT_GE(r.y, c.usable.y) << "the top row is on the screen";
        EXPECT_LE(r.y + r.h, c.usable.y + c.usable.h);
        EXPECT_NEAR(double(r.w) / r.h, double(c.wantW) / c.wantH, 0.01);
    }
    EXPECT_EQ(engine::dpiScale(0), 1);
    EXPECT_EQ(engine::dpiScale(72), 1);
    EXPECT_EQ(engine::dpiScale(144), 1.5);
}

TEST(WindowFitTest, ARememberedPlaceComesBackOnlyWhileItLiesOnAScreen) {
    const std::vector<ScreenRect> screens{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    EXPECT_TRUE(engine::placementFits({100, 40, 400, 600}, screens));
    EXPECT_TRUE(engine::placementFits({1500, 40, 640, 960}, screens));
    EXPECT_FALSE(engine::placementFits({100, -50, 400, 600}, screens)) << "top off the screen";
    EXPECT_FALSE(engine::placementFits({1200, 40, 400, 600}, screens)) << "across two screens";
    EXPECT_FALSE(engine::placementFits({100, 40, 20, 30}, screens)) << "too small to use";
    EXPECT_FALSE(engine::placementFits({100, 40, 400, 600}, {})) << "no screen known";

    const std::string path = "/tmp/quibbly_window_" + std::to_string(::getpid()) + ".json";
    ASSERT_TRUE(engine::writePlacement(path, {{10, 20, 300, 450}, true}));
    auto back = engine::readPlacement(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rect, (ScreenRect{10, 20, 300, 450}));
    EXPECT_TRUE(back->fullscreen);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const char* bad :
         {"", "[]", "{\"x\":1,\"y\":2,\"width\":3}", "{\"x\":1,\"y\":2,\"width\":\"3\",\"height\":4}"}) {
        std::ofstream(path) << bad;
        EXPECT_FALSE(engine::readPlacement(path)) << bad;
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(engine::readPlacement(path));
    // A FIFO at the name is no placement, and nothing waits for a writer.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(engine::readPlacement(path));
    std::filesystem::remove(path);
}

// The placement's file once went through a temporary name that followed a link planted there.
TEST(WindowFitTest, ALinkAtThePlacementsNamesIsNeverWrittenThrough) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quibbly_window_links_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path outside = dir / "outside.txt";
    std::ofstream(outside) << "outside";
    const fs::path path = dir / "window.json";
    for (const char* planted : {"window.json", "window.json.tmp", "window.json~new"}) {
        SCOPED_TRACE(planted);
        fs::remove(path);
        fs::create_symlink(outside, dir / planted);
        EXPECT_TRUE(engine::writePlacement(path.string(), {{10, 20, 300, 450}, false}));
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
        EXPECT_FALSE(fs::is_symlink(path));
        ASSERT_TRUE(engine::readPlacement(path.string()));
        fs::remove(dir / planted);
    }
    fs::remove_all(dir);
}

}  // namespace
