#include "engine/draw/stage_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/draw/pixel_blend.h"
#include "engine/draw/stretch_linear.h"

namespace engine {

namespace {

constexpr uint64_t kTextKeepDraws = 120;     // a text line not drawn in this many draws is dropped
constexpr uint64_t kPictureKeepDraws = 600;  // pictures are fewer and dearer to decode
constexpr uint64_t kSweepEvery = 60;

uint8_t toByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0));
}

Rgba8 toRgba(const Color& c, double alpha = 1.0) {
    return Rgba8{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a * alpha)};
}

TargetPoint apply(const Affine& p, double x, double y) {
    return TargetPoint{static_cast<float>(p.a * x + p.c * y + p.tx), static_cast<float>(p.b * x + p.d * y + p.ty)};
}

// The largest scaled copy a picture gets (pixels); larger sizes are drawn by the target.
constexpr long kLargestCopy = 4096L * 4096L;

// The cache key of a picture's copy at w x h pixels with a tint.
std::string copyKey(const std::string& file, int w, int h, const Rgba8& tint) {
    char size[64];
    std::snprintf(size, sizeof size, "\x1f%dx%d\x1f%02x%02x%02x%02x", w, h, tint.r, tint.g, tint.b, tint.a);
    return file + size;
}

// No rotation, shear or flip: the object maps to an upright pixel rectangle.
bool isUpright(const Affine& p) { return std::abs(p.b) < 1e-9 && std::abs(p.c) < 1e-9 && p.a > 0 && p.d > 0; }

// Turned by quarter turns or flipped, not sheared: the box's sides stay along the axes.
bool isQuarterTurn(const Affine& p) {
    return (std::abs(p.b) < 1e-9 && std::abs(p.c) < 1e-9) || (std::abs(p.a) < 1e-9 && std::abs(p.d) < 1e-9);
}

// The outline of a box with rounded corners, clockwise from the top-left arc; four points
// (the corners) when segments is 0.
void roundedOutline(double x0, double y0, double x1, double y1, double radius, int segments, std::vector<Point>& out) {
    out.clear();
    if (segments <= 0 || radius <= 0) {
        out = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        return;
    }
    const double cx[4] = {x0 + radius, x1 - radius, x1 - radius, x0 + radius};
    const double cy[4] = {y0 + radius, y0 + radius, y1 - radius, y1 - radius};
    const double start[4] = {M_PI, 1.5 * M_PI, 0, 0.5 * M_PI};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= segments; ++i) {
            double t = start[corner] + (M_PI / 2) * i / segments;
            out.push_back({cx[corner] + radius * std::cos(t), cy[corner] + radius * std::sin(t)});
        }
    }
}

// FNV-1a over the bytes of plain values, for the signatures of what is drawn.
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
void mixBytes(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
}
template <typename T>
void mix(uint64_t& h, const T& v) {
    mixBytes(h, &v, sizeof v);
}
void mix(uint64_t& h, const std::string& s) {
    mix(h, s.size());
    mixBytes(h, s.data(), s.size());
}
void mix(uint64_t& h, const Color& c) {
    mix(h, c.r);
    mix(h, c.g);
    mix(h, c.b);
    mix(h, c.a);
}

}  // namespace

StageRenderer::StageRenderer(DrawTarget& target, FontLibrary& fonts, PictureLibrary& pictures,
                             std::function<void(const std::string&)> console)
    : m_target(target), m_fonts(fonts), m_pictures(pictures), m_console(std::move(console)) {
    m_software = m_target.software();
    m_direct = m_software && m_target.pixels().pixels != nullptr;
}

StageRenderer::~StageRenderer() {
    for (auto& [k, t] : m_pictureCache) release(t);
    for (auto& [k, t] : m_textCache) release(t);
}

void StageRenderer::prefetch(const std::string& fullPath, const ContentArea& area, double width, double height) {
    const std::string file = m_pictures.variantFor(fullPath, area.imageSuffix());
    // The software renderer draws an upright picture of another size from a scaled copy: the
    // size it will be drawn at (as drawImage rounds it) has its copy made on the worker too.
    int copyW = 0, copyH = 0;
    if (m_software && width > 0 && height > 0) {
        copyW = static_cast<int>(std::lround(area.scale * width));
        copyH = static_cast<int>(std::lround(area.scale * height));
        if (static_cast<long>(copyW) * copyH > kLargestCopy) copyW = copyH = 0;
    }
    auto it = m_pictureCache.find(file);
    if (it != m_pictureCache.end() && it->second.generation == m_pictures.generationOf(file)) {
        // Held: it is about to be shown, so neither it nor its copy goes meanwhile. One whose
        // full-size pixels went (only a copy was drawn) is held for the size of that copy
        // only: for another size it is decoded (and scaled) ahead again.
        auto copy = copyW > 0 ? m_pictureCache.find(copyKey(file, copyW, copyH, Rgba8{})) : m_pictureCache.end();
        if (copy != m_pictureCache.end()) copy->second.lastUsed = m_drawNumber;
        if (!it->second.dropped || copy != m_pictureCache.end()) {
            it->second.lastUsed = m_drawNumber;
            return;
        }
    }
    m_pictures.prefetch(file, m_drawNumber, copyW, copyH);
}

RenderStats StageRenderer::stats() const {
    RenderStats s = m_stats;
    s.picturesDecoded = m_pictures.decodeCount();
    s.picturesDecodedInDraws = m_pictures.decodesOnGameThread();
    s.cachedTexts = m_textCache.size();
    s.cachedPictures = m_pictureCache.size();
    return s;
}

