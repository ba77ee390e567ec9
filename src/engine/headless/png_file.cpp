/*
 * Decodes a picture file to packed 32-bit pixels, then unpacks each into four bytes in r, g, b, a
 * order.
 */
#include "engine/headless/png_file.h"

#include "engine/draw/picture_decoder.h"

namespace engine {

std::optional<RgbaImage> readPicture(const std::string& path, std::string& error) {
    bool hasAlpha = false;
    std::string why;
    const Pixels argb = decodePictureFile(path, hasAlpha, why);
    if (argb.empty()) {
        error = "cannot decode " + path + ": " + why;
        return std::nullopt;
    }
    RgbaImage img;
    img.width = argb.width();
    img.height = argb.height();
    // Widened before multiplying, so the byte count is not computed in int.
    img.bytes.resize(static_cast<size_t>(img.width) * img.height * 4);
    uint8_t* out = img.bytes.data();
    for (int y = 0; y < img.height; ++y) {
        const uint32_t* row = argb.row(y);
        for (int x = 0; x < img.width; ++x, out += 4) {
            // Shifts give the same order on any machine: 0x80112233 becomes 11 22 33 80.
            const uint32_t p = row[x];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = static_cast<uint8_t>(p >> 24);
        }
    }
    return img;
}

}  // namespace engine
