#include "engine/headless/png_file.h"

#include <SDL.h>

#include "engine/draw/picture_decoder.h"

namespace engine {

std::optional<RgbaImage> readPicture(const std::string& path, std::string& error) {
    bool hasAlpha = false;
    std::string why;
    SDL_Surface* argb = decodePictureFile(path, hasAlpha, why);
    if (!argb) {
        error = "cannot decode " + path + ": " + why;
        return std::nullopt;
    }
    RgbaImage img;
    img.width = argb->w;
    img.height = argb->h;
    img.bytes.resize(static_cast<size_t>(img.width) * img.height * 4);
    uint8_t* out = img.bytes.data();
    for (int y = 0; y < img.height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(argb->pixels) +
                                                          static_cast<size_t>(y) * argb->pitch);
        for (int x = 0; x < img.width; ++x, out += 4) {
            const Uint32 p = row[x];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = static_cast<uint8_t>(p >> 24);
        }
    }
    SDL_FreeSurface(argb);
    return img;
}

}  // namespace engine