namespace {

constexpr int kCoverMargin = 2;     // pixels around a draw call's box: filtering and rounding
constexpr long kMergeSlack = 4096;  // pixels two damaged rectangles may waste when joined
constexpr size_t kMostRects = 6;    // damaged rectangles drawn apart; more are joined
// A draw whose damage covers more of the target than this draws it whole (cheaper than
// finding what lies under each rectangle).
constexpr long kWholeDrawPercent = 70;

bool emptyRect(const PixelRect& r) { return r.empty(); }
bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}
// The overlap of a and b into out (which may be either); false, out empty, when there is none.
bool intersect(const PixelRect& a, const PixelRect& b, PixelRect& out) {
    if (a.empty() || b.empty()) {
        out = PixelRect{};
        return false;
    }
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return !out.empty();
}
long areaOf(const PixelRect& r) { return emptyRect(r) ? 0 : static_cast<long>(r.w) * r.h; }

// Adds a damaged rectangle to a few disjoint ones: joined with any it overlaps or lies close
// to, and with the one it grows least once there are enough.
void addDamage(std::vector<PixelRect>& rects, PixelRect r) {
    if (emptyRect(r)) return;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const PixelRect u = unite(rects[i], r);
            if (overlaps(rects[i], r) || areaOf(u) <= areaOf(rects[i]) + areaOf(r) + kMergeSlack) {
                r = u;
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                joined = true;
                break;
            }
        }
        if (!joined && rects.size() >= kMostRects) {
            size_t best = 0;
            long growth = -1;
            for (size_t i = 0; i < rects.size(); ++i) {
                const long g = areaOf(unite(rects[i], r)) - areaOf(rects[i]);
                if (growth < 0 || g < growth) {
                    growth = g;
                    best = i;
                }
            }
            r = unite(rects[best], r);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best));
            joined = true;
        }
    }
    rects.push_back(r);
}

}  // namespace

void StageRenderer::draw(Stage& stage, const ContentArea& area, bool whole) {
    m_area = area;
    ++m_drawNumber;
    ++m_stats.frames;
    m_drawnRects.clear();
    m_items.clear();
    collect(stage.root(), 1.0, false, PixelRect{0, 0, 0, 0});
    int tw = 0, th = 0;
    m_target.outputSize(tw, th);
    const PixelRect all{0, 0, tw, th};
    uint64_t areaSignature = kFnvOffset;
    mix(areaSignature, tw);
    mix(areaSignature, th);
    mix(areaSignature, m_area.scale);
    mix(areaSignature, m_area.screenOriginX);
    mix(areaSignature, m_area.screenOriginY);
    mix(areaSignature, std::string(m_area.imageSuffix()));
    if (areaSignature == 0) areaSignature = 1;  // 0 stands for "nothing drawn yet"
    whole = whole || !m_direct || areaSignature != m_areaSignature;
    m_areaSignature = areaSignature;

    std::vector<PixelRect> damage;
    findDamage(damage, !whole);
    if (!whole) {
        long total = 0;
        for (PixelRect& r : damage) {
            intersect(r, all, r);
            total += areaOf(r);
        }
        whole = total * 100 > areaOf(all) * kWholeDrawPercent;
    }
    if (whole) {
        ++m_stats.wholeDraws;
        setClip(false, all);
        m_target.clear(Rgba8{0, 0, 0, 255});
        for (Item& item : m_items) drawItem(item, nullptr);
        m_drawnRects.push_back(all);
        m_stats.pixelsDrawn += static_cast<uint64_t>(areaOf(all));
    } else {
        bool drew = false;
        for (const PixelRect& r : damage) {
            if (emptyRect(r)) continue;
            drew = true;
            // Cleared to the black of a whole draw, then everything over it drawn again.
            setClip(true, r);
            m_target.flush();
            fillPixels(directTarget(), r.x, r.y, r.x + r.w, r.y + r.h, 0, 0, 0, 255);
            for (Item& item : m_items)
                if (overlaps(item.box, r)) drawItem(item, &r);
            m_drawnRects.push_back(r);
            m_stats.pixelsDrawn += static_cast<uint64_t>(areaOf(r));
        }
        if (drew) ++m_stats.partialDraws;
    }
    setClip(false, all);
    m_target.flush();
    m_lastItems.swap(m_items);
    m_lastIndex.clear();
    for (size_t i = 0; i < m_lastItems.size(); ++i) m_lastIndex.emplace(m_lastItems[i].obj, i);
    if (m_software) dropOriginals();
    if (m_drawNumber % kSweepEvery == 0) sweepCaches();
}

