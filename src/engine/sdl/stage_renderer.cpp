/*
 * Paints a tree of display objects through SDL or, when given a software surface it can write to,
 * blends upright pictures, texts and boxes straight into that surface. A frame goes from draw
 * through drawTree into walk and drawObject, which turn each object's transform into pixels and
 * hand it to the image, text or rectangle code. Direct writes bypass SDL's command queue, so the
 * queue is flushed before them to keep the painting order. Cached pictures and texts carry the
 * number of the draw that last used them, which decides when they are dropped. Under a
 * touch-blocking layer, unchanged content is restored from a kept copy.
 */
#include "engine/sdl/stage_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/sdl/pixel_blend.h"

namespace engine {

namespace {

constexpr uint64_t kTextKeepDraws = 120;     // a text line not drawn in this many draws is dropped
constexpr uint64_t kPictureKeepDraws = 600;  // pictures are fewer and dearer to decode
// Entries are checked in batches, so one can outlive its limit by up to a batch: a text last drawn
// at draw 59 goes at draw 180, one last drawn at draw 60 goes at draw 240.
constexpr uint64_t kSweepEvery = 60;

Uint8 toByte(double v) {
    // The negated test also sends NaN to 0, which v <= 0 would let through to lround. In range,
    // 0.5 gives 127.5 and rounds to 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0));
}

// The inherited alpha scales the opacity and leaves the colour channels alone, so the result is
// not premultiplied. An opacity of 0.5 under an alpha of 0.5 gives 0.25, stored as 64.
SDL_Color toSdl(const Color& c, double alpha) {
    return SDL_Color{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a * alpha)};
}

// a and b form the image of the x axis, c and d that of the y axis. The sums are made in double
// and narrowed to float last.
SDL_FPoint apply(const Affine& p, double x, double y) {
    return SDL_FPoint{static_cast<float>(p.a * x + p.c * y + p.tx), static_cast<float>(p.b * x + p.d * y + p.ty)};
}

// No rotation, shear or flip: the object maps to an upright pixel rectangle.
bool isUpright(const Affine& p) { return std::abs(p.b) < 1e-9 && std::abs(p.c) < 1e-9 && p.a > 0 && p.d > 0; }

// The outline of a box with rounded corners, clockwise from the top-left arc; four points
// (the corners) when segments is 0.
void roundedOutline(double x0, double y0, double x1, double y1, double radius, int segments, std::vector<Point>& out) {
    out.clear();
    if (segments <= 0 || radius <= 0) {
        // The corners run in the same order as the arcs below, which lets fillRing pair the points
        // of two outlines by index.
        out = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        return;
    }
    const double cx[4] = {x0 + radius, x1 - radius, x1 - radius, x0 + radius};
    const double cy[4] = {y0 + radius, y0 + radius, y1 - radius, y1 - radius};
    // With y pointing down, a growing angle runs clockwise on screen: the first arc starts at the
    // left edge (pi) and ends at the top edge (1.5 pi).
    const double start[4] = {M_PI, 1.5 * M_PI, 0, 0.5 * M_PI};
    for (int corner = 0; corner < 4; ++corner) {
        // Both ends of each arc are added, giving 4 * (segments + 1) points: 2 segments make 12.
        // drawRect counts on this number when it builds a square inner outline to match.
        for (int i = 0; i <= segments; ++i) {
            double t = start[corner] + (M_PI / 2) * i / segments;
            out.push_back({cx[corner] + radius * std::cos(t), cy[corner] + radius * std::sin(t)});
        }
    }
}

// FNV-1a over the bytes of plain values, for the backdrop's signature.
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
void mixBytes(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        // Each byte is folded in before the multiplication, so the same bytes in another order
        // give another hash.
        h ^= p[i];
        h *= kFnvPrime;
    }
}
// Hashes the value's bytes as they lie in memory, so a type with padding or pointers needs an
// overload of its own. 0.0 and -0.0 hash differently, which costs no more than a fresh copy of the
// backdrop.
template <typename T>
void mix(uint64_t& h, const T& v) {
    mixBytes(h, &v, sizeof v);
}
void mix(uint64_t& h, const std::string& s) {
    // The length goes in first, so that the lines "ab", "c" and the lines "a", "bc" do not feed
    // the same bytes.
    mix(h, s.size());
    mixBytes(h, s.data(), s.size());
}
// Taken channel by channel, so that no padding or further member of Color can reach the hash.
void mix(uint64_t& h, const Color& c) {
    mix(h, c.r);
    mix(h, c.g);
    mix(h, c.b);
    mix(h, c.a);
}

}  // namespace

// The renderer, libraries and surface are borrowed and must outlive this object. directTarget has
// to be the surface the renderer itself draws into, because direct writes and SDL's own drawing
// are mixed within one frame. It is used when the renderer is a software one and the surface is
// ARGB8888 and needs no locking, as the blend loops take its pixels as plain 32-bit words.
StageRenderer::StageRenderer(SDL_Renderer* renderer, FontLibrary& fonts, PictureLibrary& pictures,
                             std::function<void(const std::string&)> console, SDL_Surface* directTarget)
    : m_renderer(renderer), m_fonts(fonts), m_pictures(pictures), m_console(std::move(console)) {
    SDL_RendererInfo info{};
    m_software = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (m_software && directTarget && directTarget->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        !SDL_MUSTLOCK(directTarget))
        m_direct = directTarget;
}

// SDL destroys a renderer's textures along with it, so this must run while the renderer still
// exists.
StageRenderer::~StageRenderer() {
    if (m_scratch) SDL_FreeSurface(m_scratch);
    for (auto& [k, t] : m_pictureCache) release(t);
    for (auto& [k, t] : m_textCache) release(t);
}

// The cache sizes are read at the moment of the call. The picture count includes the scaled
// copies, the entries whose pixels were dropped and the files that failed to decode.
RenderStats StageRenderer::stats() const {
    RenderStats s = m_stats;
    s.picturesDecoded = m_pictures.decodeCount();
    s.cachedTexts = m_textCache.size();
    s.cachedPictures = m_pictureCache.size();
    return s;
}

