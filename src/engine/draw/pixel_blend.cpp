/*
 * Blends ARGB8888 rows onto a target buffer, from a source picture or from a single colour.
 * blendPixels and fillPixels work out which target pixels lie inside the buffer and its clip, then
 * pass each row to blendRow, which checks no bounds itself. blendRow picks a plain copy, an SSE2
 * loop over groups of four pixels, or the scalar loop, which also takes tinted rows and the pixels
 * left over. The vector and scalar forms must round alike, or a pixel's result would depend on its
 * place in the row. No state is kept between calls.
 */
#include "engine/draw/pixel_blend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// v / 255 rounded to the nearest, for v <= 255 * 255, on two channels at once (each in 16
// bits of its own, selected by mask).
inline uint32_t div255(uint32_t v, uint32_t mask) {
    // The largest channel, 65025, reaches 65153 here and at most 65407 after the next addition, so
    // the lower channel never carries into the upper one.
    v += 0x00800080u & mask;
    return ((v + ((v >> 8) & mask)) >> 8) & mask;
}

inline uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t v = a * b + 128;
    return (v + (v >> 8)) >> 8;
}

// One pixel of the blend; sp already coloured, a = its alpha times the opacity.
inline uint32_t blendOne(uint32_t sp, uint32_t a, uint32_t dp) {
    // Since a and inv add up to 255, each weighted sum stays within 255 * 255, the limit div255
    // needs. For source 200, target 100 and a = 128: 25600 + 12700 = 38300, which gives 150.
    const uint32_t inv = 255 - a;
    const uint32_t rb = div255((sp & 0x00ff00ffu) * a + (dp & 0x00ff00ffu) * inv, 0x00ff00ffu);
    const uint32_t g = div255(((sp >> 8) & 0xffu) * a + ((dp >> 8) & 0xffu) * inv, 0x000000ffu) << 8;
    // The second term is at most inv, so the sum cannot pass 255 and spill out of the alpha byte.
    const uint32_t alpha = a + mul255(dp >> 24, inv);
    return (alpha << 24) | rb | g;
}

inline uint32_t colour(uint32_t sp, const BlendParams& p) {
    const uint32_t r = mul255((sp >> 16) & 0xffu, p.r), g = mul255((sp >> 8) & 0xffu, p.g), b = mul255(sp & 0xffu, p.b);
    return (sp & 0xff000000u) | (r << 16) | (g << 8) | b;
}

// The scalar form of one run: every case.
void blendRowScalar(uint32_t* dst, const uint32_t* src, int n, const BlendParams& p) {
    const bool white = p.r == 255 && p.g == 255 && p.b == 255;
    const uint32_t opacity = p.opacity;
    for (int i = 0; i < n; ++i) {
        uint32_t sp = src[i];
        // Without source alpha the top byte is ignored, whatever it holds.
        uint32_t a = p.sourceHasAlpha ? sp >> 24 : 255;
        if (opacity != 255) a = mul255(a, opacity);
        // A low alpha can also round to 0 under the opacity, as 1 x 127 does; the target pixel
        // then stays as it is.
        if (a == 0) continue;
        if (!white) sp = colour(sp, p);
        if (a == 255) {
            dst[i] = sp | 0xff000000u;
            continue;
        }
        dst[i] = blendOne(sp, a, dst[i]);
    }
}

