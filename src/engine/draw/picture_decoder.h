#pragma once
// Decodes picture files (PNG, JPEG, GIF, BMP) into the renderer's own format, ARGB8888 with
// straight (not premultiplied) alpha, each format by its own library straight into that
// format: PNG by libpng, JPEG by libjpeg, GIF by giflib, BMP by a small reader of its own
// (uncompressed 24- and 32-bit files and palettes of 1, 4 or 8 bits; any other kind is
// refused with an error that names it). The picture library decodes with it, the window takes
// its icon from it, and readPicture (png_file.h) reads screenshots with it, so every picture
// the game shows or checks comes through one decoder.
//
// Colours are the file's own values: no gamma or colour profile is applied, 16-bit channels
// keep their high byte, a transparent colour (tRNS, a GIF's transparent index) becomes alpha 0
// with that colour's own values. Files are held to the picture cap (image_header.h) by the
// sizes they give before anything is allocated. Any thread.
#include <string>

#include "engine/draw/pixels.h"

namespace engine {

// The decoded picture and whether some pixel is less than opaque, or empty pixels with error
// saying why (missing, not a picture, cut short, corrupt, over the cap, a kind not read).
Pixels decodePictureFile(const std::string& fullPath, bool& hasAlpha, std::string& error);

}  // namespace engine