// On a direct surface an unchanged backdrop goes through three draws: the first remembers its
// signature, the second finds it again and copies the pixels, the third restores them and draws
// just what lies above.
void StageRenderer::draw(Stage& stage, const ContentArea& area) {
    m_captureAt = m_skipUntil = nullptr;
    if (m_direct) {
        // Set ahead of drawTree because the signing walk already reads the scale, origin and
        // picture suffix.
        m_area = area;
        const Backdrop b = findBackdrop(stage.root());
        // The restored copy covers the whole surface, so this path needs no clear. If restoring
        // fails, the frame is drawn in full below.
        if (b.at && b.signature == m_backdropSignature && restoreBackdrop()) {
            ++m_stats.backdropsReused;
            m_skipUntil = b.at;
            m_lastSignature = b.signature;
            drawTree(stage.root(), area);
            m_skipUntil = nullptr;
            return;
        }
        // Swapping with an empty vector frees the storage, where clear() would keep its capacity.
        if (!b.at) {
            // Nothing over the screen: the copy's memory goes back.
            std::vector<uint32_t>().swap(m_backdropPixels);
            // findBackdrop gives a found layer a signature other than 0, so nothing matches until
            // the next capture.
            m_backdropSignature = 0;
        }
        // Waiting for the same signature twice in a row spares the copying while something under
        // the layer is still moving.
        if (b.at && b.signature == m_lastSignature) m_captureAt = b.at;
        m_lastSignature = b.at ? b.signature : 0;
        // The counter runs on over all frames, so captureBackdrop compares it with this value to
        // learn whether this frame left a picture out.
        m_pendingAtStart = m_stats.picturesPending;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    drawTree(stage.root(), area);
    // This points into the stage's tree, which may change before the next draw, so it is not kept
    // beyond this one.
    m_captureAt = nullptr;
}

// Needs m_direct and a current m_area. The hash starts with the surface size, scale, origin and
// suffix, because a copy made under other values would have its pixels in the wrong place or at
// the wrong size.
StageRenderer::Backdrop StageRenderer::findBackdrop(const DisplayObject& root) {
    uint64_t hash = kFnvOffset;
    mix(hash, m_direct->w);
    mix(hash, m_direct->h);
    mix(hash, m_area.scale);
    mix(hash, m_area.screenOriginX);
    mix(hash, m_area.screenOriginY);
    // Made a std::string so that the overload hashing the characters is chosen rather than the
    // template.
    mix(hash, std::string(m_area.imageSuffix()));
    Backdrop found;
    signWalk(root, 1.0, false, hash, found);
    return found;
}

// Visits what walk draws, in the same order and by the same rules, mixing in everything the
// drawing of each object reads.
void StageRenderer::signWalk(const DisplayObject& obj, double parentAlpha, bool insideClip, uint64_t& hash,
                             Backdrop& found) {
    // A hidden or fully transparent object adds nothing, just as it draws nothing; showing it
    // later adds its values and so changes the signature.
    if (!obj.isVisible) return;
    const double alpha = parentAlpha * std::clamp(obj.alpha, 0.0, 1.0);
    if (alpha <= 0) return;
    if (obj.kind() == ObjectKind::group) {
        const auto& group = static_cast<const Group&>(obj);
        // A group that does not clip leaves no trace of its own: its position and opacity reach
        // the hash through its children's transforms and alphas.
        if (!group.clips()) {
            for (const auto& child : group.children()) signWalk(*child, alpha, insideClip, hash, found);
        } else {
            const Bounds b = group.clipBounds();
            // The letters mark where the clip opens and closes, so moving an object from inside
            // the group to just after it changes the hash.
            mix(hash, 'c');
            mix(hash, b.xMin);
            mix(hash, b.yMin);
            mix(hash, b.xMax);
            mix(hash, b.yMax);
            for (const auto& child : group.children())
                if (!group.clipsOut(*child)) signWalk(*child, alpha, true, hash, found);
            mix(hash, 'e');
        }
    } else {
        // This transform reaches up to the content, so moving a parent changes the values mixed in
        // for its children.
        const Affine t = obj.localToContentTransform();
        mix(hash, static_cast<int>(obj.kind()));
        // The product of the alphas is mixed in: a group at 0.5 holding a child at 0.5 gives 0.25,
        // whichever of the two is later changed.
        mix(hash, alpha);
        mix(hash, t.a);
        mix(hash, t.b);
        mix(hash, t.c);
        mix(hash, t.d);
        mix(hash, t.tx);
        mix(hash, t.ty);
        mix(hash, obj.width());
        mix(hash, obj.height());
        // A property that the drawing code starts to read must be added here as well. Otherwise
        // changing it leaves the signature as it was, and the old pixels stay on screen.
        switch (obj.kind()) {
            case ObjectKind::image: {
                const auto& img = static_cast<const Image&>(obj);
                mix(hash, img.loaded());
                mix(hash, img.fullPath());
                mix(hash, img.tint);
                // The path stays the same when a file is replaced; the generation is what tells
                // the new picture from the old.
                mix(hash, m_pictures.generationOf(m_pictures.variantFor(img.fullPath(), m_area.imageSuffix())));
                break;
            }
            case ObjectKind::embossedText: {
                // Embossed text adds its two extra colours and then falls through, since the rest
                // is read as for plain text.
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
                // A rounded box differs from a plain one by its radius alone, so it shares the
                // fill and stroke below.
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
    }
    // Tested after the object and its children are mixed in, so the signature covers the layer
    // itself and all below it, but nothing drawn later: a popup moving above does not spoil the
    // copy. A later match replaces an earlier one, so the topmost layer wins. Objects inside a
    // clip are passed over because walk, while skipping, does not look into clipping groups.
    if (!insideClip && obj.takesAllTouches) {
        found.at = &obj;
        found.signature = hash == 0 ? 1 : hash;  // 0 stands for "no copy"
    }
}

// Called by walk right after the layer is drawn, when the surface holds the layer and what is
// below it and nothing above.
void StageRenderer::captureBackdrop() {
    // Cleared before the test below, so a frame that is not kept is simply tried again in the next
    // draw, where the signature still matches.
    m_captureAt = nullptr;
    // A picture still being decoded is missing from this frame: it is not kept.
    if (m_stats.picturesPending != m_pendingAtStart) return;
    // Commands still queued in SDL have not reached the pixels yet and would be missing from the
    // copy.
    SDL_RenderFlush(m_renderer);
    const int w = m_direct->w, h = m_direct->h, pitch = m_direct->pitch / 4;
    m_backdropPixels.resize(static_cast<size_t>(w) * h);
    const auto* src = static_cast<const uint32_t*>(m_direct->pixels);
    // Copied row by row because the surface's rows may be longer than its width, while the kept
    // copy is packed without gaps.
    for (int y = 0; y < h; ++y)
        std::memcpy(&m_backdropPixels[static_cast<size_t>(y) * w], src + static_cast<ptrdiff_t>(y) * pitch,
                    static_cast<size_t>(w) * 4);
    m_backdropW = w;
    m_backdropH = h;
    // Set last, so the signature stands for a complete copy. draw stored it in m_lastSignature
    // before the walk began.
    m_backdropSignature = m_lastSignature;
}

// Returns false when the copy does not fit the surface, and the caller then draws the full frame.
bool StageRenderer::restoreBackdrop() {
    const int w = m_direct->w, h = m_direct->h, pitch = m_direct->pitch / 4;
    if (w != m_backdropW || h != m_backdropH || m_backdropPixels.size() != static_cast<size_t>(w) * h) return false;
    // Queued commands run later would paint over the restored pixels.
    SDL_RenderFlush(m_renderer);
    auto* dst = static_cast<uint32_t*>(m_direct->pixels);
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<ptrdiff_t>(y) * pitch, &m_backdropPixels[static_cast<size_t>(y) * w],
                    static_cast<size_t>(w) * 4);
    return true;
}

void StageRenderer::drawTree(const DisplayObject& root, const ContentArea& area) {
    m_area = area;
    // Raised before the walk, which stamps the cache entries it uses with this number. Objects
    // under a restored backdrop are not drawn and not stamped, so their entries age meanwhile.
    ++m_drawNumber;
    ++m_stats.frames;
    walk(root, 1.0);
    // Runs after the walk because it judges each picture by the stamps that this draw has just
    // set.
    if (m_software) dropOriginals();
    if (m_drawNumber % kSweepEvery == 0) sweepCaches();
}

void StageRenderer::walk(const DisplayObject& obj, double parentAlpha) {
    // While m_skipUntil is set, the tree is followed just to find the layer. From then on the same
    // recursion draws normally, so what follows in the tree lands on top of the copy.
    if (m_skipUntil) {
        // Up to the dimming layer the surface already holds the kept copy.
        if (!obj.isVisible) return;
        const double alpha = parentAlpha * std::clamp(obj.alpha, 0.0, 1.0);
        if (alpha <= 0) return;
        if (&obj == m_skipUntil) {
            // Returning here leaves out the layer's children too, as they are already part of the
            // copy.
            m_skipUntil = nullptr;
            return;
        }
        // The layer may be nested in a plain group, so its children are searched with the alpha
        // they would be drawn with. A clipping group is passed over whole, since signWalk picks no
        // layer inside one.
        if (obj.kind() == ObjectKind::group && !static_cast<const Group&>(obj).clips())
            for (const auto& child : static_cast<const Group&>(obj).children()) walk(*child, alpha);
        return;
    }
    drawObject(obj, parentAlpha);
    // Placed after drawObject returns, so a group is captured with all its children drawn and its
    // clip undone.
    if (&obj == m_captureAt) captureBackdrop();
}

void StageRenderer::drawObject(const DisplayObject& obj, double parentAlpha) {
    if (!obj.isVisible) return;
    double alpha = parentAlpha * std::clamp(obj.alpha, 0.0, 1.0);
    if (alpha <= 0) return;
    if (obj.kind() == ObjectKind::group) {
        const auto& group = static_cast<const Group&>(obj);
        // Drawing never changes the tree, so the child list can be walked in place.
        const auto& children = group.children();
        if (!group.clips()) {
            for (const auto& child : children) walk(*child, alpha);
            return;
        }
        // A clipping group: its children are cut to its box, nested clips to the overlap.
        const Bounds b = group.clipBounds();
        const double s = m_area.scale;
        // Each edge is rounded by itself rather than the width, so clips that share an edge meet
        // without a gap. At scale 1.5 and origin 0, a box from 1 to 3 covers pixels 2 up to 5, and
        // a neighbour starting at 3 begins at 5.
        const int x0 = static_cast<int>(std::lround((b.xMin - m_area.screenOriginX) * s));
        const int y0 = static_cast<int>(std::lround((b.yMin - m_area.screenOriginY) * s));
        const int x1 = static_cast<int>(std::lround((b.xMax - m_area.screenOriginX) * s));
        const int y1 = static_cast<int>(std::lround((b.yMax - m_area.screenOriginY) * s));
        SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        const bool hadClip = m_clipping;
        const SDL_Rect outer = m_clip;
        // With no overlap nothing in the group can show. Leaving here is fine for the clip state,
        // which has not been touched yet.
        if (hadClip && !SDL_IntersectRect(&outer, &clip, &clip)) return;
        if (clip.w <= 0 || clip.h <= 0) return;
        SDL_RenderFlush(m_renderer);
        // m_clip and m_clipping mirror SDL's clip for the direct writes, which do not pass through
        // SDL. They have to change together with it.
        m_clip = clip;
        m_clipping = true;
        SDL_RenderSetClipRect(m_renderer, &m_clip);
        for (const auto& child : children)
            if (!group.clipsOut(*child)) walk(*child, alpha);
        SDL_RenderFlush(m_renderer);
        m_clip = outer;
        m_clipping = hadClip;
        // A null rectangle turns SDL's clipping off again when there was no outer clip.
        SDL_RenderSetClipRect(m_renderer, hadClip ? &m_clip : nullptr);
        return;
    }
    const Affine t = obj.localToContentTransform();
    const double s = m_area.scale;
    // Maps the object's own units to pixels: the origin is taken off before scaling. With scale 2
    // and a screen origin of -10, a tx of 5 becomes (5 + 10) * 2 = 30.
    const Affine px{
        t.a * s, t.b * s, t.c * s, t.d * s, (t.tx - m_area.screenOriginX) * s, (t.ty - m_area.screenOriginY) * s};
    // Counted before the kind's own code runs, so an object that turns out to draw nothing is
    // included.
    ++m_stats.objectsDrawn;
    switch (obj.kind()) {
        case ObjectKind::image:
            drawImage(static_cast<const Image&>(obj), px, alpha);
            break;
        case ObjectKind::text:
        case ObjectKind::embossedText:
            drawText(static_cast<const Text&>(obj), px, alpha);
            break;
        case ObjectKind::rect:
        case ObjectKind::roundedRect:
            drawRect(static_cast<const Rect&>(obj), px, alpha);
            break;
        // Groups have returned above; the case keeps the switch complete.
        case ObjectKind::group:
            break;
    }
}

// The offsets are where the returned buffer starts on the surface, and callers subtract them from
// their coordinates. With a clip at (10, 20), surface pixel (10, 20) is (0, 0) in the buffer.
PixelBuffer StageRenderer::directTarget(int& offsetX, int& offsetY) const {
    const int pitch = m_direct->pitch / 4;
    auto* pixels = static_cast<uint32_t*>(m_direct->pixels);
    if (!m_clipping) {
        offsetX = offsetY = 0;
        return PixelBuffer{pixels, m_direct->w, m_direct->h, pitch};
    }
    // The clip as a window onto the surface: the blend loops clip to their target's edges.
    SDL_Rect whole{0, 0, m_direct->w, m_direct->h}, r{};
    if (!SDL_IntersectRect(&whole, &m_clip, &r)) {
        offsetX = offsetY = 0;
        // A clip wholly off the surface gives a buffer of no size, which leaves the blend loops no
        // pixel to write.
        return PixelBuffer{pixels, 0, 0, pitch};
    }
    offsetX = r.x;
    offsetY = r.y;
    // The pitch stays that of the whole surface, since stepping down one row still crosses a full
    // surface row.
    return PixelBuffer{pixels + static_cast<ptrdiff_t>(r.y) * pitch + r.x, r.w, r.h, pitch};
}

// ---- pictures ----

void StageRenderer::release(CachedTexture& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    // The pointers are cleared because a released entry may stay in the cache, as dropOriginals
    // leaves it, and be released again later.
    t.texture = nullptr;
    if (t.pixels) SDL_FreeSurface(t.pixels);
    t.pixels = nullptr;
}

// Takes ownership of the surface: it is kept as the entry's pixels, or freed once converted or
// uploaded. A null surface leaves the entry with nothing to draw, which callers find out through
// drawable().
void StageRenderer::adopt(CachedTexture& entry, SDL_Surface* surface, bool keepPixels) {
    if (!surface) return;
    // Read first, because the surface is gone by the end of most paths below.
    entry.w = surface->w;
    entry.h = surface->h;
    if (m_direct || keepPixels) {
        if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface)) {
            entry.pixels = surface;
            return;
        }
        entry.pixels = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        return;
    }
    entry.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    if (entry.texture) SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    SDL_FreeSurface(surface);
}

