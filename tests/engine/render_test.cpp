// The headless backend's drawing, screenshots and text measurement, checked on the pixels of
// real screenshots: every test draws through Engine::screenshot and reads the PNG back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/backends.h"
#include "engine/draw/render_stats.h"
#include "engine/engine.h"
#include "engine/headless/png_file.h"
#include "support/fake_http.h"

namespace fs = std::filesystem;
using namespace engine;

namespace engine {
// Lets failed pixel comparisons print the colours.
void PrintTo(const RgbaPixel& p, std::ostream* os) {
    *os << "rgba(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
}  // namespace engine

namespace {

// ---- a minimal PNG writer and checker (stored deflate blocks), independent of the engine ----

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    // Inverting on entry and on return lets a caller pass an earlier result as crc to continue the
    // checksum, because the two inversions cancel. The default 0 becomes all ones, the usual
    // CRC-32 start value.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // Branch-free step of the reflected CRC-32: 0u - (crc & 1u) is all ones when the low bit
        // is set and zero otherwise, so the polynomial is mixed in just for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, the order PNG uses for its integers: 640 is appended as 00 00 02
// 80.
void put32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data together, so both go into
// one body first. The type must have at least four characters, because exactly four are read.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// Writes a w x h picture of one RGBA colour.
void writeSolidPng(const fs::path& path, int w, int h, std::array<uint8_t, 4> rgba) {
    // Each row is one filter byte and then 4 bytes per pixel, so an 8 x 8 picture gives 8 * (1 +
    // 32) = 264 bytes.
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < w; ++x) raw.append(reinterpret_cast<const char*>(rgba.data()), 4);
    }
    // The zlib header: deflate with a 32 KB window, and a second byte that makes the pair a
    // multiple of 31 (0x7801 = 31 * 991), which decoders check.
    std::string z = "\x78\x01";
    // Adler-32 over the uncompressed bytes, filter bytes included: a is the running sum starting
    // at 1, b the sum of all values of a, both modulo 65521.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, so longer data is split. The pos == 0 case lets
    // empty data still produce the one final block that a deflate stream must have.
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n >= raw.size();
        // Bit 0 marks the final block and the two type bits above it are 0 for "stored". A whole
        // byte can be written because stored contents start on a byte boundary.
        z.push_back(last ? 1 : 0);
        // The block length goes low byte first, then its complement in the same order, unlike the
        // rest of the file. For 264 bytes (0x0108) that is 08 01 F7 FE.
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
        if (last) break;
    }
    // The checksum closes the zlib stream, most significant byte first, with b in the upper half.
    put32(z, (b << 16) | a);
    std::string ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    // The explicit length 5 keeps the three zero bytes; built from the bare literal, the string
    // would end at the first of them.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    // An output stream creates no directories, so the first picture written below a new directory
    // depends on this.
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the function returns and can be loaded at once.
    std::ofstream(path, std::ios::binary) << png;
}

// What checkPng found. The text in why is set when valid is false, and the size stays 0 x 0 unless
// the first chunk is an IHDR with at least 8 bytes of data.
struct PngHeader {
    bool valid = false;
    std::string why;
    uint32_t width = 0, height = 0;
};

// Checks the signature, every chunk's CRC, IHDR first and IEND last.
PngHeader checkPng(const fs::path& path) {
    PngHeader h;
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as an empty string and so ends here too, with the same message as a
    // file of another kind.
    if (s.size() < 8 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        h.why = "no PNG signature";
        return h;
    }
    // Reads a big-endian number. The cast to unsigned bytes comes before the shifts, as a signed
    // char of 0x80 or more would spill ones into the higher bits. The caller must have checked
    // that four bytes are there.
    auto get32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + at;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    size_t pos = 8;
    std::string first, last;
    // A chunk is 12 bytes plus its data: 4 of length, 4 of type, 4 of CRC. While 12 bytes remain,
    // the length field can be read.
    while (pos + 12 <= s.size()) {
        uint32_t len = get32(pos);
        // This has to come before the CRC is computed, since a length taken from the file could
        // otherwise lead the reads past the end of the string.
        if (pos + 12 + len > s.size()) {
            h.why = "truncated chunk";
            return h;
        }
        std::string type = s.substr(pos + 4, 4);
        // Type and data are checksummed together, hence the start at pos + 4 and the 4 extra
        // bytes; the stored value follows the data at pos + 8 + len.
        uint32_t crc = crc32(reinterpret_cast<const uint8_t*>(s.data()) + pos + 4, len + 4);
        if (crc != get32(pos + 8 + len)) {
            h.why = "bad CRC in " + type;
            return h;
        }
        // Types are four characters long, so first is empty just for the first chunk. An IHDR
        // anywhere else gives no size.
        if (first.empty()) {
            first = type;
            if (type == "IHDR" && len >= 8) {
                h.width = get32(pos + 8);
                h.height = get32(pos + 12);
            }
        }
        last = type;
        pos += 12 + len;
    }
    // Comparing pos with the size catches the 1 to 11 leftover bytes that end the loop without
    // forming a chunk. A file with nothing after its signature fails as well, because first is
    // still empty.
    h.valid = first == "IHDR" && last == "IEND" && pos == s.size();
    if (!h.valid) h.why = "chunks out of order or trailing bytes";
    return h;
}

// ---- an engine on the headless backend, in its own temporary directories ----

class Harness {
public:
    // The default window shows the 320 x 480 content area at exactly 2 pixels per unit without
    // bands, so tests that use it can expect whole pixel positions. The resources directory can be
    // replaced, as the picture tests do with their own files.
    explicit Harness(int w = 640, int h = 960, std::string resources = QUIBBLY_ASSETS_DIR) {
        char tmpl[] = "/tmp/quibbly_render_XXXXXX";
        // mkdtemp replaces the X characters in place, so the name has to be a writable array. Each
        // Harness gets its own directory, which keeps documents and screenshots of one test away
        // from another.
        m_dir = mkdtemp(tmpl);
        auto clock = std::make_unique<VirtualClock>();
        EngineSetup s;
        // The order matters: *clock has to be used before the pointer is moved away on the next
        // line. Moving hands over ownership and leaves the clock at its address, so a reference to
        // it stays good.
        s.http = std::make_unique<FakeHttp>(*clock);
        s.clock = std::move(clock);
        // The callback captures this, so a Harness has to stay where it was made. The declared
        // destructor and the unique_ptr member rule out both moving and copying it.
        s.backend = makeHeadlessBackend(w, h, [this](const std::string& l) { backendLines.push_back(l); });
        s.documentsDir = (m_dir / "documents").string();
        s.resourcesDir = resources;
        s.windowWidth = w;
        s.windowHeight = h;
        // Tests that compare renderStats() before and after a shot() need the drawing to happen in
        // screenshot() and nowhere else.
        s.renderEveryFrame = false;
        s.quietConsole = true;
        engine = std::make_unique<Engine>(std::move(s));
    }
    ~Harness() {
        // The engine goes first, by hand. Members are destroyed in reverse order, so backendLines
        // would otherwise be gone while the backend, whose callback appends to it, still existed.
        // The engine's directory is removed after it for the same reason.
        engine.reset();
        fs::remove_all(m_dir);
    }

    Group& layer() { return engine->stage().scenes(); }
    DisplayFactory& display() { return engine->display(); }

