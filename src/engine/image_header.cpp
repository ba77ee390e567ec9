#include "image_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }
uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::optional<ImageHeader> sized(ImageFormat format, int64_t w, int64_t h) {
    // Beyond what an int holds is no picture anyone decodes; 0 is no picture at all.
    if (w <= 0 || h <= 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
    return ImageHeader{format, static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageHeader> png(const unsigned char* d, size_t n) {
    // Signature, then the first chunk: IHDR, 13 bytes long.
    static const unsigned char ihdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (n < 24 || std::memcmp(d + 8, ihdr, 8) != 0) return std::nullopt;
    return sized(ImageFormat::png, be32(d + 16), be32(d + 20));
}

std::optional<ImageHeader> jpeg(const unsigned char* d, size_t n) {
    size_t i = 2;  // past the start-of-image marker
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return std::nullopt;
        const unsigned char marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // Markers without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or scan data before a size
        const size_t length = be16(d + i + 2);
        if (length < 2) return std::nullopt;
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 7 || i + 9 > n) return std::nullopt;
            return sized(ImageFormat::jpeg, be16(d + i + 7), be16(d + i + 5));
        }
        i += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageHeader> gif(const unsigned char* d, size_t n) {
    if (n < 10) return std::nullopt;
    return sized(ImageFormat::gif, le16(d + 6), le16(d + 8));
}

std::optional<ImageHeader> bmp(const unsigned char* d, size_t n) {
    if (n < 26) return std::nullopt;
    const uint32_t infoSize = le32(d + 14);
    if (infoSize == 12) return sized(ImageFormat::bmp, le16(d + 18), le16(d + 20));  // OS/2 header
    if (infoSize < 40) return std::nullopt;
    const int64_t w = static_cast<int32_t>(le32(d + 18));
    int64_t h = static_cast<int32_t>(le32(d + 22));
    if (h < 0) h = -h;  // rows stored top-down
    return sized(ImageFormat::bmp, w, h);
}

}  // namespace

std::optional<ImageHeader> readImageHeader(const unsigned char* data, size_t size) {
    if (!data) return std::nullopt;
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, pngSig, 8) == 0) return png(data, size);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return jpeg(data, size);
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return gif(data, size);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return bmp(data, size);
    return std::nullopt;
}

namespace {

// Reads up to want bytes at the end of buf; false on a read error.
bool readMore(int fd, std::vector<unsigned char>& buf, size_t want) {
    size_t have = buf.size();
    buf.resize(have + want);
    while (want > 0) {
        const ssize_t n = ::read(fd, buf.data() + have, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        have += static_cast<size_t>(n);
        want -= static_cast<size_t>(n);
    }
    buf.resize(have);
    return true;
}

}  // namespace

std::optional<ImageHeader> readImageHeaderOfFile(const std::string& fullPath) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<ImageHeader> header;
    std::vector<unsigned char> head;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readMore(fd, head, 4096)) {
        // Most headers are in the first bytes; JPEG's may come after long metadata segments.
        header = readImageHeader(head.data(), head.size());
        if (!header && head.size() == 4096 && head[0] == 0xFF && readMore(fd, head, kImageHeaderBytes - 4096)) {
            header = readImageHeader(head.data(), head.size());
        }
    }
    ::close(fd);
    return header;
}

bool withinPictureCap(const ImageHeader& header) {
    return header.width <= kMaxPictureSide && header.height <= kMaxPictureSide &&
           int64_t(header.width) * header.height <= kMaxPicturePixels;
}

}  // namespace engine