// Makes the texture on first need. On a direct surface upright draws use the pixels, so textures
// appear there just for rotated, sheared or flipped ones. The stamp lets sweepCaches drop a
// texture that is no longer drawn that way.
SDL_Texture* StageRenderer::textureOf(const CachedTexture& t) {
    t.textureUsed = m_drawNumber;
    if (!t.texture && t.pixels) {
        t.texture = SDL_CreateTextureFromSurface(m_renderer, t.pixels);
        if (t.texture) SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    }
    return t.texture;
}

// Returns null just while the file is being decoded. A file that failed still gets an entry, so
// callers must also ask drawable().
const StageRenderer::CachedTexture* StageRenderer::pictureTexture(const std::string& file) {
    const uint64_t generation = m_pictures.generationOf(file);
    auto it = m_pictureCache.find(file);
    // The entry's pixels were released when it was marked, so erasing it leaks nothing. If the
    // generation differs as well, the branch below handles it, so that the scaled copies go too.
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
        // Scaled copies are stored under the file name, this separator and their size. Ending the
        // prefix with the separator keeps "a.png" from matching the copies of "a.png2".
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
    bool pending = false;
    SDL_Surface* decoded = m_pictures.decode(file, pending);
    if (pending) {
        // Decoding on the picture library's worker: drawn from a later frame.
        ++m_stats.picturesPending;
        // Nothing is cached, so the next draw asks again. The raised count also stops
        // captureBackdrop from keeping this frame.
        return nullptr;
    }
    CachedTexture entry;
    entry.lastUsed = m_drawNumber;
    // This number was read before decoding: if the file changes in between, the entry holds the
    // older number and is reloaded on the next use.
    entry.generation = generation;
    if (decoded) {
        // Judged from the decoded format, because after the conversion each picture has an alpha
        // channel. A palette counts as transparent since its colours may carry alpha.
        entry.hasAlpha = SDL_ISPIXELFORMAT_ALPHA(decoded->format->format) || decoded->format->palette != nullptr ||
                         SDL_HasColorKey(decoded);
        // One pixel format for every picture: the renderers' native one, and the one the
        // software blitters and the scaled copies handle fastest.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
        // On the software renderer the pixels stay beside the texture: the scaled copies are
        // made from them, so a picture is decoded once whatever sizes it is drawn at.
        adopt(entry, argb, m_software);
        if (entry.drawable()) {
            ++m_stats.picturesLoaded;
        } else {
            release(entry);
        }
    }
    // Reported once per entry: the empty one is cached below and found on the next draw, without
    // another attempt while the generation stays the same.
    if (!entry.drawable() && m_console) m_console("display: cannot draw image " + file + ": " + SDL_GetError());
    return &m_pictureCache.emplace(file, entry).first->second;
}