    fs::path shotPath() const { return m_dir / "shot.png"; }
    // Draws the stage, writes the PNG and reads it back. Every call overwrites the same shot.png,
    // so a test that needs an earlier picture must keep the returned image. Failures are recorded
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    RgbaImage shot() {
        std::string error;
        EXPECT_TRUE(engine->screenshot(shotPath().string(), error)) << error;
        auto img = readPicture(shotPath().string(), error);
        EXPECT_TRUE(img.has_value()) << error;
        return img ? *img : RgbaImage{};
    }
    // Pixel that shows content point (cx, cy).
    RgbaPixel at(const RgbaImage& img, double cx, double cy) const {
        // The screen origin is the content coordinate at the window's top left, negative where
        // there is a band. With a 640 x 1136 window it is (0, -44) at scale 2, so content (100,
        // 200) is pixel (200, 488).
        const ContentArea& a = engine->contentArea();
        int px = static_cast<int>(std::floor((cx - a.screenOriginX) * a.scale));
        int py = static_cast<int>(std::floor((cy - a.screenOriginY) * a.scale));
        // Clamping makes a point outside the window read the nearest border pixel, so a test has
        // to choose points that the window really shows.
        return img.at(std::clamp(px, 0, img.width - 1), std::clamp(py, 0, img.height - 1));
    }
    // Casting to a reference throws std::bad_cast when the backend keeps no statistics, so such a
    // test fails instead of reading through a null pointer. Tests mostly look at how the counters
    // grow between two calls.
    RenderStats stats() { return dynamic_cast<RenderStatsSource&>(engine->backend()).renderStats(); }
    const fs::path& dir() const { return m_dir; }

    std::unique_ptr<Engine> engine;
    std::vector<std::string> backendLines;

private:
    fs::path m_dir;
};

// Pixels hold bytes from 0 to 255 while the engine's Color holds parts from 0 to 1, so a shape
// filled with {1, 0, 0, 1} is compared with kRed.
const RgbaPixel kBlack{0, 0, 0, 255};
const RgbaPixel kRed{255, 0, 0, 255};
const RgbaPixel kGreen{0, 255, 0, 255};
const RgbaPixel kBlue{0, 0, 255, 255};
const RgbaPixel kWhite{255, 255, 255, 255};

// x and y are the centre of the rectangle, in content units. The result may be ignored, as the
// first screenshot test does: the group it was added to still draws it.
std::shared_ptr<Rect> solidRect(Harness& h, double x, double y, double w, double ht, Color c) {
    auto r = h.display().newRect(&h.layer(), x, y, w, ht);
    r->setFillColor(c);
    return r;
}

// Bounding box, in pixels, of the pixels brighter than black (x0 > x1 when there are none).
struct PixelBox {
    // The starting values are chosen for min and max: the first lit pixel replaces all four,
    // whatever its position.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
PixelBox litBox(const RgbaImage& img) {
    PixelBox b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            RgbaPixel p = img.at(x, y);
            // Channels of 40 or less count as dark, so the faintest pixels of a smoothed edge do
            // not widen the box.
            if (p.r > 40 || p.g > 40 || p.b > 40) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
    return b;
}

}  // namespace

// ---- screenshots ----

struct WindowCase {
    int w, h;
};
// This has to stand in the namespace of WindowCase for GoogleTest to find it; a failing case is
// then named by its size, such as 640x1136, and not by raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class ScreenshotSize : public ::testing::TestWithParam<WindowCase> {};

// The file is a well-formed PNG of the window's size; letterbox bands are black and the
// content area shows what the stage draws there.
TEST_P(ScreenshotSize, IsAValidPngOfTheWindowWithBlackBands) {
    const auto [w, h] = GetParam();
    Harness hs(w, h);
    solidRect(hs, 160, 240, 320, 480, {1, 1, 1, 1});  // exactly the 320 x 480 content area
    RgbaImage img = hs.shot();
    // readPicture belongs to the engine, so an error shared by its PNG writer and reader would not
    // show in img. checkPng looks at the same file independently and must run after shot() has
    // written it.
    PngHeader header = checkPng(hs.shotPath());
    ASSERT_TRUE(header.valid) << header.why;
    EXPECT_EQ(header.width, static_cast<uint32_t>(w));
    EXPECT_EQ(header.height, static_cast<uint32_t>(h));
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);

    const ContentArea& a = hs.engine->contentArea();
    EXPECT_EQ(hs.at(img, 160, 240), kWhite);
    EXPECT_EQ(hs.at(img, 1, 1), kWhite);
    // The points near the corners keep at least one unit away from the edge, because at a
    // fractional scale the outermost pixel is only partly covered by the white rectangle.
    EXPECT_EQ(hs.at(img, 318.5, 478.5), kWhite);
    // The origin is negative when there is a band, so this picks the checks that apply: 640 x 1136
    // has an origin of -44 and is checked at top and bottom, while 640 x 960 has no band to check.
    if (a.screenOriginY < -1) {
        EXPECT_EQ(img.at(w / 2, 0), kBlack) << "top band";
        EXPECT_EQ(img.at(w / 2, h - 1), kBlack) << "bottom band";
    }
    if (a.screenOriginX < -1) {
        EXPECT_EQ(img.at(0, h / 2), kBlack) << "left band";
        EXPECT_EQ(img.at(w - 1, h / 2), kBlack) << "right band";
    }
}

// The sizes cover each kind of fit: 640 x 960 and 320 x 480 fit exactly at scales 2 and 1, 640 x
// 1136 has bands above and below, and 1000 x 700 and 768 x 1024 have them at the sides. The last
// two also have fractional scales, about 1.46 and 2.13.
INSTANTIATE_TEST_SUITE_P(Windows, ScreenshotSize,
                         ::testing::Values(WindowCase{640, 960}, WindowCase{640, 1136}, WindowCase{320, 480},
                                           WindowCase{1000, 700}, WindowCase{768, 1024}));

// A resized window gives screenshots of the new size, drawn at the new scale.
TEST(Screenshot, FollowsAWindowResize) {
    Harness hs(640, 960);
    solidRect(hs, 100, 200, 40, 20, {1, 0, 0, 1});
    RgbaImage before = hs.shot();
    EXPECT_EQ(before.width, 640);
    hs.engine->setWindowSize(640, 1136);
    RgbaImage after = hs.shot();
    ASSERT_EQ(after.width, 640);
    ASSERT_EQ(after.height, 1136);
    EXPECT_EQ(hs.at(after, 100, 200), kRed);
    EXPECT_EQ(after.at(200, (200 + 44) * 2), kRed);  // 44 content units of band above the content
    // Row 400 crossed the rectangle before the resize. Now it covers rows 468 to 507, so red here
    // would mean that the old layout was still in use.
    EXPECT_EQ(after.at(200, 200 * 2), kBlack);
}