// Visits what a draw shows, in paint order, by the rules of the drawing: invisible subtrees
// and those at opacity 0 are skipped, a clipping group's children are cut to its box and those
// wholly outside it are skipped.
void StageRenderer::collect(const DisplayObject& obj, double parentAlpha, bool clipped, const PixelRect& clip) {
    if (!obj.isVisible) return;
    const double alpha = parentAlpha * std::clamp(obj.alpha, 0.0, 1.0);
    if (alpha <= 0) return;
    if (obj.kind() == ObjectKind::group) {
        const auto& group = static_cast<const Group&>(obj);
        if (!group.clips()) {
            for (const auto& child : group.children()) collect(*child, alpha, clipped, clip);
            return;
        }
        // Nested clips cut to the overlap.
        const Bounds b = group.clipBounds();
        const double s = m_area.scale;
        const int x0 = static_cast<int>(std::lround((b.xMin - m_area.screenOriginX) * s));
        const int y0 = static_cast<int>(std::lround((b.yMin - m_area.screenOriginY) * s));
        const int x1 = static_cast<int>(std::lround((b.xMax - m_area.screenOriginX) * s));
        const int y1 = static_cast<int>(std::lround((b.yMax - m_area.screenOriginY) * s));
        PixelRect inner{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        if (clipped && !intersect(clip, inner, inner)) return;
        if (emptyRect(inner)) return;
        for (const auto& child : group.children())
            if (!group.clipsOut(*child)) collect(*child, alpha, true, inner);
        return;
    }
    Item item;
    item.obj = &obj;
    const Affine t = obj.localToContentTransform();
    const double s = m_area.scale;
    item.px = Affine{
        t.a * s, t.b * s, t.c * s, t.d * s, (t.tx - m_area.screenOriginX) * s, (t.ty - m_area.screenOriginY) * s};
    item.alpha = alpha;
    item.clipped = clipped;
    if (clipped) item.clip = clip;
    item.signature = signatureOf(obj, item.px, alpha, clipped, clip);
    m_items.push_back(item);
}

// Everything the drawing of a leaf reads.
uint64_t StageRenderer::signatureOf(const DisplayObject& obj, const Affine& px, double alpha, bool clipped,
                                    const PixelRect& clip) const {
    uint64_t hash = kFnvOffset;
    mix(hash, static_cast<int>(obj.kind()));
    mix(hash, alpha);
    mix(hash, px.a);
    mix(hash, px.b);
    mix(hash, px.c);
    mix(hash, px.d);
    mix(hash, px.tx);
    mix(hash, px.ty);
    mix(hash, obj.width());
    mix(hash, obj.height());
    mix(hash, clipped);
    if (clipped) {
        mix(hash, clip.x);
        mix(hash, clip.y);
        mix(hash, clip.w);
        mix(hash, clip.h);
    }
    switch (obj.kind()) {
        case ObjectKind::image: {
            const auto& img = static_cast<const Image&>(obj);
            mix(hash, img.loaded());
            mix(hash, img.fullPath());
            mix(hash, img.tint);
            mix(hash, m_pictures.generationOf(m_pictures.variantFor(img.fullPath(), m_area.imageSuffix())));
            break;
        }
        case ObjectKind::embossedText: {
            const auto& e = static_cast<const EmbossedText&>(obj);
            mix(hash, e.highlight);
            mix(hash, e.shadow);
            [[fallthrough]];
        }
        case ObjectKind::text: {
            const auto& text = static_cast<const Text&>(obj);
            mix(hash, text.font());
            mix(hash, text.size());
            mix(hash, static_cast<int>(text.align()));
            mix(hash, text.lineHeight());
            mix(hash, text.color);
            mix(hash, text.lines().size());
            for (const auto& line : text.lines()) mix(hash, line);
            break;
        }
        case ObjectKind::roundedRect:
            mix(hash, static_cast<const RoundedRect&>(obj).cornerRadius);
            [[fallthrough]];
        case ObjectKind::rect: {
            const auto& rect = static_cast<const Rect&>(obj);
            mix(hash, rect.fill);
            mix(hash, rect.strokeWidth);
            mix(hash, rect.stroke);
            break;
        }
        case ObjectKind::group:
            break;
    }
    return hash;
}

// An object unchanged since the last draw keeps its box; one that came, went or changed
// damages its old and new boxes; one whose place among the unchanged ones moved (brought to
// the front, sent back) damages its box, since what overlaps it now paints in another order.
// A new object that draws exactly what a gone one drew (the same signature: a screen that
// builds its controls again in the same places) counts as that one, unchanged.
void StageRenderer::findDamage(std::vector<PixelRect>& damage, bool measureChanged) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<char> seen(m_lastItems.size(), 0);
    std::vector<size_t> match(m_items.size(), kNone);
    bool unmatched = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto it = m_lastIndex.find(m_items[i].obj);
        if (it == m_lastIndex.end()) {
            unmatched = true;
            continue;
        }
        match[i] = it->second;
        seen[it->second] = 1;
    }
    if (unmatched) {
        // The gone ones by signature, each taken once, in paint order.
        std::unordered_multimap<uint64_t, size_t> gone;
        for (size_t j = m_lastItems.size(); j-- > 0;)
            if (!seen[j] && m_lastItems[j].complete) gone.emplace(m_lastItems[j].signature, j);
        if (!gone.empty()) {
            for (size_t i = 0; i < m_items.size(); ++i) {
                if (match[i] != kNone) continue;
                auto [from, to] = gone.equal_range(m_items[i].signature);
                size_t best = kNone;
                auto taken = gone.end();
                for (auto g = from; g != to; ++g)
                    if (best == kNone || g->second < best) {
                        best = g->second;
                        taken = g;
                    }
                if (best == kNone) continue;
                gone.erase(taken);
                match[i] = best;
                seen[best] = 1;
            }
        }
    }
    bool anyKept = false;
    size_t lastKept = 0;  // the highest last-draw index of the unchanged objects so far
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        const Item* last = match[i] == kNone ? nullptr : &m_lastItems[match[i]];
        if (last && last->signature == item.signature && last->complete) {
            item.box = last->box;
            if (anyKept && match[i] < lastKept) {
                addDamage(damage, item.box);
            } else {
                anyKept = true;
                lastKept = match[i];
            }
            continue;
        }
        if (last) addDamage(damage, last->box);
        if (measureChanged) {
            measure(item);
            addDamage(damage, item.box);
        }
    }
    for (size_t j = 0; j < m_lastItems.size(); ++j)
        if (!seen[j]) addDamage(damage, m_lastItems[j].box);
}

void StageRenderer::drawLeaf(const Item& item) {
    switch (item.obj->kind()) {
        case ObjectKind::image:
            drawImage(static_cast<const Image&>(*item.obj), item.px, item.alpha);
            break;
        case ObjectKind::text:
        case ObjectKind::embossedText:
            drawText(static_cast<const Text&>(*item.obj), item.px, item.alpha);
            break;
        case ObjectKind::rect:
        case ObjectKind::roundedRect:
            drawRect(static_cast<const Rect&>(*item.obj), item.px, item.alpha);
            break;
        case ObjectKind::group:
            break;
    }
}

