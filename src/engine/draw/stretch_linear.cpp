#include "engine/draw/stretch_linear.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Two channels of a pixel in the two 32-bit halves of a word (blue and red, or green and
// alpha), so that one multiply weighs both: each half's sum stays below 2^22.
uint64_t spread(uint32_t p) { return (p & 0xFFu) | (uint64_t{(p >> 16) & 0xFFu} << 32); }

uint32_t mixFour(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
    const uint64_t w00 = (kFracOne - fx) * (kFracOne - fy), w01 = fx * (kFracOne - fy);
    const uint64_t w10 = (kFracOne - fx) * fy, w11 = fx * fy;
    const uint64_t br = spread(p00) * w00 + spread(p01) * w01 + spread(p10) * w10 + spread(p11) * w11;
    const uint64_t ga =
        spread(p00 >> 8) * w00 + spread(p01 >> 8) * w01 + spread(p10 >> 8) * w10 + spread(p11 >> 8) * w11;
    constexpr int kShift = 2 * kPrecision;
    return static_cast<uint32_t>(((br >> kShift) & 0xFF) | (((ga >> kShift) & 0xFF) << 8) |
                                 (((br >> (32 + kShift)) & 0xFF) << 16) | (((ga >> (32 + kShift)) & 0xFF) << 24));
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
        if (sw == 1) {
            for (int x = 0; x < w; ++x) out[x] = mixFour(row0[0], row0[0], row1[0], row1[0], weight[x], fracY);
            continue;
        }
#if defined(__SSE2__)
        // The same sums four channels at a time: each pair of neighbours down weighted into
        // 16-bit lanes (at most 255 x 128), then across by pairs of lanes into 32-bit sums.
        const __m128i zero = _mm_setzero_si128();
        const __m128i down0 = _mm_set1_epi16(static_cast<short>(kFracOne - fracY));
        const __m128i down1 = _mm_set1_epi16(static_cast<short>(fracY));
        for (int x = 0; x < w; ++x) {
            const int i = left[x];
            const __m128i top2 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + i)), zero);
            const __m128i bottom2 =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + i)), zero);
            const __m128i v = _mm_add_epi16(_mm_mullo_epi16(top2, down0), _mm_mullo_epi16(bottom2, down1));
            const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
            const int wx = static_cast<int>(weight[x]);
            const __m128i across = _mm_set1_epi32(static_cast<int>(kFracOne - wx) | (wx << 16));
            const __m128i sums = _mm_srli_epi32(_mm_madd_epi16(pairs, across), 2 * kPrecision);
            out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sums, zero), zero)));
        }
#else
        for (int x = 0; x < w; ++x) {
            const int i = left[x];
            out[x] = mixFour(row0[i], row0[i + 1], row1[i], row1[i + 1], weight[x], fracY);
        }
#endif
    }
    return true;
}

}  // namespace engine
