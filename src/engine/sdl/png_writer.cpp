/*
 * Encodes a surface to PNG in a string through a small write-only SDL stream, then writes that
 * string out with plain system calls. The target is opened only after encoding succeeds, so a
 * failed encode leaves an existing file untouched.
 */
#include "engine/sdl/png_writer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// An SDL stream that appends what is written to a std::string (hidden.unknown.data1).
size_t appendWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}
Sint64 noSize(SDL_RWops*) { return -1; }
Sint64 noSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t noRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int closeStream(SDL_RWops* rw) {
    // Frees only the stream record; the string it points to lives in writePngFile.
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& error) {
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = std::string("cannot encode the screenshot: ") + SDL_GetError();
        return false;
    }
    rw->size = noSize;
    rw->seek = noSeek;
    rw->read = noRead;
    rw->write = appendWrite;
    rw->close = closeStream;
    rw->hidden.unknown.data1 = &png;
    // The 1 hands the stream over, and SDL_image closes it through closeStream.
    if (IMG_SavePNG_RW(surface, rw, 1) != 0 || png.empty()) {
        error = std::string("cannot encode the screenshot: ") + IMG_GetError();
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < png.size()) {
        // A write may take only part of the data, so the loop continues from done.
        ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            error = "cannot write " + path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace engine