void StageRenderer::measure(Item& item) {
    m_measuring = true;
    m_covered = false;
    const uint64_t pendingBefore = m_stats.picturesPending;
    drawLeaf(item);
    m_measuring = false;
    item.complete = m_stats.picturesPending == pendingBefore;
    item.box = PixelRect{0, 0, 0, 0};
    if (!m_covered) return;
    const int x0 = static_cast<int>(std::floor(m_coverX0)) - kCoverMargin;
    const int y0 = static_cast<int>(std::floor(m_coverY0)) - kCoverMargin;
    const int x1 = static_cast<int>(std::ceil(m_coverX1)) + kCoverMargin;
    const int y1 = static_cast<int>(std::ceil(m_coverY1)) + kCoverMargin;
    PixelRect box{x0, y0, x1 - x0, y1 - y0};
    int tw = 1 << 20, th = 1 << 20;
    if (m_direct) m_target.outputSize(tw, th);
    const PixelRect all{0, 0, tw, th};
    if (!intersect(box, all, box) || (item.clipped && !intersect(box, item.clip, box))) return;
    item.box = box;
}

void StageRenderer::drawItem(Item& item, const PixelRect* within) {
    PixelRect clip = item.clip;
    bool on = item.clipped;
    if (within) {
        if (on && !intersect(item.clip, *within, clip)) return;
        if (!on) clip = *within;
        on = true;
    }
    setClip(on, clip);
    const uint64_t pendingBefore = m_stats.picturesPending;
    ++m_stats.objectsDrawn;
    if (!within) {
        // A whole draw finds each box as it goes.
        measure(item);
        if (!item.complete) return;
    }
    drawLeaf(item);
    if (m_stats.picturesPending != pendingBefore) item.complete = false;
}

void StageRenderer::cover(double x0, double y0, double x1, double y1) {
    if (!m_covered) {
        m_coverX0 = x0;
        m_coverY0 = y0;
        m_coverX1 = x1;
        m_coverY1 = y1;
        m_covered = true;
        return;
    }
    m_coverX0 = std::min(m_coverX0, x0);
    m_coverY0 = std::min(m_coverY0, y0);
    m_coverX1 = std::max(m_coverX1, x1);
    m_coverY1 = std::max(m_coverY1, y1);
}

void StageRenderer::coverQuad(const Affine& px, double x, double y, double w, double h) {
    const double xs[4] = {x, x + w, x + w, x};
    const double ys[4] = {y, y, y + h, y + h};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const double cx = px.a * xs[i] + px.c * ys[i] + px.tx, cy = px.b * xs[i] + px.d * ys[i] + px.ty;
        if (i == 0 || cx < x0) x0 = cx;
        if (i == 0 || cy < y0) y0 = cy;
        if (i == 0 || cx > x1) x1 = cx;
        if (i == 0 || cy > y1) y1 = cy;
    }
    cover(x0, y0, x1, y1);
}

void StageRenderer::setClip(bool on, const PixelRect& clip) {
    if (on == m_clipping &&
        (!on || (clip.x == m_clip.x && clip.y == m_clip.y && clip.w == m_clip.w && clip.h == m_clip.h)))
        return;
    m_clipping = on;
    m_clip = clip;
    m_target.setClip(on ? &m_clip : nullptr);
}

PixelBuffer StageRenderer::directTarget() const {
    return m_clipping ? clippedTo(m_target.pixels(), m_clip) : m_target.pixels();
}

// ---- pictures ----

void StageRenderer::release(CachedTexture& t) {
    t.texture.reset();  // before the pixels it may draw from
    t.pixels = Pixels();
}

void StageRenderer::adopt(CachedTexture& entry, Pixels&& pixels, bool keepPixels) {
    if (pixels.empty()) return;
    entry.w = pixels.width();
    entry.h = pixels.height();
    if (m_direct || keepPixels) {
        entry.pixels = std::move(pixels);
        return;
    }
    entry.texture = m_target.makeTexture(pixels);
    pixels = Pixels();
}

TargetTexture* StageRenderer::textureOf(const CachedTexture& t) {
    t.textureUsed = m_drawNumber;
    if (!t.texture && !t.pixels.empty()) t.texture = m_target.makeTexture(t.pixels);
    return t.texture.get();
}

