#pragma once
// Draws the stage on a target (draw_target.h): the window's SDL renderer (accelerated or
// software) or the software target of the headless backend (our own pixels, no window
// library). One walk, one set of caches and rules for both; the target does the drawing calls.
//
// The walk: from the stage's root, children in stacking order (index 0 first, so later ones
// paint over it), skipping invisible subtrees and those whose opacity reaches 0. Each leaf
// is drawn through its local-to-content transform, scaled to window pixels by the content
// area and offset by its screen origin, so letterbox bands show whatever the stage puts
// there (black when nothing). Axis-aligned objects go through the target's copy / fillRect;
// rotated, flipped or sheared ones through its copyQuad and fillPolygon, so every transform
// works.
//
// A clipping group (a scrolling list) cuts its children to its box: the target's clip for its
// drawing, the pixel buffer's clip (pixel_blend.h) for the own loops.
//
// Caches (per target, since textures belong to one): picture textures by the file
// drawn (the chosen "@2x"/"@4x" variant), text lines by font file, pixel size, colour and
// line, so texts that have not changed are never rasterised again. Entries neither on screen
// nor drawn for a while are dropped, so texts that change every frame (counters) do not pile up.
//
// On a software target (SDL's software renderer, our own) scaling and colour modulation are
// slow paths, several times dearer than a plain copy, so there: lines are rasterised in their
// own colour (no modulation), and an upright picture drawn at another pixel size or with a tint
// gets a copy scaled and tinted once (from the picture's pixels, which the cache keeps there),
// then drawn pixel for pixel; a picture whose size changes every frame (a scale transition)
// keeps only its few newest copies.
//
// On a target that keeps its pixels (the headless backend's: a direct target), upright
// pictures, texts and boxes are copied, blended and filled onto them by this renderer's own
// loops (pixel_blend.h); the cache then keeps each entry's pixels, and makes the target's
// texture only for a draw that is rotated or flipped (dropped again when not used for a
// while). The target's queued drawing is flushed before each own copy, so the stacking order
// holds.
//
// Only what changed (direct target only): each draw first lists what it would draw (every
// visible leaf in paint order, with its pixel transform, opacity, clip and a signature of every
// field its pixels depend on) and compares that list with the last draw's, object by object.
// An object that came, went or changed, or that changed its place in the stacking order
// against the unchanged ones, damages the pixels it covered before and those it covers now
// (measured by running its drawing without touching a pixel). Only the damaged rectangles are
// cleared and drawn again, every object over them clipped to them, so each pixel comes out as
// a draw of the whole screen would make it; nothing changed: nothing is drawn. A new target
// size, content scale or a full draw asked for draws everything. Without a direct target (the
// windowed renderers, whose back buffer is not kept between presents) every draw is whole.
//
// Game thread only. The target, fonts and pictures must outlive this object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content_area.h"
#include "engine/display.h"
#include "engine/draw/draw_target.h"
#include "engine/draw/font_library.h"
#include "engine/draw/picture_library.h"
#include "engine/draw/pixel_blend.h"
#include "engine/draw/render_stats.h"
#include "engine/stage.h"

namespace engine {

class StageRenderer {
public:
    StageRenderer(DrawTarget& target, FontLibrary& fonts, PictureLibrary& pictures,
                  std::function<void(const std::string&)> console);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Makes the target show the stage (letterbox bands black): with a direct target only the
    // damaged rectangles are drawn (see above) unless whole is set; otherwise all of it.
    void draw(Stage& stage, const ContentArea& area, bool whole = false);
    // The target pixels the last draw wrote (nothing when nothing changed).
    const std::vector<PixelRect>& drawnRects() const { return m_drawnRects; }

    // Starts decoding a picture off the game thread, ahead of the draw that will show it at
    // this area's scale (its "@2x"/"@4x" variant); nothing when it is held already. Given the
    // size it will be drawn at (content units, upright, untinted, unscaled), the software
    // renderer's copy at that size is made there too.
    void prefetch(const std::string& fullPath, const ContentArea& area, double width = 0, double height = 0);

    RenderStats stats() const;

private:
    struct CachedTexture {
        // Without a direct target: the texture, nullptr when the file could not be drawn
        // (reported once). With one: the pixels (ARGB8888), and a texture made from them
        // when a draw needs the target's own path (rotated, flipped).
        mutable std::unique_ptr<TargetTexture> texture;
        Pixels pixels;
        mutable uint64_t textureUsed = 0;
        bool drawable() const { return texture || !pixels.empty(); }
        int w = 0, h = 0;
        bool hasAlpha = true;
        uint64_t lastUsed = 0;
        uint64_t generation = 0;  // the picture file's, when the texture was made
        // A picture's own entry: the last draw that needed its full-size pixels (anything but
        // a scaled copy already made), and whether they were let go (see dropOriginals).
        mutable uint64_t originalNeeded = 0;
        bool dropped = false;
        mutable bool copied = false;  // a scaled copy was made from its pixels
    };

