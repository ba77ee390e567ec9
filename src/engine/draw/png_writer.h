#pragma once
// Screenshots as PNG files, for the windowed and the headless backends. Encoded by libpng
// row by row from the pixels themselves (ARGB8888; no converted copy of the screen, no encoded
// copy in memory) into the file, where every failed write (a full disk, /dev/full) is an error.
#include <string>

#include "engine/draw/pixel_blend.h"

namespace engine {

bool writePngFile(const ConstPixelBuffer& pixels, const std::string& path, std::string& error);

}  // namespace engine
