#pragma once
// What the stage renderer (stage_renderer.h) draws on: the few drawing calls its walk needs,
// each target doing them its own way. Two targets: the window's, on an SDL renderer
// (src/engine/sdl/sdl_target.h: GPU or SDL's software renderer), and the software target
// (software_target.h), pixels of our own kept between draws, which the headless backend
// draws on with no window library at all.
//
// Coordinates are target pixels (x right, y down), colours straight-alpha bytes. A fill or a
// copy blends when its alpha (or its texture's) is below 255, and replaces the pixels when it
// is opaque. Everything drawn is confined to the clip. Calls may be queued by the target:
// flush() draws what is queued, so that the renderer's own loops on pixels() come after it.
#include <memory>
#include <vector>

#include "engine/draw/pixel_blend.h"
#include "engine/draw/pixels.h"

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The buffer with its drawing confined to the rectangle (its coordinates stay the buffer's).
inline PixelBuffer clippedTo(PixelBuffer buffer, const PixelRect& clip) {
    buffer.clipX0 = clip.x;
    buffer.clipY0 = clip.y;
    buffer.clipX1 = clip.x + clip.w;
    buffer.clipY1 = clip.y + clip.h;
    return buffer;
}

struct TargetPoint {
    float x = 0, y = 0;
};

// A picture as a target holds it for drawing (a texture of the GPU's, or the pixels
// themselves), made by makeTexture and owned by the renderer's caches.
class TargetTexture {
public:
    virtual ~TargetTexture() = default;
};

class DrawTarget {
public:
    virtual ~DrawTarget() = default;

    // The size drawn on, in pixels.
    virtual void outputSize(int& w, int& h) = 0;
    // Whether scaling or tinting a texture is slow here (a renderer without a GPU): the
    // renderer then draws upright pictures from copies scaled and tinted once.
    virtual bool software() const = 0;
    // The pixels drawn on, when the target keeps them between draws (ARGB8888): the renderer
    // then draws upright pictures, texts and boxes with its own loops (pixel_blend.h) and only
    // the damaged rectangles of each draw. Empty for a window, whose back buffer is not kept.
    virtual PixelBuffer pixels() { return PixelBuffer{}; }

    // nullptr: no clip.
    virtual void setClip(const PixelRect* clip) = 0;
    virtual void clear(const Rgba8& colour) = 0;
    virtual void fillRect(float x, float y, float w, float h, const Rgba8& colour) = 0;
    // The polygon's inside (pixels whose centres lie inside), less the inside of `hole` when
    // it has points: a ring, such as a stroke between two outlines of the same number of
    // points, the hole inside the outline.
    virtual void fillPolygon(const std::vector<TargetPoint>& outline, const std::vector<TargetPoint>& hole,
                             const Rgba8& colour) = 0;

    // The texture of a picture; nullptr when it cannot be made. Valid while the pixels it was
    // made from live (a target may draw from them directly).
    virtual std::unique_ptr<TargetTexture> makeTexture(const Pixels& pixels) = 0;
    // The whole texture stretched to the upright rectangle, multiplied by a colour (mod.a the
    // opacity). blend false: the texture has no translucent pixel and mod.a is 255.
    virtual void copy(TargetTexture& texture, float x, float y, float w, float h, const Rgba8& mod, bool blend) = 0;
    // The whole texture on a parallelogram (rotated, flipped, sheared), its corners given for the
    // texture's top-left, top-right, bottom-right and bottom-left, with linear filtering.
    virtual void copyQuad(TargetTexture& texture, const TargetPoint corners[4], const Rgba8& mod, bool blend) = 0;

    virtual void flush() {}
};

}  // namespace engine
