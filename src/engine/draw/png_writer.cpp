#include "engine/draw/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace engine {

namespace {

// Where the encoder's bytes go: the file, with the first failed write remembered.
struct Sink {
    int fd = -1;
    int error = 0;  // errno of the first failed write
};

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(sink->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sink->error = n < 0 ? errno : ENOSPC;
            png_error(png, "write failed");
        }
        done += static_cast<size_t>(n);
    }
}

void flushNothing(png_structp) {}

// Encodes rows of ARGB8888 pixels (B, G, R, A in memory on this little-endian machine) to the
// sink. libpng reports errors by a long jump back here; nothing here needs destroying but
// libpng's own structures.
bool encode(Sink& sink, const ConstPixelBuffer& pixels, const char*& why) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        why = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        why = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        why = sink.error ? nullptr : "the encoder failed";
        return false;
    }
    png_set_write_fn(png, &sink, writeBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < pixels.height; ++y)
        png_write_row(png, reinterpret_cast<png_bytep>(
                               const_cast<uint32_t*>(pixels.pixels + static_cast<ptrdiff_t>(y) * pixels.pitchPixels)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePngFile(const ConstPixelBuffer& pixels, const std::string& path, std::string& error) {
    if (!pixels.pixels || pixels.width < 1 || pixels.height < 1) {
        error = "cannot encode the screenshot: no picture";
        return false;
    }
    // O_NONBLOCK: a FIFO at the path (with no reader, or one that does not read) is an error
    // at once rather than a wait without end; a regular file is written as ever.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    bool ok = fd >= 0;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    if (ok) {
        Sink sink;
        sink.fd = fd;
        const char* why = nullptr;
        ok = encode(sink, pixels, why);
        if (!ok)
            error = why ? std::string("cannot encode the screenshot: ") + why
                        : "cannot write " + path + ": " + std::strerror(sink.error);
        if (::close(fd) != 0 && ok) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ok = false;
        }
    }
    return ok;
}

}  // namespace engine