const StageRenderer::CachedTexture* StageRenderer::pictureTexture(const std::string& file) {
    const uint64_t generation = m_pictures.generationOf(file);
    auto it = m_pictureCache.find(file);
    if (it != m_pictureCache.end() && it->second.dropped && it->second.generation == generation) {
        // Its full-size pixels went while only its scaled copy was drawn: decoded again.
        m_pictureCache.erase(it);
        it = m_pictureCache.end();
    }
    if (it != m_pictureCache.end()) {
        if (it->second.generation == generation) {
            it->second.lastUsed = m_drawNumber;
            return &it->second;
        }
        // The file changed since its texture was made (downloaded again): reload it, and let
        // its scaled copies go.
        release(it->second);
        m_pictureCache.erase(it);
        m_newestCopies.erase(file);
        const std::string prefix = file + '\x1f';
        for (auto c = m_pictureCache.begin(); c != m_pictureCache.end();) {
            if (c->first.compare(0, prefix.size(), prefix) == 0) {
                release(c->second);
                c = m_pictureCache.erase(c);
            } else {
                ++c;
            }
        }
    }
    bool pending = false, hasAlpha = true;
    Pixels copy;
    Pixels decoded = m_pictures.decode(file, pending, hasAlpha, m_software ? &copy : nullptr);
    const bool decodeFailed = decoded.empty() && copy.empty();
    if (pending) {
        // Decoding on the picture library's worker: drawn from a later frame.
        ++m_stats.picturesPending;
        return nullptr;
    }
    CachedTexture entry;
    entry.lastUsed = m_drawNumber;
    entry.generation = generation;
    if (!decoded.empty()) {
        // In ARGB8888, one pixel format for every picture: the renderers' native one, and the
        // one the software blitters and the scaled copies handle fastest.
        entry.hasAlpha = hasAlpha;
        // On the software renderer the pixels stay beside the texture: the scaled copies are
        // made from them, so a picture is decoded once whatever sizes it is drawn at.
        adopt(entry, std::move(decoded), m_software);
        if (entry.drawable()) {
            ++m_stats.picturesLoaded;
        } else {
            release(entry);
        }
    }
    if (!copy.empty()) {
        // The copy made ahead on the worker, kept like one made here. A large picture came
        // without its full-size pixels (as dropOriginals lets them go after a few draws): the
        // size it was fetched for draws from the copy, and any other size decodes it again.
        CachedTexture made;
        made.lastUsed = m_drawNumber;
        made.hasAlpha = hasAlpha;
        const int w = copy.width(), h = copy.height();
        adopt(made, std::move(copy));
        if (made.drawable()) {
            m_pictureCache.emplace(copyKey(file, w, h, Rgba8{}), std::move(made));
            entry.copied = true;
            entry.hasAlpha = hasAlpha;
            if (!entry.drawable()) entry.dropped = true;
        } else {
            release(made);
        }
    }
    if (!entry.drawable() && !entry.dropped && m_console)
        m_console("display: cannot draw image " + file + (decodeFailed ? ": it does not decode" : ": no texture"));
    return &m_pictureCache.emplace(file, std::move(entry)).first->second;
}

void StageRenderer::countCopyInDraw(int w, int h) {
    ++m_stats.copiesScaledInDraws;
    // A sixth of the target or more: about a millisecond of a frame.
    if (static_cast<long>(w) * h * 6 >= static_cast<long>(m_area.pixelWidth) * m_area.pixelHeight)
        ++m_stats.largeCopiesInDraws;
}

const StageRenderer::CachedTexture* StageRenderer::scaledPicture(const std::string& file, const CachedTexture& base,
                                                                 int w, int h, const Rgba8& tint) {
    std::string key = copyKey(file, w, h, tint);
    auto it = m_pictureCache.find(key);
    if (it != m_pictureCache.end()) {
        it->second.lastUsed = m_drawNumber;
        // Drawn again at this size: kept for good.
        auto t = m_newestCopies.find(file);
        if (t != m_newestCopies.end()) {
            std::erase(t->second, key);
            if (t->second.empty()) m_newestCopies.erase(t);
        }
        return it->second.drawable() ? &it->second : nullptr;
    }
    if (m_measuring) return nullptr;

    // From the picture's pixels, which the software renderer keeps: never a second decode.
    if (base.pixels.empty()) return nullptr;
    // The room for stretching on the fly goes first: the copy takes over from it.
    m_scratch = Pixels();
    base.copied = true;
    Pixels scaled(w, h);
    if (scaled.empty() || !scalePixels(base.pixels.source(), scaled.target(), w, h, tint)) return nullptr;
    countCopyInDraw(w, h);
    // Of the copies not yet drawn twice, a picture keeps its few newest: one whose size
    // changes every frame (a scale transition) keeps a few copies, not one per frame.
    constexpr size_t kNewestCopies = 3;
    auto& newest = m_newestCopies[file];
    if (newest.size() >= kNewestCopies) {
        auto old = m_pictureCache.find(newest.front());
        if (old != m_pictureCache.end()) {
            release(old->second);
            m_pictureCache.erase(old);
        }
        newest.erase(newest.begin());
    }
    newest.push_back(key);
    CachedTexture entry;
    entry.lastUsed = m_drawNumber;
    entry.hasAlpha = base.hasAlpha || tint.a != 255;
    adopt(entry, std::move(scaled));
    const CachedTexture& stored = m_pictureCache.emplace(std::move(key), std::move(entry)).first->second;
    return stored.drawable() ? &stored : nullptr;
}

