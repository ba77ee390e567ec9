#include "engine/draw/png_writer.h"

#include <SDL.h>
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

// Encodes rows of 4-byte pixels (RGBA in memory, or BGRA with bgr) to the sink. libpng reports
// errors by a long jump back here; nothing here needs destroying but libpng's own structures.
bool encode(Sink& sink, const SDL_Surface* surface, bool bgr, const char*& why) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface->w), static_cast<png_uint_32>(surface->h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (bgr) png_set_bgr(png);
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<ptrdiff_t>(y) * surface->pitch));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& error) {
    if (!surface || surface->w < 1 || surface->h < 1) {
        error = "cannot encode the screenshot: no picture";
        return false;
    }
    // Rows straight from the surface in its two usual layouts (the headless ARGB8888, the
    // window's RGBA read-back); any other is converted once first.
    SDL_Surface* converted = nullptr;
    const Uint32 format = surface->format->format;
    const bool bgr = format == SDL_PIXELFORMAT_ARGB8888;
    if (!bgr && format != SDL_PIXELFORMAT_RGBA32) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!converted) {
            error = std::string("cannot encode the screenshot: ") + SDL_GetError();
            return false;
        }
    }
    const SDL_Surface* rows = converted ? converted : surface;
    const bool locked = SDL_MUSTLOCK(rows) && SDL_LockSurface(const_cast<SDL_Surface*>(rows)) == 0;
    // O_NONBLOCK: a FIFO at the path (with no reader, or one that does not read) is an error
    // at once rather than a wait without end; a regular file is written as ever.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    bool ok = fd >= 0;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    if (ok) {
        Sink sink;
        sink.fd = fd;
        const char* why = nullptr;
        ok = encode(sink, rows, bgr, why);
        if (!ok)
            error = why ? std::string("cannot encode the screenshot: ") + why
                        : "cannot write " + path + ": " + std::strerror(sink.error);
        if (::close(fd) != 0 && ok) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ok = false;
        }
    }
    if (locked) SDL_UnlockSurface(const_cast<SDL_Surface*>(rows));
    if (converted) SDL_FreeSurface(converted);
    return ok;
}

}  // namespace engine