TEST(Screenshot, UnwritablePathReportsAnError) {
    Harness hs;
    std::string error;
    // The directories above x.png do not exist, and screenshot() is expected to fail rather than
    // create them.
    EXPECT_FALSE(hs.engine->screenshot((hs.dir() / "no" / "such" / "dir" / "x.png").string(), error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;
}

// ---- shapes ----

class RectPlacement : public ::testing::TestWithParam<WindowCase> {};

// A red rectangle centred at (100, 200), 40 x 20, colours exactly its own pixels.
TEST_P(RectPlacement, RedRectangleColoursTheRightPixels) {
    const auto [w, h] = GetParam();
    Harness hs(w, h);
    solidRect(hs, 100, 200, 40, 20, {1, 0, 0, 1});
    RgbaImage img = hs.shot();
    // At scale 1.46 a pixel is about 0.69 units wide and may straddle an edge. 0.75 units inside
    // is past that pixel, and 1.5 units outside is more than a full pixel away at every scale used
    // here, so exact colours can be expected.
    const double inset = 0.75, outside = 1.5;
    // The rectangle spans x 80 to 120 and y 190 to 210. The centre and the four corners must be
    // red, and then a point beyond each side must be black.
    for (auto [cx, cy] : {std::pair{100.0, 200.0},
                          {80 + inset, 190 + inset},
                          {120 - inset, 210 - inset},
                          {80 + inset, 210 - inset},
                          {120 - inset, 190 + inset}})
        EXPECT_EQ(hs.at(img, cx, cy), kRed) << cx << "," << cy;
    for (auto [cx, cy] :
         {std::pair{80 - outside, 200.0}, {120 + outside, 200.0}, {100.0, 190 - outside}, {100.0, 210 + outside}})
        EXPECT_EQ(hs.at(img, cx, cy), kBlack) << cx << "," << cy;
}

INSTANTIATE_TEST_SUITE_P(Windows, RectPlacement,
                         ::testing::Values(WindowCase{640, 960}, WindowCase{640, 1136}, WindowCase{320, 480},
                                           WindowCase{1000, 700}));

TEST(StageDrawing, RotationAndScaleGoThroughTheWholeTransform) {
    Harness hs;
    auto tall = solidRect(hs, 100, 200, 40, 10, {1, 0, 0, 1});
    // The turned rectangle covers x 95 to 105 and y 180 to 220. The check at (115, 200) lies
    // inside the unturned shape, so it fails if the rotation is lost.
    tall->rotation = 90;  // now 10 wide, 40 high
    auto wide = solidRect(hs, 200, 100, 10, 10, {0, 1, 0, 1});
    wide->xScale = 3;  // 30 wide, 10 high
    auto group = hs.display().newGroup(&hs.layer());
    group->x = 50;
    group->y = 400;
    group->xScale = 2;
    group->rotation = 180;
    // The group's scale applies first, taking (10, 0) to (20, 0); the half turn makes it (-20, 0),
    // and the group's position gives (30, 400). Without the rotation it would land at (70, 400),
    // which is checked to be black.
    auto child = hs.display().newRect(group.get(), 10, 0, 4, 4);  // lands at (50 - 20, 400)
    child->setFillColor({0, 0, 1, 1});
    RgbaImage img = hs.shot();
    EXPECT_EQ(hs.at(img, 100, 200 + 15), kRed);
    EXPECT_EQ(hs.at(img, 100, 200 - 15), kRed);
    EXPECT_EQ(hs.at(img, 100 + 15, 200), kBlack);
    EXPECT_EQ(hs.at(img, 200 + 12, 100), kGreen);
    // The green square is 10 units high and covers y 95 to 105, so this shows that xScale leaves
    // the height alone.
    EXPECT_EQ(hs.at(img, 200, 100 + 8), kBlack);
    EXPECT_EQ(hs.at(img, 30, 400), kBlue);
    EXPECT_EQ(hs.at(img, 70, 400), kBlack);
}

TEST(StageDrawing, OpacityVisibilityAndStackingOrder) {
    Harness hs;
    auto half = solidRect(hs, 40, 40, 20, 20, {1, 0, 0, 1});
    // Red at half opacity over black is 255 * 0.5 = 127.5. The checks allow 2 either way for
    // rounding; the blue fill with alpha 0.25 likewise gives about 64.
    half->alpha = 0.5;
    auto faded = hs.display().newGroup(&hs.layer());
    faded->alpha = 0;
    hs.display().newRect(faded.get(), 100, 40, 20, 20);
    auto hidden = hs.display().newGroup(&hs.layer());
    hidden->isVisible = false;
    hs.display().newRect(hidden.get(), 160, 40, 20, 20);
    auto translucentFill = solidRect(hs, 220, 40, 20, 20, {0, 0, 1, 0.25});
    auto bottom = solidRect(hs, 100, 150, 20, 20, {1, 0, 0, 1});
    auto top = solidRect(hs, 100, 150, 20, 20, {0, 1, 0, 1});

    RgbaImage img = hs.shot();
    RgbaPixel p = hs.at(img, 40, 40);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(hs.at(img, 100, 40), kBlack) << "a group at opacity 0 draws nothing";
    EXPECT_EQ(hs.at(img, 160, 40), kBlack) << "an invisible group draws nothing";
    EXPECT_NEAR(hs.at(img, 220, 40).b, 64, 2);
    EXPECT_EQ(hs.at(img, 100, 150), kGreen) << "the later child paints over the earlier";

    // Both rectangles lie in the same place, so moving the green one below its siblings must
    // uncover the red one without any change to the red one itself.
    top->toBack();
    img = hs.shot();
    EXPECT_EQ(hs.at(img, 100, 150), kRed);
}

// Only what changed is drawn again: dragging a popup's list over a dimmed screen redraws the
// list's old and new places, not the screen beneath; any change beneath (through a setter or a
// plain field) shows at the next draw; an unchanged stage draws no pixel.
TEST(StageDrawing, OnlyWhatChangedIsDrawnAgain) {
    Harness hs;
    auto bg = solidRect(hs, 160, 240, 320, 480, {1, 0, 0, 1});
    auto mark = solidRect(hs, 50, 50, 20, 20, {0, 1, 0, 1});
    auto label = hs.display().newText(&hs.layer(), "Under", 160, 420, "", 20);
    label->setFillColor({1, 1, 1, 1});
    // The overlay is drawn above the scenes, so the dim and the list cover the background, mark
    // and label, as a popup would.
    Group& overlay = hs.engine->stage().overlay();
    auto dim = hs.display().newRect(&overlay, 160, 240, 320, 480);
    dim->setFillColor({0, 0, 0, 0.5});
    dim->takesAllTouches = true;
    auto list = hs.display().newRect(&overlay, 160, 300, 40, 40);
    list->setFillColor({0, 0, 1, 1});
    const uint64_t screen = 640 * 960;
    auto drawn = [&] { return hs.stats().pixelsDrawn; };
    // Makes a test for one colour with a tolerance of 2 per channel. The dim is black at half
    // opacity, so a full channel beneath it shows as about 128.
    auto dimmed = [](int red, int green, int blue) {
        return [=](RgbaPixel p) {
            return std::abs(p.r - red) <= 2 && std::abs(p.g - green) <= 2 && std::abs(p.b - blue) <= 2;
        };
    };

    // The first shot has to draw everything; it is taken before counting starts, so that later
    // differences show just what a change costs.
    hs.shot();
    uint64_t before = drawn();
    hs.shot();
    EXPECT_EQ(drawn(), before) << "nothing changed: nothing drawn";
    list->y = 340;
    RgbaImage img = hs.shot();
    EXPECT_GT(drawn(), before);
    // The list is 40 units, or 80 pixels, on a side. 88 leaves a margin of 4 pixels around each
    // place, and the two together are about 15,500 pixels out of the 614,400 on the screen.
    EXPECT_LE(drawn() - before, 2u * 88 * 88) << "only the list's two places";
    EXPECT_EQ(hs.at(img, 160, 340), kBlue);
    EXPECT_TRUE(dimmed(128, 0, 0)(hs.at(img, 160, 300))) << "the list's old place shows the dimmed screen";
    EXPECT_TRUE(dimmed(0, 128, 0)(hs.at(img, 50, 50)));

    // One step of the table: make changes the stage, and then the pixel at content point (x, y)
    // must satisfy shows.
    struct Change {
        const char* what;
        std::function<void()> make;
        double x, y;
        std::function<bool(RgbaPixel)> shows;
    };
    // Declared outside the table because two steps share it: one creates the rectangle and a later
    // one hides it. The steps run in order on the same stage, so they cannot be reordered freely;
    // mark, for example, stays at x = 100 after the first.
    std::shared_ptr<Rect> added;
    const std::vector<Change> changes = {
        {"moved", [&] { mark->x = 100; }, 100, 50, dimmed(0, 128, 0)},
        {"recoloured through the field",
         [&] {
             // Written straight into the field, so no setter has a chance to tell the renderer
             // about it; the change must still be noticed at the next draw.
             mark->fill = {0, 0, 1, 1};
         },
         100, 50, dimmed(0, 0, 128)},
        {"faded", [&] { mark->alpha = 0; }, 100, 50, dimmed(128, 0, 0)},
        {"added",
         [&] {
             added = solidRect(hs, 200, 100, 20, 20, {1, 1, 1, 1});
         },
         200, 100, dimmed(128, 128, 128)},
        {"hidden", [&] { added->isVisible = false; }, 200, 100, dimmed(128, 0, 0)},
        {"text changed", [&] { label->setText("Changed text that is much longer"); }, 160, 200, dimmed(128, 0, 0)},
        {"under the dim made transparent", [&] { bg->alpha = 0; }, 160, 200, dimmed(0, 0, 0)},
    };
    for (const auto& c : changes) {
        c.make();
        before = drawn();
        img = hs.shot();
        EXPECT_GT(drawn(), before) << c.what << ": drawn again";
        EXPECT_TRUE(c.shows(hs.at(img, c.x, c.y))) << c.what;
        // A second shot without a change must add nothing to the counter and must still show the
        // new state, so the kept picture is tested as well as the redraw.
        before = drawn();
        img = hs.shot();
        EXPECT_EQ(drawn(), before) << c.what << ": nothing more once steady";
        EXPECT_TRUE(c.shows(hs.at(img, c.x, c.y))) << c.what << " (kept)";
    }
    // A change of a small object draws a small part of the screen.
    before = drawn();
    // The mark is 20 units on a side, 40 x 40 = 1600 pixels, far under the limit of 614,400 / 20 =
    // 30,720.
    mark->alpha = 1;
    hs.shot();
    EXPECT_LT(drawn() - before, screen / 20);

    dim->removeSelf();
    list->removeSelf();
    bg->alpha = 1;
    img = hs.shot();
    EXPECT_EQ(hs.at(img, 160, 200), kRed) << "the dim gone";
}

// Across a run of changes of every kind (a text, a fade, a popup and its list, a scene sliding
// out, pictures scaled, tinted, rotated and growing, the stacking order, removals), each frame
// drawn from the last one by redrawing only what changed is byte for byte the frame a
// renderer that has never drawn before makes of the same stage. At 1.5 pixels per unit, so
// edges fall between pixels.
TEST(StageDrawing, APartialDrawIsByteIdenticalToAWholeOne) {
    Harness hs(480, 720);
    // Draws the current stage with a backend made for this one call, so nothing kept from earlier
    // frames can influence the result. It writes to a file of its own and leaves shot.png alone.
    auto reference = [&](const std::string& what) {
        std::string error;
        auto fresh = makeHeadlessBackend(480, 720, [](const std::string&) {});
        // This backend is made without an Engine, so the test itself gives it the picture
        // directory, the same one the Harness uses as its resources.
        fresh->setPackagedDir(QUIBBLY_ASSETS_DIR);
        const fs::path path = hs.dir() / "whole.png";
        EXPECT_TRUE(fresh->screenshot(hs.engine->stage(), hs.engine->contentArea(), path.string(), error)) << error;
        auto img = readPicture(path.string(), error);
        EXPECT_TRUE(img.has_value()) << what << ": " << error;
        return img ? *img : RgbaImage{};
    };
    int partial = 0;
    auto check = [&](const std::string& what) {
        // If the count of whole draws does not grow during the shot, the frame was a partial draw,
        // and partial counts it for the check at the end of the test.
        const uint64_t wholeBefore = hs.stats().wholeDraws;
        const RgbaImage drawn = hs.shot();
        if (hs.stats().wholeDraws == wholeBefore) ++partial;
        const RgbaImage whole = reference(what);
        // An ASSERT inside this lambda leaves just the lambda, so the test goes on with the next
        // change. It also requires the lambda to return nothing.
        ASSERT_EQ(drawn.width, whole.width);
        ASSERT_EQ(drawn.height, whole.height);
        // first is a pixel index, turned into column and row by the width of 480. It is stored
        // when differ is still 0, and the && keeps differ from counting pixels that are equal.
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < drawn.bytes.size(); i += 4)
            if (std::memcmp(&drawn.bytes[i], &whole.bytes[i], 4) != 0 && differ++ == 0) first = i / 4;
        EXPECT_EQ(differ, 0u) << what << ": pixels differ, the first at (" << first % 480 << ", " << first / 480 << ")";
    };
    DisplayFactory& d = hs.display();
    auto scene = d.newGroup(&hs.layer());
    auto background = d.newImage(scene.get(), "images/background_720x1280.jpg", 320, 480);
    background->x = 160;
    background->y = 240;
    auto title = d.newEmbossedText(scene.get(), "Quibbly quiz", 160, 40, "", 24);
    title->setEmbossColor({1, 1, 1, 1}, {0, 0, 0, 1});
    auto statement =
        d.newText(scene.get(), "A statement that wraps over more than one line of the box", 150, 120, "", 15, 200);
    statement->setFillColor({0.1, 0.2, 0.7, 1});
    auto box = d.newRoundedRect(scene.get(), 160, 200, 180, 40, 9);
    box->setFillColor({1, 1, 0.8, 0.9});
    box->strokeWidth = 3;
    box->setStrokeColor({0.3, 0.3, 0.3, 1});
    auto check1 = d.newImage(scene.get(), "images/checkmark_unselected_110.png", 27.5, 27.5);
    // 40.3 and 260.7 are 60.45 and 391.05 pixels at this scale. Positions between pixels give soft
    // edges, where a redraw with slightly wrong limits would leave a trace.
    check1->x = 40.3;
    check1->y = 260.7;
    auto heart = d.newImage(scene.get(), "images/heart_86x68.png", 43, 34);
    heart->x = 280;
    heart->y = 30;
    heart->setFillColor({1, 0.6, 0.6, 1});
    auto list = d.newGroup(scene.get());
    list->x = 40;
    list->y = 300;
    // The rows run from y = 15 to y = 190 inside the group, further than the clip's height of 100,
    // so scrolling carries text across the edge of the clip.
    list->setClip(240, 100);
    std::vector<std::shared_ptr<Text>> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back(d.newText(list.get(), "Row number " + std::to_string(i), 60, 15 + 25 * i, "", 14));
    check("the first draw");

    statement->setText("A new statement, longer than the last one was, on three lines or more");
    check("a text changed");
    // The new title is narrower, so the redrawn area has to include the old extent too, or the
    // ends of the longer text would remain.
    title->setText("Quibbly");
    check("a text got shorter");
    // The fade goes down to 0 and then back to 0.6, so it covers the picture vanishing and
    // appearing again besides the steps between.
    for (double a : {0.8, 0.45, 0.1, 0.0, 0.6}) {
        heart->alpha = a;
        check("the heart fading to " + std::to_string(a));
    }
    for (int i = 1; i <= 3; ++i) {
        // 7.3 units are 10.95 pixels, so a step is not a whole number of pixels and shifting the
        // old picture would not give the right result.
        for (auto& r : rows) r->y -= 7.3;
        check("the list scrolled " + std::to_string(i));
    }

    // A popup over a dim, its list dragged, then gone.
    Group& overlay = hs.engine->stage().overlay();
    auto dim = d.newRect(&overlay, 160, 240, 320, 480);
    dim->setFillColor({0, 0, 0, 0.5});
    dim->takesAllTouches = true;
    auto popup = d.newGroup(&overlay);
    auto panel = d.newRoundedRect(popup.get(), 160, 240, 260, 200, 14);
    panel->setFillColor({0.95, 0.95, 1, 1});
    auto message = d.newText(popup.get(), "Out of lives!", 160, 200, "", 20);
    message->setFillColor({0.8, 0.1, 0.1, 1});
    auto button = d.newImage(popup.get(), "images/btn1_background_516x118.png", 129, 29.5);
    button->x = 160;
    button->y = 290;
    check("a popup came");
    // The button moves up by 5.5 and then 8.25 units, which puts its edges at different fractions
    // of a pixel each time.
    for (double y : {285.0, 279.5, 271.25}) {
        button->y = y;
        check("the popup's button dragged");
    }
    popup->alpha = 0.5;
    check("the popup fading");
    popup->removeSelf();
    dim->removeSelf();
    check("the popup went");

    // An answer: the mark grows in rotated, the check is selected, the box goes to the front.
    auto result = d.newImage(scene.get(), "images/result_correct_384x384.png", 96, 96);
    result->x = 160;
    result->y = 240;
    // Size and angle change together: at 0.2 the mark is 19.2 units wide and turned 24 degrees, at
    // 0.9 it is turned 3 degrees, and at 1.0 it stands upright. Its bounds therefore differ in
    // every frame.
    for (double sc : {0.2, 0.55, 0.9, 1.0}) {
        result->xScale = result->yScale = sc;
        result->rotation = 30 * (1 - sc);
        check("the result mark growing");
    }
    check1->setFillColor({0.5, 1, 0.5, 1});
    check("the check tinted");
    box->toFront();
    check("the box brought to the front");
    result->removeSelf();
    check("the mark removed");

    // The screen builds its controls again: the same picture in the same place, and the same
    // box again but now under everything.
    check1->removeSelf();
    check1 = d.newImage(scene.get(), "images/checkmark_unselected_110.png", 27.5, 27.5);
    check1->x = 40.3;
    check1->y = 260.7;
    check1->setFillColor({0.5, 1, 0.5, 1});
    check("a control built again");
    // Made without a parent, so that insert() alone decides its place in the stacking order. The
    // old box leaves before the new one goes in, and the only visible difference is what now
    // covers what.
    auto again = d.newRoundedRect(nullptr, 160, 200, 180, 40, 9);
    again->setFillColor({1, 1, 0.8, 0.9});
    again->strokeWidth = 3;
    again->setStrokeColor({0.3, 0.3, 0.3, 1});
    box->removeSelf();
    scene->insert(1, again);
    check("a box built again lower in the stacking order");

    // A scene transition: the scene slides out, the next comes in.
    auto next = d.newGroup(&hs.layer());
    next->x = 320;
    auto nextBg = d.newRect(next.get(), 160, 240, 320, 480);
    nextBg->setFillColor({0.2, 0.5, 0.3, 1});
    auto nextText = d.newText(next.get(), "Next question", 160, 100, "", 22);
    // Both scenes move by the same amount and stay 320 units apart: with the old one at -53.3 the
    // next is at 266.7, and at -320 it fills the content area.
    for (double x : {-53.3, -160.0, -266.6, -320.0}) {
        scene->x = x;
        next->x = 320 + x;
        check("the scenes sliding");
    }
    scene->removeSelf();
    check("the old scene removed");
    // The test makes 31 comparisons. Without this limit a renderer that redrew everything each
    // time would pass them all, and the test would say nothing about partial draws.
    EXPECT_GT(partial, 15) << "most of these frames were partial draws";
}

TEST(StageDrawing, StrokesAndRoundedCorners) {
    Harness hs;
    auto framed = solidRect(hs, 80, 100, 40, 40, {1, 0, 0, 1});
    // The rectangle starts at x = 60, so this stroke covers x 58 to 62. The points at 59 and 61
    // must be green, while 57 lies outside and 63 shows the fill.
    framed->strokeWidth = 4;
    framed->setStrokeColor({0, 1, 0, 1});
    // The box spans (180, 80) to (220, 120), and the arc of its first corner is centred at (190,
    // 90). The point (181, 81) is about 12.7 units from there, beyond the radius of 10, so it must
    // stay black.
    auto round = hs.display().newRoundedRect(&hs.layer(), 200, 100, 40, 40, 10);
    round->setFillColor({0, 0, 1, 1});
    auto roundFramed = hs.display().newRoundedRect(&hs.layer(), 200, 250, 40, 40, 10);
    roundFramed->setFillColor({0, 0, 0, 0});
    roundFramed->strokeWidth = 2;
    roundFramed->setStrokeColor({1, 1, 1, 1});
    auto tilted = hs.display().newRoundedRect(&hs.layer(), 80, 250, 40, 40, 6);
    tilted->setFillColor({0, 1, 0, 1});
    tilted->rotation = 45;

    RgbaImage img = hs.shot();
    // The stroke is centred on the edge: 2 units inside and 2 outside.
    EXPECT_EQ(hs.at(img, 80, 100), kRed);
    EXPECT_EQ(hs.at(img, 60 + 1, 100), kGreen);
    EXPECT_EQ(hs.at(img, 60 - 1, 100), kGreen);
    EXPECT_EQ(hs.at(img, 80, 80 - 1), kGreen);
    EXPECT_EQ(hs.at(img, 60 - 3, 100), kBlack);
    EXPECT_EQ(hs.at(img, 60 + 3, 100), kRed);
    // Rounded: the box corner is empty, the edge and the middle are filled.
    EXPECT_EQ(hs.at(img, 181, 81), kBlack);
    EXPECT_EQ(hs.at(img, 181, 100), kBlue);
    EXPECT_EQ(hs.at(img, 200, 81), kBlue);
    EXPECT_EQ(hs.at(img, 200, 100), kBlue);
    // Stroke only: the outline is white, the inside and the cut-off corner are not.
    EXPECT_EQ(hs.at(img, 180.2, 250), kWhite);
    EXPECT_EQ(hs.at(img, 200, 250), kBlack);
    EXPECT_EQ(hs.at(img, 181, 231), kBlack);
    // Rotated 45 degrees: a diamond, its corners along the axes.
    EXPECT_EQ(hs.at(img, 80 + 25, 250), kGreen);
    // This point lies inside the shape as it was before turning, even with its rounded corner, so
    // black here proves the rotation.
    EXPECT_EQ(hs.at(img, 80 + 18, 250 - 18), kBlack);
}

// ---- pictures ----

class PictureTest : public ::testing::Test {
protected:
    // Every test gets its own resources directory with small pictures. The versions of pic differ
    // in colour, so a pixel tells which file was drawn.
    void SetUp() override {
        char tmpl[] = "/tmp/quibbly_pictures_XXXXXX";
        m_res = mkdtemp(tmpl);
        writeSolidPng(m_res / "images/white.png", 8, 8, {255, 255, 255, 255});
        writeSolidPng(m_res / "images/pic.png", 4, 4, {255, 0, 0, 255});
        writeSolidPng(m_res / "images/pic@2x.png", 8, 8, {0, 0, 255, 255});
        writeSolidPng(m_res / "images/pic@4x.png", 16, 16, {0, 255, 0, 255});
        // White with alpha 0: if the transparency were ignored, the picture would show up as a
        // white square.
        writeSolidPng(m_res / "images/clear.png", 4, 4, {255, 255, 255, 0});
        // The signature is right but no chunk follows, so the file exists and looks like a PNG
        // until it is decoded. The directory was made by the writeSolidPng calls above.
        std::ofstream(m_res / "images/broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    }
    void TearDown() override { fs::remove_all(m_res); }
    fs::path m_res;
};

TEST_F(PictureTest, TintAndOpacityMultiplyThePicture) {
    Harness hs(640, 960, m_res.string());
    auto plain = hs.display().newImage(&hs.layer(), "images/white.png", 40, 40);
    plain->x = 50;
    plain->y = 50;
    auto tinted = hs.display().newImage(&hs.layer(), "images/white.png", 40, 40);
    tinted->x = 150;
    tinted->y = 50;
    // The picture is white, so multiplying by the tint gives the tint itself: 255, about 128 and
    // 0.
    tinted->setFillColor({1, 0.5, 0, 1});
    auto faded = hs.display().newImage(&hs.layer(), "images/white.png", 40, 40);
    faded->x = 250;
    faded->y = 50;
    faded->alpha = 0.5;
    auto turned = hs.display().newImage(&hs.layer(), "images/white.png", 40, 20);
    turned->x = 50;
    turned->y = 200;
    // Turned, the 40 x 20 picture covers x 40 to 60 and y 180 to 220. The checks below use one
    // point inside this shape alone and one inside the unturned shape alone.
    turned->rotation = 90;
    auto see = hs.display().newImage(&hs.layer(), "images/clear.png", 40, 40);
    see->x = 150;
    see->y = 200;

    RgbaImage img = hs.shot();
    EXPECT_EQ(hs.at(img, 50, 50), kWhite);
    EXPECT_EQ(hs.at(img, 50, 71), kBlack);
    RgbaPixel t = hs.at(img, 150, 50);
    EXPECT_EQ(t.r, 255);
    EXPECT_NEAR(t.g, 128, 2);
    EXPECT_EQ(t.b, 0);
    EXPECT_NEAR(hs.at(img, 250, 50).g, 128, 2);
    EXPECT_EQ(hs.at(img, 50, 200 + 15), kWhite);
    EXPECT_EQ(hs.at(img, 50 + 15, 200), kBlack);
    EXPECT_EQ(hs.at(img, 150, 200), kBlack) << "a transparent picture shows what is under it";
}

// Pictures drawn again at the same size may come from a copy scaled once (software
// renderer): every draw must show the same pixels, also after the picture moves.
TEST_F(PictureTest, RepeatedDrawsShowTheSamePixels) {
    Harness hs(640, 960, m_res.string());
    auto tinted = hs.display().newImage(&hs.layer(), "images/white.png", 40, 30);
    tinted->x = 100;
    tinted->y = 100;
    tinted->setFillColor({1, 0.5, 0, 1});
    auto faded = hs.display().newImage(&hs.layer(), "images/pic@2x.png", 25, 25);
    faded->x = 200;
    faded->y = 100;
    faded->alpha = 0.5;
    // Draws 0 to 2 repeat the same stage; before draw 3 one picture moves right and the other
    // down, and the checks follow them with dx and dy.
    for (int i = 0; i < 4; ++i) {
        if (i == 3) {
            tinted->x += 50;
            faded->y += 50;
        }
        RgbaImage img = hs.shot();
        const double dx = i == 3 ? 50 : 0, dy = i == 3 ? 50 : 0;
        RgbaPixel t = hs.at(img, 100 + dx, 100);
        EXPECT_EQ(t.r, 255) << "draw " << i;
        EXPECT_NEAR(t.g, 128, 2) << "draw " << i;
        // Half a unit inside the top left corner the pixel must equal the centre exactly, so the
        // edge of a scaled copy may not be softened. The picture reaches 20 units sideways and 15
        // up and down, and the next checks lie just beyond.
        EXPECT_EQ(hs.at(img, 100 + dx - 19.5, 100 - 14.5), t) << "draw " << i;
        EXPECT_EQ(hs.at(img, 100 + dx + 21, 100), kBlack) << "draw " << i;
        EXPECT_EQ(hs.at(img, 100 + dx, 100 + 16), kBlack) << "draw " << i;
        EXPECT_NEAR(hs.at(img, 200, 100 + dy).b, 128, 2) << "draw " << i;
        EXPECT_EQ(hs.at(img, 200, 100 + dy + 13.5), kBlack) << "draw " << i;
    }
}

// A downloaded picture: missing at first, then written, then written again with new content
// (the file's time moves on). Each new object shows the file as it is now.
TEST_F(PictureTest, APictureWrittenLaterIsProbedAndDrawnAfresh) {
    Harness hs(640, 960, m_res.string());
    const fs::path file = fs::path(hs.engine->files().documentsDir()) / "pic_123.png";
    auto before = hs.display().newImage(&hs.layer(), "pic_123.png", 40, 40, BaseDir::documents);
    // The file does not exist yet, and the object is told so when it is made. A new object is made
    // after each write below.
    EXPECT_FALSE(before->loaded());

    writeSolidPng(file, 4, 4, {255, 0, 0, 255});
    auto red = hs.display().newImage(&hs.layer(), "pic_123.png", 40, 40, BaseDir::documents);
    ASSERT_TRUE(red->loaded());
    red->x = 100;
    red->y = 100;
    // The second shot repeats the first on an unchanged stage, so a kept copy of the picture has
    // to give the same colour as the first load.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(hs.at(hs.shot(), 100, 100), kRed);

    writeSolidPng(file, 4, 4, {0, 255, 0, 255});
    // Both versions have the same name and size, and the two writes can be so close that their
    // file times are equal. Moving the time on by 5 seconds makes the change visible in it.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    auto green = hs.display().newImage(&hs.layer(), "pic_123.png", 40, 40, BaseDir::documents);
    ASSERT_TRUE(green->loaded());
    green->x = 200;
    green->y = 100;
    RgbaImage img = hs.shot();
    EXPECT_EQ(hs.at(img, 200, 100), kGreen);
    EXPECT_EQ(hs.at(img, 100, 100), kGreen) << "one file, one picture";
}

struct VariantCase {
    int w, h;
    RgbaPixel expected;
};
void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << " expecting ";
    PrintTo(c.expected, os);
}

// PictureTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PictureVariant : public PictureTest, public ::testing::WithParamInterface<VariantCase> {};

// The "@2x" / "@4x" picture is drawn when the content scale reaches 2 / 4.
TEST_P(PictureVariant, TheScaleChoosesTheVariant) {
    const auto c = GetParam();
    Harness hs(c.w, c.h, m_res.string());
    auto img = hs.display().newImage(&hs.layer(), "images/pic.png", 40, 40);
    img->x = 160;
    img->y = 240;
    RgbaImage shot = hs.shot();
    EXPECT_EQ(hs.at(shot, 160, 240), c.expected);
    EXPECT_EQ(img->file(), "images/pic.png") << "the object keeps the name it was made with";
}

// The scales are 1, 1.5, 2 and 4. At 1.5 the plain picture is still expected, so the choice goes
// by reaching a threshold and not by the nearest size.
INSTANTIATE_TEST_SUITE_P(Scales, PictureVariant,
                         ::testing::Values(VariantCase{320, 480, kRed}, VariantCase{480, 720, kRed},
                                           VariantCase{640, 960, kBlue}, VariantCase{1280, 1920, kGreen}));

TEST_F(PictureTest, MissingOrBrokenPictureIsReportedAndDrawsNothing) {
    Harness hs(640, 960, m_res.string());
    for (const char* name : {"images/nope.png", "images/broken.png"}) {
        // Cleared for each picture, so the check for exactly one line counts the report of this
        // picture alone.
        hs.engine->console().clear();
        auto img = hs.display().newImage(&hs.layer(), name, 50, 60);
        img->x = 160;
        img->y = 240;
        EXPECT_FALSE(img->loaded());
        // An object without a picture keeps the size it was asked for, so a layout built around it
        // does not collapse.
        EXPECT_DOUBLE_EQ(img->width(), 50);
        EXPECT_DOUBLE_EQ(img->height(), 60);
        ASSERT_EQ(hs.engine->console().lines().size(), 1u) << name;
        EXPECT_NE(hs.engine->console().lines()[0].find(name), std::string::npos) << hs.engine->console().lines()[0];
        Bounds b = img->contentBounds();
        EXPECT_DOUBLE_EQ(b.width(), 50);
        EXPECT_DOUBLE_EQ(b.height(), 60);
    }
    // Both failed pictures are on the stage at the same place, so this also shows that drawing
    // copes with them.
    RgbaImage shot = hs.shot();
    EXPECT_EQ(hs.at(shot, 160, 240), kBlack);
}

// ---- texts ----

TEST(TextDrawing, ColouredTextLightsPixelsInsideItsBoxOnly) {
    Harness hs;
    auto t = hs.display().newText(&hs.layer(), "Hello, world", 160, 100, "", 20);
    t->setFillColor({1, 0, 0, 1});
    RgbaImage img = hs.shot();
    PixelBox box = litBox(img);
    ASSERT_LE(box.x0, box.x1) << "the text lit no pixel";
    Bounds b = t->contentBounds();
    const ContentArea& a = hs.engine->contentArea();
    // The measured bounds are turned into pixels the same way as in Harness::at, rounded outward,
    // with one more pixel allowed for smoothed edges.
    EXPECT_GE(box.x0, std::floor((b.xMin - a.screenOriginX) * a.scale) - 1);
    EXPECT_LE(box.x1, std::ceil((b.xMax - a.screenOriginX) * a.scale) + 1);
    EXPECT_GE(box.y0, std::floor((b.yMin - a.screenOriginY) * a.scale) - 1);
    EXPECT_LE(box.y1, std::ceil((b.yMax - a.screenOriginY) * a.scale) + 1);
    // Most of the measured width is covered: drawn and measured lines agree.
    EXPECT_GT(box.x1 - box.x0, 0.9 * b.width() * a.scale);
    uint8_t maxRed = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            RgbaPixel p = img.at(x, y);
            maxRed = std::max(maxRed, p.r);
            // The text is pure red on black, so each pixel has to be a shade of red. Smoothing
            // that tints the sides of letters in other colours would fail here.
            ASSERT_EQ(p.g, 0);
            ASSERT_EQ(p.b, 0);
        }
    // Somewhere inside a letter a pixel must be almost fully covered; text that was drawn too
    // faint would still pass the checks of its position.
    EXPECT_GT(maxRed, 200);
}

// Embossed text: the highlight one unit up-left, the shadow one unit down-right of the face.
TEST(TextDrawing, EmbossColoursAreOffsetByOneContentUnit) {
    // Draws the same text in a new engine with the given three colours. Each call below makes one
    // of them white and the others fully transparent, so the lit box is that of one layer.
    auto boxOf = [](Color face, Color hi, Color sh) {
        Harness hs;
        auto t = hs.display().newEmbossedText(&hs.layer(), "Emboss", 160, 100, "", 24);
        t->setFillColor(face);
        t->setEmbossColor(hi, sh);
        return litBox(hs.shot());
    };
    const Color white{1, 1, 1, 1}, none{0, 0, 0, 0};
    PixelBox face = boxOf(white, none, none);
    PixelBox hi = boxOf(none, white, none);
    PixelBox sh = boxOf(none, none, white);
    ASSERT_LE(face.x0, face.x1);
    // One content unit is 2 pixels in this window. The highlight is compared at its left and top
    // edges and the shadow at its right and bottom, the sides they are moved towards.
    EXPECT_EQ(hi.x0, face.x0 - 2);
    EXPECT_EQ(hi.y0, face.y0 - 2);
    EXPECT_EQ(sh.x1, face.x1 + 2);
    EXPECT_EQ(sh.y1, face.y1 + 2);
}

TEST(TextDrawing, LinesFollowTheAlignment) {
    struct Case {
        TextAlign align;
        const char* name;
    };
    for (Case c : {Case{TextAlign::left, "left"}, Case{TextAlign::center, "center"}, Case{TextAlign::right, "right"}}) {
        Harness hs;
        auto t = hs.display().newText(&hs.layer(), "II\nIIIIIIIIII", 160, 200, "", 20, 0, c.align);
        t->setFillColor({1, 1, 1, 1});
        RgbaImage img = hs.shot();
        const ContentArea& a = hs.engine->contentArea();
        Bounds b = t->contentBounds();
        // The pixel row where the second line starts. It lets the lit pixels above and below it be
        // measured as separate lines.
        int split = static_cast<int>((b.yMin + t->lineHeight() - a.screenOriginY) * a.scale);
        // Finds the lit columns among the rows y0 to y1 - 1. The rows of the result keep their
        // start values and are not used.
        auto rowsBox = [&](int y0, int y1) {
            PixelBox r;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < img.width; ++x)
                    if (img.at(x, y).r > 40) {
                        r.x0 = std::min(r.x0, x);
                        r.x1 = std::max(r.x1, x);
                    }
            return r;
        };
        PixelBox first = rowsBox(0, split), second = rowsBox(split, img.height);
        ASSERT_LE(first.x0, first.x1) << c.name;
        ASSERT_LE(second.x0, second.x1) << c.name;
        // Two letters against ten make the first line about a fifth as wide, so each alignment
        // puts it in a clearly different place.
        EXPECT_LT(first.x1 - first.x0, (second.x1 - second.x0) / 2) << c.name;
        if (c.align == TextAlign::left) {
            EXPECT_NEAR(first.x0, second.x0, 3) << c.name;
        } else if (c.align == TextAlign::right) {
            EXPECT_NEAR(first.x1, second.x1, 3) << c.name;
        } else {
            // The sum of both edges is twice the centre, so a tolerance of 6 allows the centres to
            // be 3 pixels apart.
            EXPECT_NEAR(first.x0 + first.x1, second.x0 + second.x1, 6) << c.name;
        }
    }
}

