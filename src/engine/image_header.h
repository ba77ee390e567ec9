#pragma once
// What a picture file says about itself in its first bytes: its format and size, read without
// decoding it. The picture library probes files this way (a probe never decodes), and refuses
// to decode a picture whose header gives more than the cap below: a small file can claim a
// huge picture (a 1 MB PNG of 16 000 x 16 000 pixels decodes to 1 GB).
//
// The one reader of picture headers: the picture library, and every widget that shows a
// picture at its own size (the message dialog's image, square pictures, profile pictures), ask
// it. readImageHeader is pure (bytes in, header out; safe on any bytes: a fuzzing harness feeds
// it anything); readImageHeaderOfFile reads a file's first bytes for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class ImageFormat { png, jpeg, gif, bmp };

struct ImageHeader {
    ImageFormat format = ImageFormat::png;
    int width = 0;
    int height = 0;
};

// The largest picture the game decodes: 4096 pixels a side and 4 194 304 pixels in all
// (16 MiB decoded). The largest packaged picture is 720 x 1280.
inline constexpr int kMaxPictureSide = 4096;
inline constexpr int64_t kMaxPicturePixels = 4194304;

// How many bytes of a file readImageHeader needs at most: JPEG's size comes after its
// application segments (each at most 64 KiB), so this allows for several.
inline constexpr size_t kImageHeaderBytes = 512 * 1024;

// The header of a PNG, JPEG, GIF or BMP file from its first bytes; nothing when the bytes are
// no such picture, are cut short before the size, or give a width or height of 0.
std::optional<ImageHeader> readImageHeader(const unsigned char* data, size_t size);

// The header of a picture file, from as many of its first bytes as readImageHeader needs.
// Only a regular file is read: a FIFO or a device at the name is never waited on (a picture's
// name in the documents directory is one anybody with the directory could have planted).
// Nothing for a missing, unreadable or other file, and for what readImageHeader refuses.
std::optional<ImageHeader> readImageHeaderOfFile(const std::string& fullPath);

// Whether a header is within the cap above.
bool withinPictureCap(const ImageHeader& header);

}  // namespace engine
