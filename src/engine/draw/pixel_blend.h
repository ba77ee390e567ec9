#pragma once
// Copies and blends of ARGB8888 pixels (straight, not premultiplied alpha) onto an ARGB8888
// target: the stage renderer's own loops on the software target's pixels, and that target's
// own drawing. One fast loop for every case, an opacity below 1 (every fade) or a colour too.
//
// The blend is the usual "blend" mode (SDL's, a GPU's), rounded to the nearest value:
//   a      = source alpha x opacity
//   rgb    = source rgb x colour x a + target rgb x (1 - a)
//   alpha  = a + target alpha x (1 - a)
// A fully opaque source pixel replaces the target pixel; a fully transparent one leaves it.
#include <cstdint>

namespace engine {

struct PixelBuffer {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitchPixels = 0;  // pixels from one row to the next
    // Drawing is confined to [clipX0, clipX1) x [clipY0, clipY1) within the buffer, while
    // coordinates stay those of the whole buffer: a clipped draw lights exactly the pixels
    // that an unclipped one lights inside the clip.
    int clipX0 = 0, clipY0 = 0, clipX1 = 1 << 30, clipY1 = 1 << 30;
};

struct ConstPixelBuffer {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitchPixels = 0;
};

struct BlendParams {
    uint8_t opacity = 255;
    uint8_t r = 255, g = 255, b = 255;  // colour the source is multiplied by
    // false: the source has no transparent pixels and is copied (opacity 255, white only).
    bool sourceHasAlpha = true;
};

// Draws the whole source with its top-left corner at target pixel (x, y), pixel for pixel,
// clipped to the target's clip.
void blendPixels(const PixelBuffer& target, const ConstPixelBuffer& source, int x, int y, const BlendParams& params);

// Fills the target pixels whose centre lies in [x0, x1) x [y0, y1) with one colour of the
// given alpha (blended as above; alpha 255 replaces).
void fillPixels(const PixelBuffer& target, double x0, double y0, double x1, double y1, uint8_t r, uint8_t g, uint8_t b,
                uint8_t alpha);

}  // namespace engine