void StageRenderer::drawImage(const Image& img, const Affine& px, double alpha) {
    if (!img.loaded() || img.width() <= 0 || img.height() <= 0) return;
    const std::string file = m_pictures.variantFor(img.fullPath(), m_area.imageSuffix());
    if (m_software && isUpright(px)) {
        // A picture fetched ahead with its copy: both taken now, so the copy is drawn below.
        if (m_pictures.hasCopyAhead(file)) pictureTexture(file);
        // A scaled copy made already is drawn without the picture's own pixels.
        auto own = m_pictureCache.find(file);
        if (own != m_pictureCache.end() && own->second.generation == m_pictures.generationOf(file)) {
            const int w = static_cast<int>(std::lround(px.a * img.width()));
            const int h = static_cast<int>(std::lround(px.d * img.height()));
            auto copy = m_pictureCache.find(copyKey(file, w, h, toRgba(img.tint)));
            if (copy != m_pictureCache.end() && copy->second.drawable()) {
                own->second.lastUsed = copy->second.lastUsed = m_drawNumber;
                const Affine at{1, 0, 0, 1, std::round(px.tx), std::round(px.ty)};
                drawTexture(copy->second, at, 0, 0, w, h, Color{1, 1, 1, 1}, alpha, false);
                return;
            }
        }
    }
    const CachedTexture* t = pictureTexture(file);
    if (!t || !t->drawable()) return;
    t->originalNeeded = m_drawNumber;
    if (m_software && isUpright(px)) {
        const int w = static_cast<int>(std::lround(px.a * img.width()));
        const int h = static_cast<int>(std::lround(px.d * img.height()));
        if (w > 0 && h > 0 && static_cast<long>(w) * h <= kLargestCopy) {
            const Rgba8 tint = toRgba(img.tint);
            const bool plain = w == t->w && h == t->h && tint.white();
            if (!plain) {
                // Pixel for pixel: the copy lands on whole pixels, as the texts do.
                const Affine at{1, 0, 0, 1, std::round(px.tx), std::round(px.ty)};
                if (const CachedTexture* s = scaledPicture(file, *t, w, h, tint)) {
                    drawTexture(*s, at, 0, 0, w, h, Color{1, 1, 1, 1}, alpha, false);
                    return;
                }
                if (m_direct && !t->pixels.empty()) {
                    // Measuring, or no room for a copy: scaled on the fly by the copy's own
                    // recipe, into the scratch surface.
                    const uint8_t opacity = toByte(alpha);
                    if (opacity == 0) return;
                    coverQuad(at, 0, 0, w, h);
                    if (m_measuring) return;
                    if (!scratchFor(w, h) || !scalePixels(t->pixels.source(), m_scratch.target(), w, h, tint)) return;
                    countCopyInDraw(w, h);
                    BlendParams bp;
                    bp.opacity = opacity;
                    bp.sourceHasAlpha = t->hasAlpha || tint.a != 255;
                    const ConstPixelBuffer scaled{m_scratch.data(), w, h, m_scratch.width()};
                    m_target.flush();  // what the target queued lies below this copy
                    blendPixels(directTarget(), scaled, static_cast<int>(std::floor(static_cast<float>(at.tx))),
                                static_cast<int>(std::floor(static_cast<float>(at.ty))), bp);
                    freeLargeScratch();
                    return;
                }
            }
        }
    }
    drawTexture(*t, px, 0, 0, img.width(), img.height(), img.tint, alpha, false);
}

void StageRenderer::freeLargeScratch() {
    // Kept for the next frame of an animation unless it is large: the headless backend has a
    // memory budget, and a large picture rarely changes size every frame.
    constexpr long kKeptScratchPixels = 256L * 1024L;
    if (static_cast<long>(m_scratch.width()) * m_scratch.height() > kKeptScratchPixels) m_scratch = Pixels();
}

bool StageRenderer::scratchFor(int w, int h) {
    if (m_scratch.width() >= w && m_scratch.height() >= h) return true;
    const int roomW = std::max(w, m_scratch.width()), roomH = std::max(h, m_scratch.height());
    m_scratch = Pixels();
    m_scratch = Pixels(roomW, roomH);
    return !m_scratch.empty();
}

void StageRenderer::drawTexture(const CachedTexture& t, const Affine& px, double x, double y, double w, double h,
                                const Color& color, double alpha, bool snap) {
    const Rgba8 c = toRgba(color, alpha);
    if (c.a == 0) return;
    coverQuad(px, x, y, w, h);
    if (m_measuring) return;
    if (m_direct && !t.pixels.empty() && isUpright(px)) {
        float dx = static_cast<float>(px.a * x + px.tx), dy = static_cast<float>(px.d * y + px.ty);
        float dw = static_cast<float>(px.a * w), dh = static_cast<float>(px.d * h);
        if (snap) {
            dx = std::round(dx);
            dy = std::round(dy);
        }
        BlendParams bp;
        bp.opacity = c.a;
        bp.r = c.r;
        bp.g = c.g;
        bp.b = c.b;
        bp.sourceHasAlpha = t.hasAlpha;
        const PixelBuffer target = directTarget();
        const ConstPixelBuffer source = t.pixels.source();
        m_target.flush();  // what the target queued lies below this copy
        if (std::abs(dw - t.w) < 0.5f && std::abs(dh - t.h) < 0.5f) {
            blendPixels(target, source, static_cast<int>(std::floor(dx)), static_cast<int>(std::floor(dy)), bp);
            return;
        }
        // A size that changes every frame (a scale transition): stretched with filtering into
        // a scratch surface kept between draws, then blended.
        const int sw = static_cast<int>(std::lround(dw)), sh = static_cast<int>(std::lround(dh));
        constexpr long kLargestStretch = 4096L * 4096L;
        if (sw <= 0 || sh <= 0 || static_cast<long>(sw) * sh > kLargestStretch) return;
        if (!scratchFor(sw, sh) || !stretchLinear(source, m_scratch.target(), sw, sh)) return;
        const ConstPixelBuffer stretched{m_scratch.data(), sw, sh, m_scratch.width()};
        blendPixels(target, stretched, static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)), bp);
        freeLargeScratch();
        return;
    }
    TargetTexture* tex = textureOf(t);
    if (!tex) return;
    const bool blend = t.hasAlpha || c.a < 255;
    if (isUpright(px)) {
        float dx = static_cast<float>(px.a * x + px.tx), dy = static_cast<float>(px.d * y + px.ty);
        float dw = static_cast<float>(px.a * w), dh = static_cast<float>(px.d * h);
        if (snap) {
            // Texts drawn at their own pixel size land on whole pixels, so glyphs stay sharp.
            dx = std::round(dx);
            dy = std::round(dy);
            if (std::abs(dw - t.w) < 0.5f && std::abs(dh - t.h) < 0.5f) {
                dw = static_cast<float>(t.w);
                dh = static_cast<float>(t.h);
            }
        }
        m_target.copy(*tex, dx, dy, dw, dh, c, blend);
        return;
    }
    TargetPoint corners[4] = {apply(px, x, y), apply(px, x + w, y), apply(px, x + w, y + h), apply(px, x, y + h)};
    if (snap && isQuarterTurn(px)) {
        // A text turned a quarter (or flipped) at its own pixel size lands on whole pixels
        // too, each texel on one pixel, so its glyphs stay as sharp as upright ones.
        const double ux = corners[1].x - corners[0].x, uy = corners[1].y - corners[0].y;
        const double vx = corners[3].x - corners[0].x, vy = corners[3].y - corners[0].y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu > 0 && lv > 0 && std::abs(lu - t.w) < 0.5 && std::abs(lv - t.h) < 0.5) {
            const TargetPoint o{std::round(corners[0].x), std::round(corners[0].y)};
            const float su = static_cast<float>(t.w / lu), sv = static_cast<float>(t.h / lv);
            const TargetPoint u{static_cast<float>(ux) * su, static_cast<float>(uy) * su};
            const TargetPoint v{static_cast<float>(vx) * sv, static_cast<float>(vy) * sv};
            corners[0] = o;
            corners[1] = TargetPoint{std::round(o.x + u.x), std::round(o.y + u.y)};
            corners[2] = TargetPoint{std::round(o.x + u.x + v.x), std::round(o.y + u.y + v.y)};
            corners[3] = TargetPoint{std::round(o.x + v.x), std::round(o.y + v.y)};
        }
    }
    m_target.copyQuad(*tex, corners, c, blend);
}

