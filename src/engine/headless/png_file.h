#pragma once
// Reads a picture file (PNG, JPEG, GIF, BMP) into RGBA bytes, for tests and tools that look at
// screenshots. Free of SDL headers; decoded by the renderer's own decoder (picture_decoder.h),
// so a test sees the pixels the game draws.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RgbaPixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RgbaPixel&) const = default;
};

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // rows top to bottom, 4 bytes per pixel: r, g, b, a
    RgbaPixel at(int x, int y) const {
        const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
        return RgbaPixel{p[0], p[1], p[2], p[3]};
    }
};

// Nothing when the file is missing or does not decode (error says why).
std::optional<RgbaImage> readPicture(const std::string& path, std::string& error);

}  // namespace engine
