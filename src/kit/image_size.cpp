/*
 * Reads a picture's width and height from its file header without decoding the pixels. The first
 * bytes decide the path: a PNG has its size right there, while a JPEG is walked segment by segment
 * to its frame header. An unreadable, cut-short or unknown file gives an empty result.
 */
#include "kit/image_size.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace kit {

namespace {

// Widening comes before the shift because a byte of 128 or more shifted by 24 does not fit a
// signed int.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

}  // namespace

std::optional<std::pair<int, int>> imagePixelSize(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const std::streamsize got = in.gcount();
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (got >= 24 && std::equal(pngSig, pngSig + 8, head)) {
        uint32_t w = be32(head + 16), h = be32(head + 20);
        if (w == 0 || h == 0 || w > 100000 || h > 100000) return std::nullopt;
        return std::make_pair(int(w), int(h));
    }
    if (got >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
        // Walk the markers up to a start-of-frame segment.
        in.clear();
        // Skips the two start bytes. A file under 24 bytes left the stream failed, so without the
        // clear this seek would fail.
        in.seekg(2);
        for (int guard = 0; guard < 10000; ++guard) {
            unsigned char m[4];
            if (!in.read(reinterpret_cast<char*>(m), 2)) return std::nullopt;
            if (m[0] != 0xFF) return std::nullopt;
            while (m[1] == 0xFF) {  // fill bytes
                if (!in.read(reinterpret_cast<char*>(m + 1), 1)) return std::nullopt;
            }
            const unsigned char marker = m[1];
            // These markers stand alone; reading a length after one would lose the place.
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
            if (!in.read(reinterpret_cast<char*>(m + 2), 2)) return std::nullopt;
            const uint16_t len = be16(m + 2);
            // The length counts its own two bytes, so less than 2 would seek backwards.
            if (len < 2) return std::nullopt;
            // C4, C8 and CC lie in the range but are not frame headers.
            const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                unsigned char f[5];
                if (!in.read(reinterpret_cast<char*>(f), 5)) return std::nullopt;
                // f[0] is the sample precision, and height precedes width: 08 01 E0 02 80 gives
                // 640 by 480.
                const int h = be16(f + 1), w = be16(f + 3);
                if (w == 0 || h == 0) return std::nullopt;
                return std::make_pair(w, h);
            }
            in.seekg(len - 2, std::ios::cur);
            if (!in) return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace kit