// Unchanged texts are drawn from the cache; a changed text is rasterised once more.
TEST(TextDrawing, UnchangedTextsAreNotRasterisedAgain) {
    Harness hs;
    auto a = hs.display().newText(&hs.layer(), "Score", 100, 100, "", 18);
    auto b = hs.display().newText(&hs.layer(), "first line of a text that wraps over lines", 160, 200, "", 14, 150);
    auto c = hs.display().newEmbossedText(&hs.layer(), "Raised", 100, 300, "", 18);
    c->setFillColor({1, 0, 0, 1});
    c->setEmbossColor({1, 1, 1, 1}, {0, 0, 0, 1});
    // The text has to wrap at width 150 for the count below to show that each line is counted by
    // itself.
    ASSERT_GE(b->lines().size(), 2u);
    hs.shot();
    const uint64_t first = hs.stats().textsRasterised;
    // One rasterisation per line and colour: the embossed text has three colours.
    EXPECT_EQ(first, 1 + b->lines().size() + 3);
    for (int i = 0; i < 3; ++i) hs.shot();
    EXPECT_EQ(hs.stats().textsRasterised, first);
    a->setText("Score 1");
    hs.shot();
    // The changed text has one line and one colour, so it costs one rasterisation; the other texts
    // still come from the cache.
    EXPECT_EQ(hs.stats().textsRasterised, first + 1);
    // Red, green and blue stay the same here. With nothing but the opacity changed, the stored
    // line can be used again.
    c->setFillColor({1, 0, 0, 0.5});  // opacity is applied when drawing
    hs.shot();
    EXPECT_EQ(hs.stats().textsRasterised, first + 1);
    c->setFillColor({0, 0, 1, 1});
    hs.shot();
    // Just the face has a new colour, so one line is rasterised; the stored white highlight and
    // black shadow remain in use.
    EXPECT_EQ(hs.stats().textsRasterised, first + 2);
    hs.shot();
    EXPECT_EQ(hs.stats().textsRasterised, first + 2);
}

