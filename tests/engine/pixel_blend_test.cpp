// The software renderer's own copies and blends, against the blend written out in real
// numbers.
#include "engine/draw/pixel_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using engine::BlendParams;

// Packs the channels as 0xAARRGGBB. Each argument must lie in 0 to 255, since a larger one would
// spill into the channel above it. The casts come before the shifts because 255 << 24 does not fit
// a signed int.
uint32_t argb(int a, int r, int g, int b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// The blend in real numbers, rounded at the end.
uint32_t reference(uint32_t s, uint32_t d, const BlendParams& p) {
    auto ch = [](uint32_t v, int shift) { return ((v >> shift) & 0xff) / 255.0; };
    double a = (p.sourceHasAlpha ? ch(s, 24) : 1.0) * (p.opacity / 255.0);
    // Source alpha 128 at opacity 128 gives 128 * 128 / 255 = 64.25, taken as 64. Alpha 77 at
    // opacity 1 gives 0.3, taken as 0, so the target comes back unchanged.
    a = std::round(a * 255) / 255;  // the source opacity is a whole byte before blending
    if (a == 0) return d;
    const double mod[3] = {p.r / 255.0, p.g / 255.0, p.b / 255.0};
    int out[4];
    for (int c = 0; c < 3; ++c) {
        // Shifts run 16, 8, 0, so index c means red, green, blue in both mod and out.
        int shift = 16 - 8 * c;
        // The tinted colour is rounded to a byte too, before it is weighted: 200 tinted by 128 is
        // 100.39, taken as 100.
        double sc = std::round(ch(s, shift) * mod[c] * 255) / 255;
        out[c] = static_cast<int>(std::lround((sc * a + ch(d, shift) * (1 - a)) * 255));
    }
    // The tint plays no part in alpha. An opaque target stays at 255, and a fully transparent one
    // takes the source's opacity.
    out[3] = static_cast<int>(std::lround((a + ch(d, 24) * (1 - a)) * 255));
    return argb(out[3], out[0], out[1], out[2]);
}

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

TEST(PixelBlend, EveryCaseMatchesTheBlendWithinOneStep) {
    struct Case {
        uint32_t source, target;
        BlendParams params;
    };
    const uint32_t sources[] = {argb(0, 255, 0, 0),   argb(255, 12, 200, 99), argb(128, 255, 255, 255),
                                argb(1, 255, 0, 255), argb(254, 0, 0, 0),     argb(77, 10, 20, 30)};
    const uint32_t targets[] = {argb(255, 0, 0, 0), argb(255, 255, 255, 255), argb(0, 0, 0, 0), argb(90, 40, 220, 7)};
    std::vector<BlendParams> params;
    for (uint8_t opacity : {255, 128, 1, 0, 200}) {
        for (bool hasAlpha : {true, false}) {
            BlendParams p;
            p.opacity = opacity;
            p.sourceHasAlpha = hasAlpha;
            params.push_back(p);
            // The same p goes in a second time with its opacity and alpha flag kept, now with a
            // tint that drops red, roughly halves green and leaves blue.
            p.r = 0;
            p.g = 128;
            p.b = 255;
            params.push_back(p);
        }
    }
    for (uint32_t s : sources) {
        for (uint32_t d : targets) {
            for (const BlendParams& p : params) {
                // The blend writes over its target, so each run starts from a fresh copy of d.
                uint32_t out = d;
                engine::blendPixels({&out, 1, 1, 1}, {&s, 1, 1, 1}, 0, 0, p);
                const uint32_t want = reference(s, d, p);
                // Channels are compared one by one, from blue at shift 0 to alpha at 24, because
                // one step in red would be a difference of 65536 in the whole word.
                for (int shift = 0; shift < 32; shift += 8) {
                    int got = (out >> shift) & 0xff, exp = (want >> shift) & 0xff;
                    EXPECT_LE(std::abs(got - exp), 1)
                        << "source " << hex(s) << " target " << hex(d) << " opacity " << int(p.opacity) << " alpha "
                        << p.sourceHasAlpha << " colour " << int(p.r) << "," << int(p.g) << "," << int(p.b) << ": got "
                        << hex(out) << " want " << hex(want);
                }
            }
        }
    }
}

// No tolerance here, unlike the test above. The transparent source carries a colour of its own,
// which must not leak into the target.
TEST(PixelBlend, OpaqueAndTransparentPixelsAreExact) {
    BlendParams p;
    uint32_t out[3] = {argb(255, 1, 2, 3), argb(255, 1, 2, 3), argb(255, 1, 2, 3)};
    const uint32_t src[3] = {argb(255, 9, 8, 7), argb(0, 9, 8, 7), argb(128, 255, 255, 255)};
    engine::blendPixels({out, 3, 1, 3}, {src, 3, 1, 3}, 0, 0, p);
    EXPECT_EQ(out[0], argb(255, 9, 8, 7));
    EXPECT_EQ(out[1], argb(255, 1, 2, 3));
    // Green is 128 + 2 * 127/255 = 128.996 and blue 128 + 3 * 127/255 = 129.49, so both round to
    // 129.
    EXPECT_EQ(out[2], argb(255, 128, 129, 129));  // 255 * 128/255 + 1 * 127/255 ...
}

// A 4 x 3 target; the map shows each pixel's blue value (0 as a dot).
struct Grid {
    std::vector<uint32_t> px = std::vector<uint32_t>(12, argb(255, 0, 0, 0));
    engine::PixelBuffer buffer() { return {px.data(), 4, 3, 4}; }
    // Rows run top to bottom, each closed by a bar. Only blue values up to 9 come out as digits,
    // so tests draw with small ones.
    std::string map() const {
        std::string s;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x)
                s += static_cast<char>(px[static_cast<size_t>(y * 4 + x)] & 0xff
                                           ? '0' + (px[static_cast<size_t>(y * 4 + x)] & 0xff)
                                           : '.');
            s += '|';
        }
        return s;
    }
};
// Used as a 2 x 2 picture: 1 2 on the top row, 3 4 below.
const uint32_t kMarks[4] = {argb(255, 0, 0, 1), argb(255, 0, 0, 2), argb(255, 0, 0, 3), argb(255, 0, 0, 4)};

