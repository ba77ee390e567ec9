#pragma once
// Draws the stage with an SDL renderer; used by the windowed backend (accelerated or
// software) and by the headless one (software, on an offscreen surface).
//
// The walk: from the stage's root, children in stacking order (index 0 first, so later ones
// paint over it), skipping invisible subtrees and those whose opacity reaches 0. Each leaf
// is drawn through its local-to-content transform, scaled to window pixels by the content
// area and offset by its screen origin, so letterbox bands show whatever the stage puts
// there (black when nothing). Axis-aligned objects go through SDL_RenderCopy / FillRect;
// rotated, flipped or sheared ones through SDL_RenderGeometry, so every transform works.
//
// A clipping group (a scrolling list) cuts its children to its box: SDL's clip rectangle for
// SDL's drawing, a window onto the surface for the own loops.
//
// Caches (per SDL renderer, since textures belong to one): picture textures by the file
// drawn (the chosen "@2x"/"@4x" variant), text lines by font file, pixel size, colour and
// line, so texts that have not changed are never rasterised again. Entries not drawn for a
// while are dropped, so texts that change every frame (counters) do not pile up.
//
// On SDL's software renderer scaling and colour modulation are slow paths, several times
// dearer than a plain copy, so there: lines are rasterised in their own colour (no
// modulation), and an upright picture drawn at the same pixel size and tint in two
// consecutive draws gets a copy scaled and tinted once (from the picture's pixels, which the
// cache keeps on that renderer), then drawn pixel for pixel. A
// picture whose size changes every frame (a scale transition) is scaled on the fly.
//
// Given the software renderer's target surface (the headless backend's), upright pictures
// and texts are copied and blended onto it by this renderer's own loops (pixel_blend.h)
// rather than SDL's, whose paths for an opacity below 1 or a colour are several times slower;
// the cache then keeps each entry's pixels, and makes an SDL texture only for a draw that is
// rotated or flipped (dropped again when not used for a while). Rectangles stay with SDL;
// SDL's queued drawing is flushed before each own copy, so the stacking order holds.
//
// Under a popup (direct target only): everything drawn up to and including the last object
// that takes all touches (a popup's dimming layer), outside any clipping group, is kept as a
// copy of the surface, together with a signature of what was drawn for it (each drawn
// object's kind, pixel transform, opacity, fields that change its pixels, picture file
// generations, the area). A later draw whose signature up to that object is the same starts
// from the copy and draws only what lies above, so dragging a popup's list does not redraw the
// screen beneath it. The copy is taken only when two draws in a row had the same signature
// (scaled copies of pictures are then made and no picture was still being decoded), and is
// dropped when no dimming layer is drawn.
//
// Game thread only. The SDL renderer, fonts and pictures must outlive this object.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/content_area.h"
#include "engine/display.h"
#include "engine/sdl/font_library.h"
#include "engine/sdl/picture_library.h"
#include "engine/sdl/pixel_blend.h"
#include "engine/sdl/render_stats.h"
#include "engine/stage.h"

namespace engine {

class StageRenderer {
public:
    // directTarget: the ARGB8888 surface the software renderer draws on, or nullptr.
    StageRenderer(SDL_Renderer* renderer, FontLibrary& fonts, PictureLibrary& pictures,
                  std::function<void(const std::string&)> console, SDL_Surface* directTarget = nullptr);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Clears the target to black and draws the whole stage.
    void draw(Stage& stage, const ContentArea& area);
    // Draws one subtree over what is there (no clearing).
    void drawTree(const DisplayObject& root, const ContentArea& area);

    RenderStats stats() const;

private:
    struct CachedTexture {
        // Without a direct target: the texture, nullptr when the file could not be drawn
        // (reported once). With one: the pixels (ARGB8888), and a texture made from them
        // when a draw needs SDL's own path.
        mutable SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;
        mutable uint64_t textureUsed = 0;
        bool drawable() const { return texture || pixels; }
        int w = 0, h = 0;
        bool hasAlpha = true;
        uint64_t lastUsed = 0;
        uint64_t generation = 0;  // the picture file's, when the texture was made
        // A picture's own entry: the last draw that needed its full-size pixels (anything but
        // a scaled copy already made), and whether they were let go (see dropOriginals).
        mutable uint64_t originalNeeded = 0;
        bool dropped = false;
    };

    void walk(const DisplayObject& obj, double parentAlpha);
    void drawObject(const DisplayObject& obj, double parentAlpha);
    // The last dimming layer drawn outside a clipping group, with the signature of everything
    // drawn up to and including it.
    struct Backdrop {
        const DisplayObject* at = nullptr;
        uint64_t signature = 0;
    };
    Backdrop findBackdrop(const DisplayObject& root);
    void signWalk(const DisplayObject& obj, double parentAlpha, bool insideClip, uint64_t& hash, Backdrop& found);
    void captureBackdrop();
    bool restoreBackdrop();
    // The direct target cut to the current clip; offset: the window's top-left pixel.
    PixelBuffer directTarget(int& offsetX, int& offsetY) const;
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
    // A copy of a picture scaled to w x h pixels and multiplied by a tint (software renderer).
    const CachedTexture* scaledPicture(const std::string& file, const CachedTexture& base, int w, int h,
                                       const SDL_Color& tint);
    const CachedTexture* textTexture(const std::string& fontFile, int pixels, const SDL_Color& color,
                                     const std::string& line);
    void release(CachedTexture& t);
    // Keeps a made surface as the entry's pixels (direct target, or keepPixels: the texture is
    // then made from them when drawn) or makes its texture and frees the surface.
    void adopt(CachedTexture& entry, SDL_Surface* surface, bool keepPixels = false);
    SDL_Texture* textureOf(const CachedTexture& t);
    // A large picture shown only through its scaled copy (no other size, no rotation) for
    // two draws lets its full-size pixels go; it is decoded again if ever needed again.
    void dropOriginals();
    void sweepCaches();

    SDL_Renderer* m_renderer;
    FontLibrary& m_fonts;
    PictureLibrary& m_pictures;
    std::function<void(const std::string&)> m_console;
    ContentArea m_area;
    std::unordered_map<std::string, CachedTexture> m_pictureCache;
    std::unordered_map<std::string, CachedTexture> m_textCache;
    std::unordered_map<std::string, uint64_t> m_scaleRequests;  // scaled-copy key -> draw it was last asked in
    bool m_software = false;
    SDL_Surface* m_direct = nullptr;
    SDL_Surface* m_scratch = nullptr;  // direct target only: room for one stretched picture
    uint64_t m_drawNumber = 0;
    // The clip of the innermost clipping group being drawn (window pixels).
    bool m_clipping = false;
    SDL_Rect m_clip{0, 0, 0, 0};
    RenderStats m_stats;
    // The kept surface under the dimming layer (see above).
    std::vector<uint32_t> m_backdropPixels;
    int m_backdropW = 0, m_backdropH = 0;
    uint64_t m_backdropSignature = 0;            // of the kept copy (0: none)
    uint64_t m_lastSignature = 0;                // of the previous draw's backdrop
    const DisplayObject* m_captureAt = nullptr;  // this draw: copy the surface once it is drawn
    const DisplayObject* m_skipUntil = nullptr;  // this draw: drawn from the copy up to it
    uint64_t m_pendingAtStart = 0;
    std::vector<SDL_Vertex> m_vertices;  // scratch, reused between draws
    std::vector<int> m_indices;
};

}  // namespace engine