const StageRenderer::CachedTexture* StageRenderer::scaledPicture(const std::string& file, const CachedTexture& base,
                                                                 int w, int h, const SDL_Color& tint) {
    char size[64];
    // The file a.png at 64 by 32 in white gets a.png, the separator, 64x32, the separator and
    // ffffffff. drawImage builds the same key to find the copy, so both formats must change
    // together.
    std::snprintf(size, sizeof size, "\x1f%dx%d\x1f%02x%02x%02x%02x", w, h, tint.r, tint.g, tint.b, tint.a);
    std::string key = file + size;
    auto it = m_pictureCache.find(key);
    if (it != m_pictureCache.end()) {
        it->second.lastUsed = m_drawNumber;
        return it->second.drawable() ? &it->second : nullptr;
    }
    // Made only when the same copy was asked for in the previous draw too: a size that
    // changes every frame is cheaper to scale on the fly.
    auto [req, fresh] = m_scaleRequests.try_emplace(key, m_drawNumber);
    // A size first asked for in draw 7 is refused, and made in draw 8 because 7 + 1 == 8. Asking
    // twice within one draw does not count as steady.
    const bool steady = !fresh && req->second + 1 == m_drawNumber;
    req->second = m_drawNumber;
    if (!steady) return nullptr;

    // From the picture's pixels, which the software renderer keeps: never a second decode.
    if (!base.pixels) return nullptr;
    // The room for stretching on the fly goes first: the copy takes over from it.
    if (m_scratch) {
        SDL_FreeSurface(m_scratch);
        m_scratch = nullptr;
    }
    SDL_Surface* source = base.pixels;
    SDL_Surface* scaled = nullptr;
    // Reached for a tinted picture drawn at its own size. It is duplicated because the tint is
    // written into the pixels, and the original must keep its colours.
    if (source->w == w && source->h == h) {
        scaled = SDL_DuplicateSurface(source);
    } else {
        scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (scaled) SDL_SoftStretchLinear(source, nullptr, scaled, nullptr);
    }
    if (!scaled) return nullptr;
    if (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255) {
        SDL_LockSurface(scaled);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(scaled->pixels) + y * scaled->pitch);
            for (int x = 0; x < w; ++x) {
                Uint32 p = row[x];
                // Adding 127 before dividing rounds to the nearest value, and 255 leaves a channel
                // unchanged: 200 tinted by 128 is (25600 + 127) / 255 = 100.
                Uint32 a = ((p >> 24) * tint.a + 127) / 255, r = (((p >> 16) & 0xFF) * tint.r + 127) / 255;
                Uint32 g = (((p >> 8) & 0xFF) * tint.g + 127) / 255, b = ((p & 0xFF) * tint.b + 127) / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        SDL_UnlockSurface(scaled);
    }
    // No generation is set here. A copy is thrown out through its key prefix when pictureTexture
    // sees that the file has changed.
    CachedTexture entry;
    entry.lastUsed = m_drawNumber;
    // An opaque picture with a translucent tint now has translucent pixels and must be blended.
    entry.hasAlpha = base.hasAlpha || tint.a != 255;
    adopt(entry, scaled);
    // Erased before the next statement moves the key away.
    m_scaleRequests.erase(key);
    // An unordered_map keeps its elements in place when it grows, so the caller's reference to the
    // original stays valid through this insertion.
    const CachedTexture& stored = m_pictureCache.emplace(std::move(key), entry).first->second;
    return stored.drawable() ? &stored : nullptr;
}

