/*
 * Paints the picture into raw scanlines, compresses them with zlib and wraps the result in PNG
 * chunks. The colours depend on the account id alone, so an account keeps them at whatever size is
 * asked.
 */
#include "backend/avatar.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace backend {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Grounds and figures that read well together.
constexpr std::array<Rgb, 8> kGrounds = {{{0x4e, 0x79, 0xa7},
                                          {0xf2, 0x8e, 0x2b},
                                          {0xe1, 0x57, 0x59},
                                          {0x76, 0xb7, 0xb2},
                                          {0x59, 0xa1, 0x4f},
                                          {0xed, 0xc9, 0x48},
                                          {0xb0, 0x7a, 0xa1},
                                          {0x9c, 0x75, 0x5f}}};
constexpr std::array<Rgb, 4> kFigures = {
    {{0xff, 0xf4, 0xe6}, {0xf5, 0xf5, 0xf5}, {0xfd, 0xe9, 0xd0}, {0xee, 0xf6, 0xfb}}};

// Most significant byte first, the order PNG uses for its integers.
void put32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the checksum covers type and data together. An empty
// chunk such as IEND therefore still takes 12 bytes.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(out, static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string drawAvatarPng(int64_t accountId, int size) {
    size = std::clamp(size, kMinAvatarSize, kMaxAvatarSize);
    uint64_t h = static_cast<uint64_t>(accountId) * 0x9E3779B97F4A7C15ull;
    // Folds high bits into the low ones, since the modulo by 8 below reads only the lowest three.
    h ^= h >> 29;
    const Rgb ground = kGrounds[h % kGrounds.size()];
    // The shift takes other bits than the ground did, so the two colours vary separately.
    const Rgb figure = kFigures[(h >> 8) % kFigures.size()];

    // Rows of filter byte 0 and RGB pixels.
    const double s = size;
    // At size 100 the head is centred at (50, 40) with radius 19, and the body's ellipse reaches
    // up to y = 66 and is cut off by the lower edge.
    const double headX = s * 0.5, headY = s * 0.40, headR = s * 0.19;
    const double bodyX = s * 0.5, bodyY = s * 1.02, bodyRx = s * 0.36, bodyRy = s * 0.36;
    // One filter byte and three bytes per pixel in each row: size 50 needs 50 * 151 = 7550 bytes.
    std::vector<uint8_t> raw(static_cast<size_t>(size) * (static_cast<size_t>(size) * 3 + 1));
    size_t i = 0;
    for (int y = 0; y < size; ++y) {
        raw[i++] = 0;
        for (int x = 0; x < size; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double dx = px - headX, dy = py - headY;
            double bx = (px - bodyX) / bodyRx, by = (py - bodyY) / bodyRy;
            bool onFigure = dx * dx + dy * dy <= headR * headR || bx * bx + by * by <= 1.0;
            const Rgb& c = onFigure ? figure : ground;
            raw[i++] = c.r;
            raw[i++] = c.g;
            raw[i++] = c.b;
        }
    }
    // The bound covers the worst case; compress2 then sets packedSize to the length really used,
    // and the resize drops the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<uint32_t>(size));
    put32(header, static_cast<uint32_t>(size));
    // The explicit length keeps the zero bytes, where a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace backend