// ---- texts ----

const StageRenderer::CachedTexture* StageRenderer::textTexture(const std::string& fontFile, int pixels,
                                                               const Rgba8& color, const std::string& line) {
    char head[48];
    std::snprintf(head, sizeof head, "\x1f%d\x1f%02x%02x%02x\x1f", pixels, color.r, color.g, color.b);
    std::string key;
    key.reserve(fontFile.size() + line.size() + 24);
    key.append(fontFile).append(head).append(line);
    auto it = m_textCache.find(key);
    if (it != m_textCache.end()) {
        it->second.lastUsed = m_drawNumber;
        ++m_stats.textCacheHits;
        return &it->second;
    }
    CachedTexture entry;
    entry.lastUsed = m_drawNumber;
    ++m_stats.textsRasterised;
    adopt(entry, m_fonts.drawLine(fontFile, pixels, color.r, color.g, color.b, line));
    // A line that cannot be rasterised (no font, a line wider than the renderer's largest
    // texture) stays cached as nothing, so it is not tried again every frame.
    return &m_textCache.emplace(std::move(key), std::move(entry)).first->second;
}

void StageRenderer::drawTextLines(const Text& text, const Affine& px, double dx, double dy, const Color& color,
                                  double alpha) {
    if (toByte(color.a * alpha) == 0) return;
    const std::string& file = m_fonts.fileFor(text.font());
    const int pixels = std::max(1, static_cast<int>(std::lround(text.size() * m_area.scale)));
    const double width = text.width();
    const double lineHeight = text.lineHeight();
    const auto& lines = text.lines();
    const Rgba8 rgb = toRgba(Color{color.r, color.g, color.b, 1});
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const CachedTexture* t = textTexture(file, pixels, rgb, lines[i]);
        if (!t->drawable()) continue;
        const double lw = t->w / m_area.scale, lh = t->h / m_area.scale;
        double x = 0;
        if (text.align() == TextAlign::center)
            x = (width - lw) / 2;
        else if (text.align() == TextAlign::right)
            x = width - lw;
        // The colour is in the pixels; only the opacity is left to modulation.
        drawTexture(*t, px, x + dx, static_cast<double>(i) * lineHeight + dy, lw, lh, Color{1, 1, 1, color.a}, alpha,
                    true);
    }
}

void StageRenderer::drawText(const Text& text, const Affine& px, double alpha) {
    if (text.kind() == ObjectKind::embossedText) {
        const auto& e = static_cast<const EmbossedText&>(text);
        drawTextLines(text, px, -1, -1, e.highlight, alpha);
        drawTextLines(text, px, 1, 1, e.shadow, alpha);
    }
    drawTextLines(text, px, 0, 0, text.color, alpha);
}

// ---- rectangles ----

void StageRenderer::fillPolygon(const Affine& px, const std::vector<Point>& pts, const Color& color, double alpha) {
    const Rgba8 c = toRgba(color, alpha);
    if (c.a == 0 || pts.size() < 3) return;
    m_outline.clear();
    m_hole.clear();
    for (const Point& p : pts) m_outline.push_back(apply(px, p.x, p.y));
    m_target.fillPolygon(m_outline, m_hole, c);
}

void StageRenderer::fillRing(const Affine& px, const std::vector<Point>& outer, const std::vector<Point>& inner,
                             const Color& color, double alpha) {
    const Rgba8 c = toRgba(color, alpha);
    if (c.a == 0 || outer.size() != inner.size() || outer.size() < 3) return;
    m_outline.clear();
    m_hole.clear();
    for (const Point& p : outer) m_outline.push_back(apply(px, p.x, p.y));
    for (const Point& p : inner) m_hole.push_back(apply(px, p.x, p.y));
    m_target.fillPolygon(m_outline, m_hole, c);
}