void StageRenderer::drawImage(const Image& img, const Affine& px, double alpha) {
    if (!img.loaded() || img.width() <= 0 || img.height() <= 0) return;
    const std::string file = m_pictures.variantFor(img.fullPath(), m_area.imageSuffix());
    if (m_software && isUpright(px)) {
        // A scaled copy made already is drawn without the picture's own pixels.
        auto own = m_pictureCache.find(file);
        // An entry marked as dropped still passes, which is what lets its copy be drawn after the
        // full-size pixels are gone. An outdated generation falls through to pictureTexture, which
        // clears the old copies.
        if (own != m_pictureCache.end() && own->second.generation == m_pictures.generationOf(file)) {
            const int w = static_cast<int>(std::lround(px.a * img.width()));
            const int h = static_cast<int>(std::lround(px.d * img.height()));
            const SDL_Color tint = toSdl(img.tint, 1.0);
            char size[64];
            std::snprintf(size, sizeof size, "\x1f%dx%d\x1f%02x%02x%02x%02x", w, h, tint.r, tint.g, tint.b, tint.a);
            auto copy = m_pictureCache.find(file + size);
            if (copy != m_pictureCache.end() && copy->second.drawable()) {
                // Stamping the original keeps its entry from being swept. Leaving its
                // originalNeeded alone tells dropOriginals that the full-size pixels were not
                // used.
                own->second.lastUsed = copy->second.lastUsed = m_drawNumber;
                Affine at{1, 0, 0, 1, std::round(px.tx), std::round(px.ty)};
                drawTexture(copy->second, at, 0, 0, w, h, Color{1, 1, 1, 1}, alpha, false);
                return;
            }
        }
    }
    const CachedTexture* t = pictureTexture(file);
    if (!t || !t->drawable()) return;
    // Holds off dropOriginals for this draw and the next, also when the pixels serve to make a
    // scaled copy below.
    t->originalNeeded = m_drawNumber;
    if (m_software && isUpright(px)) {
        const int w = static_cast<int>(std::lround(px.a * img.width()));
        const int h = static_cast<int>(std::lround(px.d * img.height()));
        constexpr long kLargestCopy = 4096L * 4096L;
        if (w > 0 && h > 0 && static_cast<long>(w) * h <= kLargestCopy) {
            const SDL_Color tint = toSdl(img.tint, 1.0);
            // Drawn at its own size and without a tint, the original already is the copy that
            // would be made.
            const bool plain =
                w == t->w && h == t->h && tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
            if (!plain) {
                // No copy yet means the picture is stretched from the original by the call at the
                // end.
                if (const CachedTexture* s = scaledPicture(file, *t, w, h, tint)) {
                    // Pixel for pixel: the copy lands on whole pixels, as the texts do.
                    Affine at{1, 0, 0, 1, std::round(px.tx), std::round(px.ty)};
                    drawTexture(*s, at, 0, 0, w, h, Color{1, 1, 1, 1}, alpha, false);
                    return;
                }
            }
        }
    }
    // Here the tint is applied while drawing, as it is not in the original's pixels.
    drawTexture(*t, px, 0, 0, img.width(), img.height(), img.tint, alpha, false);
}

