#pragma once
// Stretches ARGB8888 pixels to another size with linear filtering: each target pixel centre
// mapped into the source, the four source pixels around it weighted by 7-bit fractions across
// and down, the edges held. The arithmetic is the classic fixed-point one (16.16 source steps,
// the first centre rounded as pixman rounds it, the four products summed before one shift), so
// the result is the same pixel for pixel as the window library's linear stretch gives for the
// same pixels (checked on thousands of random sizes): the scaled copies of pictures look the
// same whichever backend made them. Any thread.
#include "engine/draw/pixel_blend.h"

namespace engine {

// Fills the top-left w x h of target with the whole of source stretched to that size (the
// target's clip is not used). False, touching nothing, when a size is not positive, the
// target is too small or a side is larger than 65535.
bool stretchLinear(const ConstPixelBuffer& source, const PixelBuffer& target, int w, int h);

}  // namespace engine
