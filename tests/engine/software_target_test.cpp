// The software target's own drawing on small known cases: quads rotated, flipped and clipped
// against the pixels they must give, polygons and rings against the pixel centres inside them.
#include "engine/draw/software_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace engine;

constexpr uint32_t kBackground = 0xFF203040u;

struct Canvas {
    int w, h;
    std::vector<uint32_t> pixels;
    SoftwareTarget target;
    Canvas(int width, int height)
        : w(width),
          h(height),
          pixels(static_cast<size_t>(width) * height, kBackground),
          target(pixels.data(), width, height) {}
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

Pixels randomOpaque(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    Pixels p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.row(y)[x] = 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFF);
    return p;
}

// Where a texel of a w x h texture lands for each placement (target pixel of texel tx, ty),
// the placement's corners (top-left, top-right, bottom-right, bottom-left of the texture).
struct Placement {
    const char* what;
    TargetPoint corners[4];
    int (*x)(int tx, int ty);
    int (*y)(int tx, int ty);
};

// A 5 x 3 texture placed with its box's corner at (4, 2) of a 16 x 12 canvas.
const Placement kPlacements[] = {
    {"upright",
     {{4, 2}, {9, 2}, {9, 5}, {4, 5}},
     [](int tx, int) { return 4 + tx; },
     [](int, int ty) { return 2 + ty; }},
    {"rotated 90 degrees clockwise",
     {{7, 2}, {7, 7}, {4, 7}, {4, 2}},
     [](int, int ty) { return 6 - ty; },
     [](int tx, int) { return 2 + tx; }},
    {"rotated 180 degrees",
     {{9, 5}, {4, 5}, {4, 2}, {9, 2}},
     [](int tx, int) { return 8 - tx; },
     [](int, int ty) { return 4 - ty; }},
    {"rotated 90 degrees anticlockwise",
     {{4, 7}, {4, 2}, {7, 2}, {7, 7}},
     [](int, int ty) { return 4 + ty; },
     [](int tx, int) { return 6 - tx; }},
    {"flipped left to right",
     {{9, 2}, {4, 2}, {4, 5}, {9, 5}},
     [](int tx, int) { return 8 - tx; },
     [](int, int ty) { return 2 + ty; }},
    {"flipped upside down",
     {{4, 5}, {9, 5}, {9, 2}, {4, 2}},
     [](int tx, int) { return 4 + tx; },
     [](int, int ty) { return 4 - ty; }},
};

// A quad on whole pixels shows each texel exactly once, in its place, and nothing beside it;
// with an opacity each pixel is that texel blended as the upright copies blend it.
TEST(SoftwareTarget, QuadsTurnedOrFlippedShowTheTexelsInTheirPlaces) {
    const Pixels texture = randomOpaque(5, 3, 11);
    for (const Placement& p : kPlacements) {
        for (uint8_t opacity : {uint8_t{255}, uint8_t{128}}) {
            SCOPED_TRACE(testing::Message() << p.what << ", opacity " << int(opacity));
            Canvas canvas(16, 12);
            auto made = canvas.target.makeTexture(texture);
            ASSERT_NE(made, nullptr);
            canvas.target.copyQuad(*made, p.corners, Rgba8{255, 255, 255, opacity}, opacity != 255);
            std::vector<uint32_t> want(canvas.pixels.size(), kBackground);
            for (int ty = 0; ty < 3; ++ty)
                for (int tx = 0; tx < 5; ++tx) {
                    uint32_t& dst = want[static_cast<size_t>(p.y(tx, ty)) * 16 + p.x(tx, ty)];
                    BlendParams bp;
                    bp.opacity = opacity;
                    const uint32_t texel = texture.row(ty)[tx];
                    blendPixels(PixelBuffer{&dst, 1, 1, 1}, ConstPixelBuffer{&texel, 1, 1, 1}, 0, 0, bp);
                }
            int differing = 0;
            for (size_t i = 0; i < want.size(); ++i) differing += canvas.pixels[i] != want[i];
            EXPECT_EQ(differing, 0);
        }
    }
}

// Between texel centres a quad filters linearly; transparent texels lend no colour.
TEST(SoftwareTarget, QuadsFilterLinearlyWithoutTheColourOfTransparentTexels) {
    Pixels texture(2, 1);
    texture.row(0)[0] = 0xFF0000FFu;  // opaque blue
    texture.row(0)[1] = 0x00FF0000u;  // transparent red
    Canvas canvas(8, 2);
    for (uint32_t& p : canvas.pixels) p = 0;  // transparent black
    auto made = canvas.target.makeTexture(texture);
    // Stretched to 8 pixels wide, flipped upside down (so through the quad's own path).
    const TargetPoint corners[4] = {{0, 2}, {8, 2}, {8, 0}, {0, 0}};
    canvas.target.copyQuad(*made, corners, Rgba8{}, true);
    int lastAlpha = 256;
    for (int x = 0; x < 8; ++x) {
        const uint32_t p = canvas.at(x, 0);
        EXPECT_EQ(p & 0x00FFFF00u, 0u) << x << ": no red or green";
        const int alpha = static_cast<int>(p >> 24);
        EXPECT_LE(alpha, lastAlpha) << x;  // fading out towards the transparent texel
        lastAlpha = alpha;
        EXPECT_EQ(canvas.at(x, 1), p);
    }
    EXPECT_EQ(canvas.at(0, 0), 0xFF0000FFu);  // before the first texel centre: that texel
    EXPECT_EQ(canvas.at(7, 0) >> 24, 0u);
}