// Texts of one font in several sizes, drawn in any order, show the pixels each size shows
// alone: a line is rasterised at its own size whatever size the font last drew.
TEST(TextDrawing, ALineLooksTheSameWhateverSizesWereDrawnBefore) {
    // Each call starts with a new engine, draws and removes a text at every size given, and then
    // draws the line under test. The shot inside the loop is needed to make the font really draw
    // at that size.
    auto drawn = [](const std::vector<double>& sizesBefore) {
        Harness hs;
        for (double size : sizesBefore) {
            auto before = hs.display().newText(&hs.layer(), "Warm up 0123", 160, 400, "", size);
            hs.shot();
            before->removeSelf();
        }
        hs.display().newText(&hs.layer(), "Hello, world", 160, 100, "", 20)->setFillColor({1, 1, 1, 1});
        return hs.shot();
    };
    const RgbaImage alone = drawn({});
    EXPECT_LE(litBox(alone).x0, litBox(alone).x1) << "the text lit no pixel";
    // The second list contains the tested size 20 itself but ends with 44, so the font last drew
    // at another size in both cases.
    for (const auto& before : std::vector<std::vector<double>>{{31}, {12, 20, 44}}) {
        SCOPED_TRACE(before.size());
        EXPECT_EQ(drawn(before).bytes, alone.bytes);
    }
}