TEST(PixelBlend, CopiesAreClippedToTheTargetOnEverySide) {
    struct Case {
        int x, y;
        const char* expected;
    };
    // At (3, 2) only mark 1 lands inside, at (-1, -1) only mark 4. At (4, 0) nothing may show: an
    // unclipped copy would run on into the start of the next row.
    const Case cases[] = {
        {0, 0, "12..|34..|....|"},  {3, 2, "....|....|...1|"}, {-1, -1, "4...|....|....|"},
        {-2, 0, "....|....|....|"}, {4, 0, "....|....|....|"}, {1, 2, "....|....|.12.|"},
    };
    for (const Case& c : cases) {
        Grid g;
        engine::blendPixels(g.buffer(), {kMarks, 2, 2, 2}, c.x, c.y, BlendParams{});
        EXPECT_EQ(g.map(), c.expected) << c.x << "," << c.y;
    }
}

TEST(PixelBlend, FillsCoverThePixelsWhoseCentreTheyHoldAndBlend) {
    struct Case {
        double x0, y0, x1, y1;
        const char* expected;
    };
    // Pixel x has its centre at x + 0.5, so 1 to 3 holds 1.5 and 2.5 and fills columns 1 and 2. No
    // edge here falls exactly on a centre, so that case is left open.
    const Case cases[] = {
        {1, 0, 3, 2, ".55.|.55.|....|"},
        {1.2, 0.4, 1.8, 1.4, ".5..|....|....|"},  // holds the centre (1.5, 0.5) only
        {-5, 2, 9, 9, "....|....|5555|"},
        {2, 2, 2, 3, "....|....|....|"},  // no width
    };
    for (const Case& c : cases) {
        Grid g;
        engine::fillPixels(g.buffer(), c.x0, c.y0, c.x1, c.y1, 0, 0, 5, 255);
        EXPECT_EQ(g.map(), c.expected) << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1;
    }
    uint32_t px = argb(255, 0, 0, 0);
    // White at opacity 128 over black gives 128 in each colour, while alpha stays 255 (128 + 127).
    engine::fillPixels({&px, 1, 1, 1}, 0, 0, 1, 1, 255, 255, 255, 128);
    EXPECT_EQ(px, argb(255, 128, 128, 128));
}

}  // namespace
