/*
 * Fills, stretches and samples straight into a caller's ARGB pixel array, each call finished when
 * it returns. Rectangles and sampled pictures go through the shared fill and blend loops on a view
 * confined to the current clip. Polygons and turned quads share one scanline sweep: takeEdges
 * loads and sorts the edges, then spansOnRow is called for increasing rows and leaves paired
 * crossings to fill or sample between. The edge lists, the sampled row and the stretched copy are
 * members reused between calls, so one target cannot run two sweeps at once.
 */
#include "engine/draw/software_target.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/stretch_linear.h"

namespace engine {

namespace {

// A copy's opacity and colour, as pixel_blend.h takes them; blend false: copied as it is.
BlendParams blendOf(const Rgba8& mod, bool blend) {
    BlendParams bp;
    bp.opacity = mod.a;
    bp.r = mod.r;
    bp.g = mod.g;
    bp.b = mod.b;
    bp.sourceHasAlpha = blend;
    return bp;
}

// The software target's texture: the pixels it was made from, which outlive it.
struct SoftwareTexture : TargetTexture {
    ConstPixelBuffer pixels;
};

}  // namespace

SoftwareTarget::SoftwareTarget(uint32_t* pixels, int width, int height) {
    // The last value is the pitch: rows follow each other without a gap, so it equals the width.
    m_buffer = PixelBuffer{pixels, width, height, width};
}

PixelBuffer SoftwareTarget::clipped() const { return m_clipping ? clippedTo(m_buffer, m_clip) : m_buffer; }

void SoftwareTarget::setClip(const PixelRect* clip) {
    m_clipping = clip != nullptr;
    // Without a clip the old rectangle stays in m_clip, and only m_clipping tells whether it
    // counts.
    if (clip) m_clip = *clip;
}

void SoftwareTarget::clear(const Rgba8& c) {
    // A clear replaces every pixel of the clip, whatever its alpha.
    const PixelBuffer b = clipped();
    const int x0 = std::max(0, b.clipX0), x1 = std::min(b.width, b.clipX1);
    const int y0 = std::max(0, b.clipY0), y1 = std::min(b.height, b.clipY1);
    // Alpha goes in the top byte, then red, green and blue: opaque black becomes 0xFF000000.
    const uint32_t argb = (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    for (int y = y0; y < y1; ++y)
        std::fill(b.pixels + static_cast<ptrdiff_t>(y) * b.pitchPixels + x0,
                  b.pixels + static_cast<ptrdiff_t>(y) * b.pitchPixels + x1, argb);
}

void SoftwareTarget::fillRect(float x, float y, float w, float h, const Rgba8& c) {
    // Written as negations so that a NaN size is turned away along with zero and negative ones.
    if (!(w > 0) || !(h > 0)) return;
    fillPixels(clipped(), x, y, static_cast<double>(x) + w, static_cast<double>(y) + h, c.r, c.g, c.b, c.a);
}

// Starts a new sweep: it must run before the first spansOnRow of a shape, since it also resets the
// active list and the next edge left by the previous one.
void SoftwareTarget::takeEdges(const std::vector<TargetPoint>* const* contours, int count) {
    // An edge counts on the rows whose centres lie in [its top, its bottom): a vertex shared by
    // two edges is crossed once, and a horizontal edge never.
    m_edges.clear();
    m_active.clear();
    m_nextEdge = 0;
    for (int c = 0; c < count; ++c) {
        const std::vector<TargetPoint>& pts = *contours[c];
        const size_t n = pts.size();
        // Fewer than three points enclose nothing; an empty hole drops out here.
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
            const TargetPoint& p = pts[i];
            // The last point joins back to the first, so each contour is closed and crosses a row
            // an even number of times.
            const TargetPoint& q = pts[(i + 1) % n];
            // Leaving out horizontal edges also keeps the division by the edge's height in
            // spansOnRow from being by zero.
            if (p.y == q.y) continue;
            m_edges.push_back(Edge{p.x, p.y, q.x, q.y, std::min<double>(p.y, q.y), std::max<double>(p.y, q.y)});
        }
    }
    // Sorted by top, the edges can be activated with one advancing index that stops at the first
    // edge starting below the row.
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
}

void SoftwareTarget::spansOnRow(int y) {
    // Rows are tested at their centres: an edge from y 2 to y 5 counts on rows 2, 3 and 4, whose
    // centres are 2.5, 3.5 and 4.5.
    const double yc = y + 0.5;
    while (m_nextEdge < m_edges.size() && m_edges[m_nextEdge].top <= yc) m_active.push_back(m_nextEdge++);
    m_crossings.clear();
    size_t kept = 0;
    for (size_t k = 0; k < m_active.size(); ++k) {
        const Edge& e = m_edges[m_active[k]];
        if (e.bottom <= yc) continue;  // passed: no later row crosses it
        // Compacts the list in place; kept never passes k, so no unread entry is overwritten.
        m_active[kept++] = m_active[k];
        // Where the edge meets the row's centre line: from (10, 0) to (14, 8) on row 1, 10 + 1.5 *
        // 4 / 8 = 10.75.
        m_crossings.push_back(e.px + (yc - e.py) * (e.qx - e.px) / (e.qy - e.py));
    }
    m_active.resize(kept);
    // Outline and hole crossings are sorted together, which makes the pairs even-odd: an outline
    // at 2 and 12 with a hole at 5 and 9 gives the spans 2 to 5 and 9 to 12.
    std::sort(m_crossings.begin(), m_crossings.end());
}

void SoftwareTarget::fillPolygon(const std::vector<TargetPoint>& outline, const std::vector<TargetPoint>& hole,
                                 const Rgba8& c) {
    if (outline.size() < 3 || c.a == 0) return;
    float top = outline[0].y, bottom = outline[0].y;
    for (const TargetPoint& p : outline) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const PixelBuffer b = clipped();
    // The sweep may start below the shape's top when clipped: the first spansOnRow takes in the
    // edges above and drops those already passed.
    const int first = std::max({0, b.clipY0, static_cast<int>(std::floor(top))});
    const int last = std::min({b.height, b.clipY1, static_cast<int>(std::ceil(bottom)) + 1});
    const std::vector<TargetPoint>* contours[2] = {&outline, &hole};
    takeEdges(contours, 2);
    for (int y = first; y < last; ++y) {
        spansOnRow(y);
        for (size_t i = 0; i + 1 < m_crossings.size(); i += 2)
            fillPixels(b, m_crossings[i], y, m_crossings[i + 1], y + 1, c.r, c.g, c.b, c.a);
    }
}

std::unique_ptr<TargetTexture> SoftwareTarget::makeTexture(const Pixels& pixels) {
    if (pixels.empty()) return nullptr;
    auto t = std::make_unique<SoftwareTexture>();
    // Only a view is stored, so making a texture copies no pixels.
    t->pixels = pixels.source();
    return t;
}

void SoftwareTarget::copy(TargetTexture& texture, float x, float y, float w, float h, const Rgba8& mod, bool blend) {
    // The cast is unchecked: the texture must come from this class's makeTexture.
    const ConstPixelBuffer& source = static_cast<SoftwareTexture&>(texture).pixels;
    // Position and size are rounded apart, so x 1.4 with width 2.3 covers pixels 1 and 2, though
    // its right edge is at 3.7.
    const int dx = static_cast<int>(std::lround(x)), dy = static_cast<int>(std::lround(y));
    const int dw = static_cast<int>(std::lround(w)), dh = static_cast<int>(std::lround(h));
    if (dw <= 0 || dh <= 0) return;
    const BlendParams bp = blendOf(mod, blend);
    if (dw == source.width && dh == source.height) {
        blendPixels(clipped(), source, dx, dy, bp);
        return;
    }
    if (m_stretched.width() < dw || m_stretched.height() < dh) {
        const int roomW = std::max(dw, m_stretched.width()), roomH = std::max(dh, m_stretched.height());
        // The old room is freed before the new one is allocated, so the two are never held
        // together.
        m_stretched = Pixels();
        m_stretched = Pixels(roomW, roomH);
        if (m_stretched.empty()) return;
    }
    if (!stretchLinear(source, m_stretched.target(), dw, dh)) return;
    // The stretched picture fills only the top-left dw x dh of the room, so the pitch is the
    // room's width, not dw.
    blendPixels(clipped(), ConstPixelBuffer{m_stretched.data(), dw, dh, m_stretched.width()}, dx, dy, bp);
    // Large room is not kept: a picture rarely changes size every frame.
    if (static_cast<long>(m_stretched.width()) * m_stretched.height() > 256L * 1024L) m_stretched = Pixels();
}

void SoftwareTarget::copyQuad(TargetTexture& texture, const TargetPoint corners[4], const Rgba8& mod, bool blend) {
    const ConstPixelBuffer& source = static_cast<SoftwareTexture&>(texture).pixels;
    if (source.width <= 0 || source.height <= 0 || mod.a == 0) return;
    // The parallelogram is the texture's box under an affine map: its top-left at corner 0,
    // the texture's width along corner 1 - corner 0, its height along corner 3 - corner 0.
    // A pixel centre (px, py) maps back to the texture point (u, v) by that map's inverse.
    const double ox = corners[0].x, oy = corners[0].y;
    // Target pixels moved per texel along the texture's width. Corner 2 takes no part in the map;
    // it only shapes the outline.
    const double ux = (static_cast<double>(corners[1].x) - ox) / source.width;
    const double uy = (static_cast<double>(corners[1].y) - oy) / source.width;
    const double vx = (static_cast<double>(corners[3].x) - ox) / source.height;
    const double vy = (static_cast<double>(corners[3].y) - oy) / source.height;
    const double det = ux * vy - uy * vx;
    if (!(std::abs(det) > 1e-12)) return;  // a quad with no area shows nothing
    // The inverse of the 2 x 2 map. For a quarter turn with u = (0, 1) and v = (-1, 0), det is 1,
    // and a point gives u = py, v = -px.
    const double iux = vy / det, iuy = -vx / det, ivx = -uy / det, ivy = ux / det;
    const std::vector<TargetPoint> outline(corners, corners + 4);
    const std::vector<TargetPoint> none;
    const std::vector<TargetPoint>* contours[2] = {&outline, &none};
    float top = corners[0].y, bottom = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, corners[i].y);
        bottom = std::max(bottom, corners[i].y);
    }
    const PixelBuffer b = clipped();
    const int first = std::max({0, b.clipY0, static_cast<int>(std::floor(top))});
    const int last = std::min({b.height, b.clipY1, static_cast<int>(std::ceil(bottom)) + 1});
    const int sw = source.width, sh = source.height;
    auto texel = [&](int tx, int ty) {
        // Beyond the border the edge texel repeats, as filtering near a side reaches half a texel
        // outside.
        tx = std::clamp(tx, 0, sw - 1);
        ty = std::clamp(ty, 0, sh - 1);
        return source.pixels[static_cast<ptrdiff_t>(ty) * source.pitchPixels + tx];
    };
    const BlendParams bp = blendOf(mod, blend);
    takeEdges(contours, 1);
    for (int y = first; y < last; ++y) {
        spansOnRow(y);
        for (size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
            // The pixels whose centres lie in [x0, x1), within the clip.
            int x0 = static_cast<int>(std::ceil(m_crossings[i] - 0.5));
            // Crossings at 2.5 and 5.5 give pixels 2, 3 and 4: a centre on the left crossing is
            // in, one on the right is out.
            int x1 = static_cast<int>(std::ceil(m_crossings[i + 1] - 0.5));
            // Clipped before the sampling start is worked out from x0, so a clip does not shift
            // the picture.
            x0 = std::max({x0, 0, b.clipX0});
            x1 = std::min({x1, b.width, b.clipX1});
            if (x1 <= x0) continue;
            m_row.resize(static_cast<size_t>(x1 - x0));
            // Texel centres at half-integers: (s, t) is the texel space point less half a
            // texel, in 1/256ths, stepping along the row.
            const double px = x0 + 0.5 - ox, py = y + 0.5 - oy;
            // At u = 0.5, the centre of texel 0, s is 0 and texel 0 counts alone; at u = 1 it is
            // 128, half of texel 0 and half of texel 1.
            double s = ((iux * px + iuy * py) - 0.5) * 256, t = ((ivx * px + ivy * py) - 0.5) * 256;
            const double ds = iux * 256, dt = ivx * 256;
            for (int x = x0; x < x1; ++x, s += ds, t += dt) {
                const int fs = static_cast<int>(std::floor(s + 0.5)), ft = static_cast<int>(std::floor(t + 0.5));
                // The shift rounds down for negative values too: -64 gives texel -1 with weight
                // 192 towards texel 0.
                const int tx = fs >> 8, ty = ft >> 8;
                const uint32_t wx = static_cast<uint32_t>(fs & 255), wy = static_cast<uint32_t>(ft & 255);
                const uint32_t p[4] = {texel(tx, ty), texel(tx + 1, ty), texel(tx, ty + 1), texel(tx + 1, ty + 1)};
                // The four weights add up to 65536, hence the shifts by 16 below, with 32768 added
                // to round.
                const uint32_t w4[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
                uint32_t out = 0;
                if ((p[0] & p[1] & p[2] & p[3]) >> 24 == 0xFF) {
                    // All four opaque: a plain weighted sum.
                    uint32_t r = 0, g = 0, bl = 0;
                    for (int k = 0; k < 4; ++k) {
                        r += w4[k] * ((p[k] >> 16) & 0xFF);
                        g += w4[k] * ((p[k] >> 8) & 0xFF);
                        bl += w4[k] * (p[k] & 0xFF);
                    }
                    out = 0xFF000000u | (((r + 32768) >> 16) << 16) | (((g + 32768) >> 16) << 8) | ((bl + 32768) >> 16);
                } else {
                    // Weighted by alpha (premultiplied), then straight again.
                    uint64_t a = 0, r = 0, g = 0, bl = 0;
                    for (int k = 0; k < 4; ++k) {
                        const uint64_t wa = uint64_t{w4[k]} * (p[k] >> 24);
                        a += wa;
                        r += wa * ((p[k] >> 16) & 0xFF);
                        g += wa * ((p[k] >> 8) & 0xFF);
                        bl += wa * (p[k] & 0xFF);
                    }
                    // Four wholly transparent texels leave the pixel at 0 and avoid dividing by
                    // zero.
                    if (a > 0) {
                        const uint32_t alpha = static_cast<uint32_t>((a + 32768) >> 16);
                        // Dividing by the summed alpha restores the colour: opaque red and a
                        // transparent texel, half each, give alpha 128 with red still 255.
                        out = (alpha << 24) | (static_cast<uint32_t>((r + a / 2) / a) << 16) |
                              (static_cast<uint32_t>((g + a / 2) / a) << 8) | static_cast<uint32_t>((bl + a / 2) / a);
                    }
                }
                m_row[static_cast<size_t>(x - x0)] = out;
            }
            // Blended before the next span reuses m_row; the tint and opacity are applied here,
            // not while sampling.
            blendPixels(b, ConstPixelBuffer{m_row.data(), x1 - x0, 1, x1 - x0}, x0, y, bp);
        }
    }
}

}  // namespace engine