void StageRenderer::drawRect(const Rect& rect, const Affine& px, double alpha) {
    const double w = rect.width(), h = rect.height();
    if (w <= 0 || h <= 0) return;
    // The box and the outer half of its stroke.
    const double outside = rect.strokeWidth > 0 ? rect.strokeWidth / 2 : 0;
    coverQuad(px, -outside, -outside, w + 2 * outside, h + 2 * outside);
    if (m_measuring) return;
    double radius = 0;
    if (rect.kind() == ObjectKind::roundedRect)
        radius = std::clamp(static_cast<const RoundedRect&>(rect).cornerRadius, 0.0, std::min(w, h) / 2);
    // Enough arc segments that the chord stays within about a pixel of the true corner.
    const double pixelScale = std::sqrt(std::abs(px.a * px.d - px.b * px.c));
    auto segmentsFor = [&](double r) {
        double rp = r * pixelScale;
        if (rp <= 0.5) return 0;
        return std::clamp(static_cast<int>(std::ceil(std::sqrt(rp) * 1.5)), 2, 24);
    };
    const int segments = radius > 0 ? segmentsFor(radius) : 0;
    if (segments == 0) radius = 0;  // corners under a pixel: a plain rectangle
    std::vector<Point> outer, inner;

    if (radius <= 0 && isUpright(px)) {
        const Rgba8 c = toRgba(rect.fill, alpha);
        if (c.a > 0) {
            if (m_direct) {
                m_target.flush();  // what the target queued lies below this fill
                fillPixels(directTarget(), px.tx, px.ty, px.tx + px.a * w, px.ty + px.d * h, c.r, c.g, c.b, c.a);
            } else {
                m_target.fillRect(static_cast<float>(px.tx), static_cast<float>(px.ty), static_cast<float>(px.a * w),
                                  static_cast<float>(px.d * h), c);
            }
        }
    } else if (m_direct && isUpright(px)) {
        // An upright rounded box on the software target: filled row by row by the own loops
        // (faster than filling its outline as a polygon on a large box, such as a popup's),
        // each row inset at the corners by the arc.
        const Rgba8 c = toRgba(rect.fill, alpha);
        if (c.a > 0) {
            m_target.flush();  // what the target queued lies below this fill
            const PixelBuffer target = directTarget();
            const double x0 = px.tx, y0 = px.ty, pw = px.a * w, ph = px.d * h;
            const double rx = radius * px.a, ry = radius * px.d;
            const int first = static_cast<int>(std::floor(y0)), last = static_cast<int>(std::ceil(y0 + ph));
            const int top = std::max(0, target.clipY0), bottom = std::min(target.height, target.clipY1);
            for (int row = std::max(first, top); row < std::min(last, bottom); ++row) {
                const double yc = row + 0.5 - y0;  // the row's centre from the box's top
                if (yc < 0 || yc >= ph) continue;
                double inset = 0;
                const double fromEdge = std::min(yc, ph - yc);
                if (fromEdge < ry && ry > 0) {
                    const double dy = (ry - fromEdge) / ry;  // 0 at the arc's end, 1 at the corner
                    inset = rx * (1 - std::sqrt(std::max(0.0, 1 - dy * dy)));
                }
                fillPixels(target, x0 + inset, row, x0 + pw - inset, row + 1, c.r, c.g, c.b, c.a);
            }
        }
    } else {
        roundedOutline(0, 0, w, h, radius, segments, outer);
        fillPolygon(px, outer, rect.fill, alpha);
    }

    if (rect.strokeWidth > 0) {
        // The stroke is centred on the outline: half of it inside, half outside. Both outlines
        // have the same number of points, so the ring between them is a strip of quads.
        const double half = rect.strokeWidth / 2;
        const double ix0 = std::min(half, w / 2), iy0 = std::min(half, h / 2);
        const double ix1 = std::max(w - half, w / 2), iy1 = std::max(h - half, h / 2);
        if (radius <= 0) {
            roundedOutline(-half, -half, w + half, h + half, 0, 0, outer);
            roundedOutline(ix0, iy0, ix1, iy1, 0, 0, inner);
        } else {
            const int ringSegments = std::max(2, segmentsFor(radius + half));
            roundedOutline(-half, -half, w + half, h + half, radius + half, ringSegments, outer);
            const double innerRadius = std::min(radius - half, std::min(ix1 - ix0, iy1 - iy0) / 2);
            if (innerRadius > 0) {
                roundedOutline(ix0, iy0, ix1, iy1, innerRadius, ringSegments, inner);
            } else {
                // A stroke wider than the corner: the inside has square corners, each repeated
                // so that it pairs with every point of the outer arc.
                std::vector<Point> corners;
                roundedOutline(ix0, iy0, ix1, iy1, 0, 0, corners);
                inner.clear();
                for (int k = 0; k < 4; ++k)
                    for (int i = 0; i <= ringSegments; ++i) inner.push_back(corners[k]);
            }
        }
        fillRing(px, outer, inner, rect.stroke, alpha);
    }
}

void StageRenderer::dropOriginals() {
    for (auto& [key, t] : m_pictureCache) {
        if (t.dropped || t.pixels.empty() || !t.copied || key.find('\x1f') != std::string::npos) continue;
        if (static_cast<long>(t.w) * t.h < kSmallPicturePixels) continue;
        // Three draws: a picture still changing size (a scale transition) keeps them.
        if (t.originalNeeded + 3 > m_drawNumber) continue;
        release(t);
        t.dropped = true;
    }
}

void StageRenderer::sweepCaches() {
    // What is on screen stays, drawn lately or not: a partial draw leaves most of it alone.
    for (const Item& item : m_lastItems) {
        Item copy = item;
        measure(copy);
    }
    auto sweep = [&](std::unordered_map<std::string, CachedTexture>& cache, uint64_t keep) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (it->second.lastUsed + keep < m_drawNumber) {
                release(it->second);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(m_textCache, kTextKeepDraws);
    sweep(m_pictureCache, kPictureKeepDraws);
    if (m_drawNumber > kPictureKeepDraws) m_pictures.dropUnclaimed(m_drawNumber - kPictureKeepDraws);
    // Textures made for a rotated draw go when no longer drawn that way; the pixels stay.
    if (m_direct) {
        for (auto* cache : {&m_textCache, &m_pictureCache}) {
            for (auto& [key, t] : *cache) {
                if (t.texture && !t.pixels.empty() && t.textureUsed + kTextKeepDraws < m_drawNumber) t.texture.reset();
            }
        }
    }
}

}  // namespace engine