bool insidePolygon(const std::vector<TargetPoint>& pts, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const double xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// A polygon lights exactly the pixels whose centres lie inside it, and a ring those inside
// its outline but not inside its hole; a translucent fill blends each pixel once.
TEST(SoftwareTarget, PolygonsCoverThePixelsWhoseCentresLieInside) {
    struct Case {
        const char* what;
        std::vector<TargetPoint> outline, hole;
    };
    std::vector<TargetPoint> octagon;
    for (int i = 0; i < 8; ++i)
        octagon.push_back({static_cast<float>(20 + 13.3 * std::cos(i * M_PI / 4 + 0.2)),
                           static_cast<float>(15 + 11.7 * std::sin(i * M_PI / 4 + 0.2))});
    const Case cases[] = {
        {"a triangle", {{3.2f, 2.7f}, {30.6f, 9.1f}, {11.4f, 27.3f}}, {}},
        {"an octagon", octagon, {}},
        {"a rotated square", {{20, 1.5f}, {34.5f, 16}, {20, 30.5f}, {5.5f, 16}}, {}},
        {"a ring of two boxes",
         {{2.5f, 2.5f}, {37.5f, 2.5f}, {37.5f, 27.5f}, {2.5f, 27.5f}},
         {{8.3f, 7.7f}, {30.2f, 7.7f}, {30.2f, 21.6f}, {8.3f, 21.6f}}},
    };
    for (const Case& c : cases) {
        for (uint8_t alpha : {uint8_t{255}, uint8_t{100}}) {
            SCOPED_TRACE(testing::Message() << c.what << ", alpha " << int(alpha));
            Canvas canvas(40, 30);
            canvas.target.fillPolygon(c.outline, c.hole, Rgba8{250, 10, 90, alpha});
            uint32_t filled = kBackground;
            BlendParams bp;
            bp.opacity = alpha;
            bp.sourceHasAlpha = false;
            const uint32_t colour = 0xFFFA0A5Au;
            blendPixels(PixelBuffer{&filled, 1, 1, 1}, ConstPixelBuffer{&colour, 1, 1, 1}, 0, 0, bp);
            int wrong = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool in = insidePolygon(c.outline, x + 0.5, y + 0.5) &&
                                    !(c.hole.size() >= 3 && insidePolygon(c.hole, x + 0.5, y + 0.5));
                    if (canvas.at(x, y) != (in ? filled : kBackground) && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << (in ? " should be filled" : " should not be");
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Everything drawn stays inside the clip, and inside it is what an unclipped draw gives.
TEST(SoftwareTarget, TheClipConfinesEveryDraw) {
    const Pixels texture = randomOpaque(5, 3, 5);
    const PixelRect clip{5, 3, 6, 4};
    const std::vector<TargetPoint> triangle{{1, 1}, {15, 3}, {6, 11}}, none;
    const std::function<void(SoftwareTarget&, TargetTexture&)> draws[] = {
        [&](SoftwareTarget& t, TargetTexture& tex) { t.copyQuad(tex, kPlacements[1].corners, Rgba8{}, false); },
        [&](SoftwareTarget& t, TargetTexture&) {
            t.fillPolygon(triangle, none, Rgba8{1, 2, 3, 255});
        },
        [&](SoftwareTarget& t, TargetTexture&) {
            t.fillRect(0.5f, 0.5f, 14, 10, Rgba8{9, 8, 7, 200});
        },
        [&](SoftwareTarget& t, TargetTexture&) {
            t.clear(Rgba8{0, 0, 0, 255});
        },
        [&](SoftwareTarget& t, TargetTexture& tex) {
            t.copy(tex, 2, 1, 11, 8, Rgba8{255, 255, 255, 180}, true);
        },
    };
    int n = 0;
    for (const auto& draw : draws) {
        SCOPED_TRACE(n++);
        Canvas whole(16, 12), clipped(16, 12);
        auto a = whole.target.makeTexture(texture);
        auto b = clipped.target.makeTexture(texture);
        draw(whole.target, *a);
        clipped.target.setClip(&clip);
        draw(clipped.target, *b);
        int wrong = 0, changed = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
                wrong += clipped.at(x, y) != (inside ? whole.at(x, y) : kBackground);
                changed += inside && clipped.at(x, y) != kBackground;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(changed, 0);  // the draw did reach into the clip
    }
}

}  // namespace
