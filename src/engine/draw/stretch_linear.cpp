#include "engine/draw/stretch_linear.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

constexpr int kPrecision = 7;  // bits of each weight
constexpr uint32_t kFracOne = 1u << kPrecision;
constexpr int64_t kFpOne = int64_t{1} << 16;

// The source position of the first target pixel's centre and the step between centres, in
// 16.16 fixed point, less half a pixel (so the integer part is the left of the two sources).
struct Axis {
    int64_t start = 0, step = 0;
    int leftPad = 0, rightPad = 0;  // target pixels before the first source centre / past the last
};

Axis axisFor(int sourceCount, int targetCount) {
    Axis a;
    a.step = (int64_t{sourceCount} << 16) / targetCount;
    // Half a step, rounded as pixman rounds it: (step + 1) / 2 for these values.
    const int64_t half = kFpOne / 2;
    int64_t x0 = a.step * (half >> 16) + ((a.step * (half & 0xFFFF) + 0x8000) >> 16);
    x0 -= half;
    a.start = x0;
    int64_t at = x0;
    for (int i = 0; i < targetCount; ++i, at += a.step) {
        if (at < 0)
            ++a.leftPad;
        else if ((at >> 16) > sourceCount - 2)
            ++a.rightPad;
    }
    return a;
}

uint32_t fracOf(int64_t fp) { return static_cast<uint32_t>(fp >> (16 - kPrecision)) & (kFracOne - 1); }

// Each channel of the four pixels around a point, weighted by the point's fractions across
// (fx) and down (fy), all products summed before the one shift: no rounding in between.
uint32_t mixFour(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
    const uint32_t w00 = (kFracOne - fx) * (kFracOne - fy), w01 = fx * (kFracOne - fy);
    const uint32_t w10 = (kFracOne - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = (((p00 >> shift) & 0xFF) * w00 + ((p01 >> shift) & 0xFF) * w01 +
                            ((p10 >> shift) & 0xFF) * w10 + ((p11 >> shift) & 0xFF) * w11) >>
                           (2 * kPrecision);
        out |= (v & 0xFF) << shift;
    }
    return out;
}

}  // namespace

bool stretchLinear(const ConstPixelBuffer& source, const PixelBuffer& target, int w, int h) {
    if (w <= 0 || h <= 0 || source.width <= 0 || source.height <= 0 || target.width < w || target.height < h ||
        w > 65535 || h > 65535 || source.width > 65535 || source.height > 65535)
        return false;
    const int sw = source.width, sh = source.height;
    const Axis ax = axisFor(sw, w), ay = axisFor(sh, h);
    // Each column's left source and weight, once for all rows. A source one pixel wide holds
    // its one column (the pair is that pixel twice).
    std::vector<int> left(static_cast<size_t>(w));
    std::vector<uint32_t> weight(static_cast<size_t>(w));
    int64_t fx = ax.start + int64_t{ax.leftPad} * ax.step;
    for (int x = 0; x < w; ++x) {
        if (x < ax.leftPad) {
            left[x] = 0;
            weight[x] = 0;
        } else if (x >= w - ax.rightPad) {
            left[x] = sw - 2;
            weight[x] = kFracOne;
        } else {
            left[x] = static_cast<int>(fx >> 16);
            weight[x] = fracOf(fx);
            fx += ax.step;
        }
    }
    int64_t fy = ay.start;
    for (int y = 0; y < h; ++y, fy += ay.step) {
        const bool inside = !(y < ay.leftPad || y > h - 1 - ay.rightPad);
        const int top = inside ? static_cast<int>(fy >> 16) : (y < ay.leftPad ? 0 : sh - 1);
        const uint32_t fracY = inside ? fracOf(fy) : 0;
        const uint32_t* row0 = source.pixels + static_cast<ptrdiff_t>(top) * source.pitchPixels;
        const uint32_t* row1 = inside ? row0 + source.pitchPixels : row0;
        uint32_t* out = target.pixels + static_cast<ptrdiff_t>(y) * target.pitchPixels;
        for (int x = 0; x < w; ++x) {
            int i0 = left[x], i1 = left[x] + 1;
            if (sw == 1) i0 = i1 = 0;
            if (i0 < 0) i0 = 0;
            out[x] = mixFour(row0[i0], row0[i1], row1[i0], row1[i1], weight[x], fracY);
        }
    }
    return true;
}

}  // namespace engine