void StageRenderer::drawTexture(const CachedTexture& t, const Affine& px, double x, double y, double w, double h,
                                const Color& color, double alpha, bool snap) {
    SDL_Color c = toSdl(color, alpha);
    if (c.a == 0) return;
    // Anything rotated, sheared or flipped goes through a texture further down, even on a direct
    // surface.
    if (m_direct && t.pixels && isUpright(px)) {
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
        int ox = 0, oy = 0;
        const PixelBuffer target = directTarget(ox, oy);
        // Moves the position from the surface into the clip window that directTarget returned.
        dx -= static_cast<float>(ox);
        dy -= static_cast<float>(oy);
        const ConstPixelBuffer source{static_cast<const uint32_t*>(t.pixels->pixels), t.pixels->w, t.pixels->h,
                                      t.pixels->pitch / 4};
        SDL_RenderFlush(m_renderer);  // what SDL queued lies below this copy
        // Sizes within half a pixel count as equal. A text's size is divided by the scale and
        // multiplied again, so a width of 101 may come back as 100.9999 and must not be stretched.
        if (std::abs(dw - t.w) < 0.5f && std::abs(dh - t.h) < 0.5f) {
            blendPixels(target, source, static_cast<int>(std::floor(dx)), static_cast<int>(std::floor(dy)), bp);
            return;
        }
        // A size that changes every frame (a scale transition): stretched with filtering into
        // a scratch surface kept between draws, then blended.
        const int sw = static_cast<int>(std::lround(dw)), sh = static_cast<int>(std::lround(dh));
        constexpr long kLargestStretch = 4096L * 4096L;
        if (sw <= 0 || sh <= 0 || static_cast<long>(sw) * sh > kLargestStretch) return;
        // Grows to the larger of both sizes in each direction: after 300 by 100, a request for 100
        // by 200 makes 300 by 200, so draws of alternating shapes settle on one surface.
        if (!m_scratch || m_scratch->w < sw || m_scratch->h < sh) {
            const int roomW = std::max(sw, m_scratch ? m_scratch->w : 0);
            const int roomH = std::max(sh, m_scratch ? m_scratch->h : 0);
            if (m_scratch) SDL_FreeSurface(m_scratch);
            m_scratch = SDL_CreateRGBSurfaceWithFormat(0, roomW, roomH, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!m_scratch) return;
        }
        // Just the top-left part is filled, and the buffer below is given the same size, so what
        // earlier draws left in the rest is not blended.
        SDL_Rect area{0, 0, sw, sh};
        if (SDL_SoftStretchLinear(t.pixels, nullptr, m_scratch, &area) != 0) return;
        const ConstPixelBuffer stretched{static_cast<const uint32_t*>(m_scratch->pixels), sw, sh, m_scratch->pitch / 4};
        blendPixels(target, stretched, static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)), bp);
        // Kept for the next frame of the animation unless it is large: the headless backend
        // has a memory budget, and a large picture rarely changes size every frame.
        constexpr long kKeptScratchPixels = 256L * 1024L;
        // The limit is 262144 pixels, 1 MB at four bytes each. A 512 by 512 surface is still kept,
        // as the test is for more than that.
        if (static_cast<long>(m_scratch->w) * m_scratch->h > kKeptScratchPixels) {
            SDL_FreeSurface(m_scratch);
            m_scratch = nullptr;
        }
        return;
    }
    SDL_Texture* tex = textureOf(t);
    if (!tex) return;
    // Set on each draw because one cached texture may be drawn opaque at one place and faded at
    // another. Without transparency a plain copy gives the same pixels for less work.
    SDL_SetTextureBlendMode(tex, (t.hasAlpha || c.a < 255) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (isUpright(px)) {
        SDL_FRect dst{static_cast<float>(px.a * x + px.tx), static_cast<float>(px.d * y + px.ty),
                      static_cast<float>(px.a * w), static_cast<float>(px.d * h)};
        if (snap) {
            // Texts drawn at their own pixel size land on whole pixels, so glyphs stay sharp.
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
            // Removes the small error left by the scale's round trip, so the renderer copies the
            // text without resampling it.
            if (std::abs(dst.w - t.w) < 0.5f && std::abs(dst.h - t.h) < 0.5f) {
                dst.w = static_cast<float>(t.w);
                dst.h = static_cast<float>(t.h);
            }
        }
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyF(m_renderer, tex, nullptr, &dst);
        return;
    }
    // Geometry takes its colour from the vertices.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    // The corners go clockwise from the top left, matching the texture coordinates below, which
    // run from 0 to 1 over the whole texture.
    const double xs[4] = {x, x + w, x + w, x};
    const double ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = apply(px, xs[i], ys[i]);
        v[i].color = c;
        v[i].tex_coord = SDL_FPoint{us[i], vs[i]};
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, tex, v, 4, indices, 6);
}

// ---- texts ----