// ---- text measurement ----

class Measurement : public ::testing::Test {
protected:
    // The order of these members matters: the backend's callback appends to lines, and m refers
    // into the backend. So lines is made before the backend and outlives it, and m is set last.
    std::vector<std::string> lines;
    std::unique_ptr<Backend> backend =
        makeHeadlessBackend(640, 960, [this](const std::string& l) { lines.push_back(l); });
    TextMeasurer& m = backend->textMeasurer();
};

TEST_F(Measurement, GrowsWithLengthAndSizeAndRepeats) {
    double prev = 0;
    for (const char* s : {"W", "Wo", "Wor", "Word", "Words", "Words and more words"}) {
        double w = m.lineWidth("", 16, s);
        EXPECT_GT(w, prev) << s;
        prev = w;
    }
    const std::string text = "Two truths and a lie";
    double w10 = m.lineWidth("", 10, text), w20 = m.lineWidth("", 20, text), w40 = m.lineWidth("", 40, text);
    EXPECT_GT(w20, w10);
    // Width has to grow in proportion to the size; 2 percent leaves room for rounding of single
    // letters, while the line height is held to 0.01.
    EXPECT_NEAR(w20 / w10, 2.0, 0.02);
    EXPECT_NEAR(w40 / w20, 2.0, 0.02);
    EXPECT_GT(m.lineHeight("", 20), m.lineHeight("", 10));
    EXPECT_NEAR(m.lineHeight("", 20), 2 * m.lineHeight("", 10), 0.01);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.lineWidth("", 20, text), w20);
        EXPECT_EQ(m.lineHeight("", 20), m.lineHeight("", 20));
    }
    EXPECT_EQ(m.lineWidth("", 20, ""), 0);
    // Plausible metrics for the system font: an em-sized height, a word of several ems.
    EXPECT_GT(m.lineHeight("", 20), 20);
    EXPECT_LT(m.lineHeight("", 20), 30);
    // The text has 20 characters, so at size 20 the width must lie between 160 and 320 units.
    EXPECT_GT(w20, 20 * 0.4 * text.size());
    EXPECT_LT(w20, 20 * 0.8 * text.size());
}