    // One leaf as a draw sees it.
    struct Item {
        const DisplayObject* obj = nullptr;
        Affine px;               // the object's box to target pixels
        double alpha = 1;        // with every ancestor's
        bool clipped = false;    // inside a clipping group
        PixelRect clip;          // that group's box (target pixels)
        uint64_t signature = 0;  // of everything its pixels depend on
        PixelRect box;           // the pixels it covers (empty: none)
        bool complete = true;    // drawn with every picture it needs
    };
    void collect(const DisplayObject& obj, double parentAlpha, bool clipped, const PixelRect& clip);
    uint64_t signatureOf(const DisplayObject& obj, const Affine& px, double alpha, bool clipped,
                         const PixelRect& clip) const;
    // Compares this draw's list with the last one: the boxes of the unchanged items, and
    // (measureChanged) the others' boxes and the damaged rectangles.
    void findDamage(std::vector<PixelRect>& damage, bool measureChanged);
    // Draws one leaf as it is (only measures it while m_measuring is set).
    void drawLeaf(const Item& item);
    // Runs an item's drawing without touching pixels: its box.
    void measure(Item& item);
    void drawItem(Item& item, const PixelRect* within);
    // The pixels a draw call covers, into m_cover (a pixel of margin for filtering).
    void cover(double x0, double y0, double x1, double y1);
    void coverQuad(const Affine& px, double x, double y, double w, double h);
    void setClip(bool on, const PixelRect& clip);
    // The direct target, confined to the current clip (coordinates stay the target's).
    PixelBuffer directTarget() const;
    void drawImage(const Image& img, const Affine& px, double alpha);
    void drawText(const Text& text, const Affine& px, double alpha);
    void drawTextLines(const Text& text, const Affine& px, double dx, double dy, const Color& color, double alpha);
    void drawRect(const Rect& rect, const Affine& px, double alpha);
    void drawTexture(const CachedTexture& t, const Affine& px, double x, double y, double w, double h,
                     const Color& color, double alpha, bool snap);
    void fillPolygon(const Affine& px, const std::vector<Point>& pts, const Color& color, double alpha);
    void fillRing(const Affine& px, const std::vector<Point>& outer, const std::vector<Point>& inner,
                  const Color& color, double alpha);
    // nullptr while the picture is being decoded off the game thread.
    const CachedTexture* pictureTexture(const std::string& file);
    // A copy of a picture scaled to w x h pixels and multiplied by a tint (software renderer);
    // nullptr while measuring when there is none yet.
    // Counts a copy made by a draw (kept or on the fly).
    void countCopyInDraw(int w, int h);
    const CachedTexture* scaledPicture(const std::string& file, const CachedTexture& base, int w, int h,
                                       const Rgba8& tint);
    const CachedTexture* textTexture(const std::string& fontFile, int pixels, const Rgba8& color,
                                     const std::string& line);
    void release(CachedTexture& t);
    // Keeps made pixels as the entry's (direct target, or keepPixels: the texture is then made
    // from them when drawn) or makes its texture from them and lets them go.
    void adopt(CachedTexture& entry, Pixels&& pixels, bool keepPixels = false);
    TargetTexture* textureOf(const CachedTexture& t);
    // A large picture with a scaled copy whose full-size pixels no draw needed for three draws
    // (no other size, no rotation) lets them go; it is decoded again if ever needed again.
    void dropOriginals();
    void sweepCaches();
    void freeLargeScratch();
    // Room in m_scratch for w x h pixels; false when there is none.
    bool scratchFor(int w, int h);

    DrawTarget& m_target;
    FontLibrary& m_fonts;
    PictureLibrary& m_pictures;
    std::function<void(const std::string&)> m_console;
    ContentArea m_area;
    std::unordered_map<std::string, CachedTexture> m_pictureCache;
    std::unordered_map<std::string, CachedTexture> m_textCache;
    // Picture file -> the keys of its scaled copies drawn only once so far, oldest first.
    std::unordered_map<std::string, std::vector<std::string>> m_newestCopies;
    bool m_software = false;
    bool m_direct = false;  // the target keeps its pixels (pixels())
    Pixels m_scratch;       // direct target only: room for one stretched picture
    uint64_t m_drawNumber = 0;
    // The clip of the innermost clipping group being drawn (window pixels).
    bool m_clipping = false;
    PixelRect m_clip{0, 0, 0, 0};
    RenderStats m_stats;
    // This draw's list and the last one's, with the last one's index by object.
    std::vector<Item> m_items, m_lastItems;
    std::unordered_map<const DisplayObject*, size_t> m_lastIndex;
    uint64_t m_areaSignature = 0;  // target size, scale and variant of the last draw (0: none yet)
    std::vector<PixelRect> m_drawnRects;
    bool m_measuring = false;
    bool m_covered = false;
    double m_coverX0 = 0, m_coverY0 = 0, m_coverX1 = 0, m_coverY1 = 0;
    std::vector<TargetPoint> m_outline, m_hole;  // scratch, reused between draws
};

}  // namespace engine