const StageRenderer::CachedTexture* StageRenderer::textTexture(const std::string& fontFile, int pixels,
                                                               const SDL_Color& color, const std::string& line) {
    char head[48];
    // The opacity is left out of the key, so a fading text keeps using one entry, while each
    // colour and pixel size has its own.
    std::snprintf(head, sizeof head, "\x1f%d\x1f%02x%02x%02x\x1f", pixels, color.r, color.g, color.b);
    std::string key;
    key.reserve(fontFile.size() + line.size() + 24);
    key.append(fontFile).append(head).append(line);
    auto it = m_textCache.find(key);
    if (it != m_textCache.end()) {
        it->second.lastUsed = m_drawNumber;
        ++m_stats.textCacheHits;
        // The result is never null, but it may be an entry that could not be rasterised.
        return &it->second;
    }
    CachedTexture entry;
    entry.lastUsed = m_drawNumber;
    if (TTF_Font* font = m_fonts.font(fontFile, pixels)) {
        ++m_stats.textsRasterised;
        // Rasterised fully opaque, since drawTexture applies the opacity. A failed rendering gives
        // a null surface, which adopt ignores.
        adopt(entry, TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
    }
    // A line that cannot be rasterised (no font, a line wider than the renderer's largest
    // texture) stays cached as nothing, so it is not tried again every frame.
    return &m_textCache.emplace(std::move(key), entry).first->second;
}

void StageRenderer::drawTextLines(const Text& text, const Affine& px, double dx, double dy, const Color& color,
                                  double alpha) {
    // Leaves before any line is rasterised, so an invisible text does not fill the cache.
    if (toByte(color.a * alpha) == 0) return;
    const std::string& file = m_fonts.fileFor(text.font());
    // The pixel size follows the text size and the area's scale, not the object's own scaling:
    // size 12 at scale 1.5 is rasterised at 18. A text that grows keeps this one texture and is
    // stretched.
    const int pixels = std::max(1, static_cast<int>(std::lround(text.size() * m_area.scale)));
    const double width = text.width();
    const double lineHeight = text.lineHeight();
    const auto& lines = text.lines();
    const SDL_Color rgb = toSdl(Color{color.r, color.g, color.b, 1}, 1.0);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Skipping an empty line still leaves its gap, because each position comes from the line's
        // index.
        if (lines[i].empty()) continue;
        const CachedTexture* t = textTexture(file, pixels, rgb, lines[i]);
        if (!t->drawable()) continue;
        // Back to the text's own units, because px multiplies by the scale again.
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
        // The two offset copies come first, so the text itself covers their middle and just their
        // edges show. The offsets are in the text's own units and so scale with it.
        drawTextLines(text, px, -1, -1, e.highlight, alpha);
        drawTextLines(text, px, 1, 1, e.shadow, alpha);
    }
    drawTextLines(text, px, 0, 0, text.color, alpha);
}

// ---- rectangles ----

void StageRenderer::fillPolygon(const Affine& px, const std::vector<Point>& pts, const Color& color, double alpha) {
    SDL_Color c = toSdl(color, alpha);
    // A colour whose opacity rounds to 0 and an outline without an area have nothing to fill.
    if (c.a == 0 || pts.size() < 3) return;
    m_vertices.clear();
    m_indices.clear();
    // Blending an opaque colour is a slow no-op on the software renderer.
    SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    for (const Point& p : pts) m_vertices.push_back(SDL_Vertex{apply(px, p.x, p.y), c, SDL_FPoint{0, 0}});
    // A fan of triangles around the first point, which suits convex outlines such as the boxes
    // made here. Four points give (0, 1, 2) and (0, 2, 3).
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) {
        m_indices.push_back(0);
        m_indices.push_back(i);
        m_indices.push_back(i + 1);
    }
    SDL_RenderGeometry(m_renderer, nullptr, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                       static_cast<int>(m_indices.size()));
}

void StageRenderer::fillRing(const Affine& px, const std::vector<Point>& outer, const std::vector<Point>& inner,
                             const Color& color, double alpha) {
    SDL_Color c = toSdl(color, alpha);
    // Point i of one outline is joined to point i of the other, so the counts must be the same.
    if (c.a == 0 || outer.size() != inner.size() || outer.size() < 3) return;
    const int n = static_cast<int>(outer.size());
    m_vertices.clear();
    m_indices.clear();
    SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    for (const Point& p : outer) m_vertices.push_back(SDL_Vertex{apply(px, p.x, p.y), c, SDL_FPoint{0, 0}});
    for (const Point& p : inner) m_vertices.push_back(SDL_Vertex{apply(px, p.x, p.y), c, SDL_FPoint{0, 0}});
    for (int i = 0; i < n; ++i) {
        // The last point wraps round to the first and closes the ring. With 4 points, i = 3 gives
        // j = 0 and the triangles (3, 0, 4) and (3, 4, 7).
        int j = (i + 1) % n;
        m_indices.insert(m_indices.end(), {i, j, n + j, i, n + j, n + i});
    }
    SDL_RenderGeometry(m_renderer, nullptr, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                       static_cast<int>(m_indices.size()));
}