TEST_F(Measurement, FamiliesUseTheirFontsAndUnknownOnesTheSystemFont) {
    const std::string text = "Friends leaderboards";
    backend->registerFont("Amatic", std::string(QUIBBLY_ASSETS_DIR) + "/fonts/AmaticSC-Bold.ttf");
    backend->registerFont("Condensed", std::string(QUIBBLY_ASSETS_DIR) + "/fonts/RobotoCondensed-Regular.ttf");
    const double system = m.lineWidth("", 20, text);
    // Exact equality, since an unknown family has to be measured with the very same font. The
    // other two are real fonts and both narrower than the system font.
    EXPECT_EQ(m.lineWidth("no such family", 20, text), system);
    EXPECT_LT(m.lineWidth("Amatic", 20, text), system * 0.8);
    EXPECT_LT(m.lineWidth("Condensed", 20, text), system);
    EXPECT_NE(m.lineWidth("Amatic", 20, text), m.lineWidth("Condensed", 20, text));
    // An unknown family falls back without a report, unlike a font file that cannot be loaded. The
    // message is built just on failure, so front() is not called on an empty list.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(Measurement, ABadFontFileIsReportedOnceAndFallsBack) {
    backend->registerFont("Broken", "/nonexistent/Broken.ttf");
    // The report comes at registration, before anything is measured. This is an ASSERT because the
    // next line reads the first entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/nonexistent/Broken.ttf"), std::string::npos) << lines[0];
    EXPECT_EQ(m.lineWidth("Broken", 20, "text"), m.lineWidth("", 20, "text"));
    EXPECT_EQ(m.lineHeight("Broken", 20), m.lineHeight("", 20));
    // Measuring with the broken family twice has added no further line.
    EXPECT_EQ(lines.size(), 1u);
}

// Wrapping must not depend on the window: the same text measures the same at every size.
TEST_F(Measurement, DoesNotDependOnTheWindowSize) {
    // This window has scale 1 and the fixture's has scale 2. The exact equality below means that
    // measuring works in content units and is not rounded to the pixels of a window.
    auto other = makeHeadlessBackend(320, 480, {});
    for (const char* s : {"a", "Quibbly", "Which of these is the lie?"}) {
        EXPECT_EQ(other->textMeasurer().lineWidth("", 17, s), m.lineWidth("", 17, s));
        EXPECT_EQ(other->textMeasurer().lineHeight("", 17), m.lineHeight("", 17));
    }
}