#if defined(__SSE2__)
// (v + 128) / 255 rounded, on 16-bit lanes holding at most 255 * 255.
inline __m128i div255x8(__m128i v) {
    // The lanes are unsigned: sums above 32767 are fine because the shifts are logical and the
    // total stays below 65536.
    v = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

// Four pixels of the uncoloured blend. With the source alpha lane set to 255 the same
// formula gives the alpha: 255 a + target alpha (255 - a), over 255.
inline __m128i blend4(__m128i s, __m128i d, bool sourceHasAlpha, uint32_t opacity) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = sourceHasAlpha ? _mm_srli_epi32(s, 24) : _mm_set1_epi32(255);
    if (opacity != 255) a = div255x8(_mm_mullo_epi16(a, _mm_set1_epi16(static_cast<short>(opacity))));
    // Widening to 16-bit lanes gives four channels per pixel, so the alpha is repeated here and
    // again by the unpack to line up with them.
    const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // each pixel's alpha twice
    const __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
    const __m128i full = _mm_set1_epi16(255);
    // With a = 128 over an opaque target, the alpha lane gives (255 * 128 + 255 * 127) / 255 =
    // 255, the same as blendOne's separate alpha sum.
    const __m128i sOpaque = _mm_or_si128(s, _mm_set1_epi32(static_cast<int>(0xff000000u)));
    const __m128i sLo = _mm_unpacklo_epi8(sOpaque, zero), sHi = _mm_unpackhi_epi8(sOpaque, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    const __m128i lo =
        div255x8(_mm_add_epi16(_mm_mullo_epi16(sLo, aLo), _mm_mullo_epi16(dLo, _mm_sub_epi16(full, aLo))));
    const __m128i hi =
        div255x8(_mm_add_epi16(_mm_mullo_epi16(sHi, aHi), _mm_mullo_epi16(dHi, _mm_sub_epi16(full, aHi))));
    return _mm_packus_epi16(lo, hi);
}
#endif

// Blends n source pixels onto dst.
void blendRow(uint32_t* dst, const uint32_t* src, int n, const BlendParams& p) {
    const bool white = p.r == 255 && p.g == 255 && p.b == 255;
    if (!p.sourceHasAlpha && p.opacity == 255 && white) {
        // The alpha byte is forced to 255 because a source declared without alpha may hold
        // anything there.
        for (int i = 0; i < n; ++i) dst[i] = src[i] | 0xff000000u;
        return;
    }
#if defined(__SSE2__)
    if (white) {
        int i = 0;
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            if (p.sourceHasAlpha) {
                // Runs of transparent pixels (the space around glyphs) cost one test.
                const int transparent =
                    _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), _mm_setzero_si128()));
                // Holds at any opacity, since zero alpha times the opacity is still zero.
                if (transparent == 0xffff) continue;
                // Below full opacity even opaque source pixels must mix with the target, so the
                // straight store is limited to 255.
                if (p.opacity == 255) {
                    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask));
                    if (opaque == 0xffff) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                        continue;
                    }
                }
            }
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend4(s, d, p.sourceHasAlpha, p.opacity));
        }
        // The last one to three pixels go through the scalar form, as a full load would run past
        // the row's end.
        if (i < n) blendRowScalar(dst + i, src + i, n - i, p);
        return;
    }
#endif
    blendRowScalar(dst, src, n, p);
}

}  // namespace

void blendPixels(const PixelBuffer& target, const ConstPixelBuffer& source, int x, int y, const BlendParams& params) {
    if (params.opacity == 0) return;
    const int cx0 = std::max(0, target.clipX0), cy0 = std::max(0, target.clipY0);
    const int cx1 = std::min(target.width, target.clipX1), cy1 = std::min(target.height, target.clipY1);
    // The clip is moved into source coordinates. A source 10 wide at x = -3 on an unclipped target
    // 8 wide gives sx0 = 3 and sx1 = min(10, 11) = 10, so seven pixels land on columns 0 to 6.
    const int sx0 = std::max(0, cx0 - x), sy0 = std::max(0, cy0 - y);
    const int sx1 = std::min(source.width, cx1 - x), sy1 = std::min(source.height, cy1 - y);
    if (sx0 >= sx1 || sy0 >= sy1) return;
    for (int sy = sy0; sy < sy1; ++sy) {
        const uint32_t* src = source.pixels + static_cast<std::ptrdiff_t>(sy) * source.pitchPixels + sx0;
        uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(sy + y) * target.pitchPixels + (sx0 + x);
        blendRow(dst, src, sx1 - sx0, params);
    }
}

namespace {

// Target pixels whose centre lies in [from, to), within [low, high).
void centresWithin(double from, double to, int low, int high, int& first, int& end) {
    // Pixel i has its centre at i + 0.5, so both bounds are ceil(edge - 0.5). From 1.5 to 3.5
    // gives first 1 and end 3: pixels 1 and 2. Rectangles that share an edge therefore neither
    // overlap nor leave a gap between them.
    first = std::max(low, static_cast<int>(std::ceil(from - 0.5)));
    end = std::min(high, static_cast<int>(std::ceil(to - 0.5)));
}

}  // namespace

void fillPixels(const PixelBuffer& target, double x0, double y0, double x1, double y1, uint8_t r, uint8_t g, uint8_t b,
                uint8_t alpha) {
    // Written as negated comparisons so that a NaN edge is rejected too, before it is converted to
    // an integer.
    if (alpha == 0 || !(x1 > x0) || !(y1 > y0)) return;
    int tx0, tx1, ty0, ty1;
    centresWithin(x0, x1, std::max(0, target.clipX0), std::min(target.width, target.clipX1), tx0, tx1);
    centresWithin(y0, y1, std::max(0, target.clipY0), std::min(target.height, target.clipY1), ty0, ty1);
    // A rectangle lying between two centres, such as 1.6 to 2.4, covers no pixel. Returning here
    // also keeps a negative width from becoming a huge row size below.
    if (tx0 >= tx1 || ty0 >= ty1) return;
    const uint32_t pixel = (uint32_t{alpha} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    // A row of the colour, blended like a copy's row.
    const std::vector<uint32_t> row(static_cast<size_t>(tx1 - tx0), pixel);
    // The defaults (full opacity, white, source alpha used) suffice because the colour and its
    // alpha are already in the row's pixels.
    BlendParams params;
    for (int ty = ty0; ty < ty1; ++ty) {
        uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(ty) * target.pitchPixels + tx0;
        blendRow(dst, row.data(), tx1 - tx0, params);
    }
}

}  // namespace engine