void StageRenderer::drawRect(const Rect& rect, const Affine& px, double alpha) {
    const double w = rect.width(), h = rect.height();
    if (w <= 0 || h <= 0) return;
    double radius = 0;
    if (rect.kind() == ObjectKind::roundedRect)
        radius = std::clamp(static_cast<const RoundedRect&>(rect).cornerRadius, 0.0, std::min(w, h) / 2);
    // Enough arc segments that the chord stays within about a pixel of the true corner.
    const double pixelScale = std::sqrt(std::abs(px.a * px.d - px.b * px.c));
    auto segmentsFor = [&](double r) {
        double rp = r * pixelScale;
        if (rp <= 0.5) return 0;
        // A corner of 16 pixels gets ceil(4 * 1.5) = 6 segments. Larger corners need more, but by
        // the square root of their size, up to 24.
        return std::clamp(static_cast<int>(std::ceil(std::sqrt(rp) * 1.5)), 2, 24);
    };
    const int segments = radius > 0 ? segmentsFor(radius) : 0;
    if (segments == 0) radius = 0;  // corners under a pixel: a plain rectangle
    std::vector<Point> outer, inner;

    if (radius <= 0 && isUpright(px)) {
        SDL_Color c = toSdl(rect.fill, alpha);
        if (c.a > 0) {
            if (m_direct) {
                SDL_RenderFlush(m_renderer);  // what SDL queued lies below this fill
                int ox = 0, oy = 0;
                const PixelBuffer target = directTarget(ox, oy);
                // The edges are passed unrounded, relative to the clip window.
                fillPixels(target, px.tx - ox, px.ty - oy, px.tx - ox + px.a * w, px.ty - oy + px.d * h, c.r, c.g, c.b,
                           c.a);
            } else {
                SDL_FRect r{static_cast<float>(px.tx), static_cast<float>(px.ty), static_cast<float>(px.a * w),
                            static_cast<float>(px.d * h)};
                SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(m_renderer, &r);
            }
        }
    } else if (m_direct && isUpright(px)) {
        // An upright rounded box on the software target: filled row by row by the own loops
        // (SDL's triangle filling is several times slower on a large box, such as a popup's),
        // each row inset at the corners by the arc.
        SDL_Color c = toSdl(rect.fill, alpha);
        if (c.a > 0) {
            SDL_RenderFlush(m_renderer);  // what SDL queued lies below this fill
            int ox = 0, oy = 0;
            const PixelBuffer target = directTarget(ox, oy);
            const double x0 = px.tx - ox, y0 = px.ty - oy, pw = px.a * w, ph = px.d * h;
            // The two scales may differ, so the corner is a quarter of an ellipse with a radius
            // for each direction.
            const double rx = radius * px.a, ry = radius * px.d;
            const int first = static_cast<int>(std::floor(y0)), last = static_cast<int>(std::ceil(y0 + ph));
            // Rows outside the clip window are left out here, so a box that is mostly hidden costs
            // just its visible rows.
            for (int row = std::max(first, 0); row < std::min(last, target.height); ++row) {
                const double yc = row + 0.5 - y0;  // the row's centre from the box's top
                if (yc < 0 || yc >= ph) continue;
                double inset = 0;
                const double fromEdge = std::min(yc, ph - yc);
                // The distance to the nearer of top and bottom, so one formula serves all four
                // corners.
                if (fromEdge < ry && ry > 0) {
                    const double dy = (ry - fromEdge) / ry;  // 0 at the arc's end, 1 at the corner
                    // For a radius of 8, the first row's centre of a box on a whole pixel lies 0.5
                    // from the edge: dy is 7.5 / 8 = 0.9375, and the row starts about 5.2 pixels
                    // in.
                    inset = rx * (1 - std::sqrt(std::max(0.0, 1 - dy * dy)));
                }
                fillPixels(target, x0 + inset, row, x0 + pw - inset, row + 1, c.r, c.g, c.b, c.a);
            }
        }
    } else {
        // Reached by transformed boxes, and by rounded ones drawn through SDL. With no segments
        // the outline is the four corners.
        roundedOutline(0, 0, w, h, radius, segments, outer);
        fillPolygon(px, outer, rect.fill, alpha);
    }

    if (rect.strokeWidth > 0) {
        // The stroke is centred on the outline: half of it inside, half outside. Both outlines
        // have the same number of points, so the ring between them is a strip of quads.
        const double half = rect.strokeWidth / 2;
        // The inner edges stop at the middle instead of crossing. A width of 10 with a stroke of
        // 30 puts both ix0 and ix1 at 5, so the ring covers the whole box.
        const double ix0 = std::min(half, w / 2), iy0 = std::min(half, h / 2);
        const double ix1 = std::max(w - half, w / 2), iy1 = std::max(h - half, h / 2);
        if (radius <= 0) {
            roundedOutline(-half, -half, w + half, h + half, 0, 0, outer);
            roundedOutline(ix0, iy0, ix1, iy1, 0, 0, inner);
        } else {
            // The segment count is chosen for the larger outer arc and used for the inner one too,
            // which gives fillRing equal numbers of points.
            const int ringSegments = std::max(2, segmentsFor(radius + half));
            roundedOutline(-half, -half, w + half, h + half, radius + half, ringSegments, outer);
            // Taking half the stroke off keeps the two arcs concentric: a radius of 10 with a
            // stroke of 4 gives 12 outside and 8 inside.
            const double innerRadius = std::min(radius - half, std::min(ix1 - ix0, iy1 - iy0) / 2);
            if (innerRadius > 0) {
                roundedOutline(ix0, iy0, ix1, iy1, innerRadius, ringSegments, inner);
            } else {
                // A stroke wider than the corner: the inside has square corners, each repeated
                // so that it pairs with every point of the outer arc.
                std::vector<Point> corners;
                roundedOutline(ix0, iy0, ix1, iy1, 0, 0, corners);
                inner.clear();
                // With 3 segments each corner is added 4 times, making 16 points like the outer
                // outline. The quads there shrink to triangles that meet in the corner.
                for (int k = 0; k < 4; ++k)
                    for (int i = 0; i <= ringSegments; ++i) inner.push_back(corners[k]);
            }
        }
        // Drawn after the fill, so the inner half of the stroke lies over it.
        fillRing(px, outer, inner, rect.stroke, alpha);
    }
}

void StageRenderer::dropOriginals() {
    // Small pictures stay whole: they are the ones that pop and grow, and cost little.
    constexpr long kSmallest = 512L * 512L;
    for (auto& [key, t] : m_pictureCache) {
        // A separator in the key marks a scaled copy, which is what gets drawn and so must stay.
        if (t.dropped || !t.pixels || key.find('\x1f') != std::string::npos) continue;
        if (static_cast<long>(t.w) * t.h < kSmallest) continue;
        // Drops a picture that was drawn in this draw but through its copy. If the original was
        // last needed in draw 11, it stays through draw 12 and can go in draw 13.
        if (t.lastUsed != m_drawNumber || t.originalNeeded + 2 > m_drawNumber) continue;
        release(t);
        // The entry remains with its size and generation, so drawImage still finds the copy
        // through it. pictureTexture decodes the file again once the original is needed.
        t.dropped = true;
    }
}

void StageRenderer::sweepCaches() {
    auto sweep = [&](std::unordered_map<std::string, CachedTexture>& cache, uint64_t keep) {
        for (auto it = cache.begin(); it != cache.end();) {
            // Written as a sum because the numbers are unsigned: at draw 60, subtracting a limit
            // of 120 would wrap round to a huge value and drop everything.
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
    // Textures made for a rotated draw go when no longer drawn that way; the pixels stay.
    if (m_direct) {
        for (auto* cache : {&m_textCache, &m_pictureCache}) {
            for (auto& [key, t] : *cache) {
                // Entries that hold a texture and no pixels are left alone, because textureOf
                // could not make the texture again.
                if (t.texture && t.pixels && t.textureUsed + kTextKeepDraws < m_drawNumber) {
                    SDL_DestroyTexture(t.texture);
                    t.texture = nullptr;
                }
            }
        }
    }
    for (auto it = m_scaleRequests.begin(); it != m_scaleRequests.end();) {
        // A request older than the previous draw can no longer count as steady. Forgetting it
        // keeps a size that changes each frame from piling up keys.
        if (it->second + 1 < m_drawNumber)
            it = m_scaleRequests.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
