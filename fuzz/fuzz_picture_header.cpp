// Picture headers: the engine's header reader, which the picture library asks before it
// decodes anything (a small file can claim a huge picture) and the widgets ask for a
// picture's own size (the message dialog shows an offer's picture, whose bytes the server
// chose). The input is read from memory, and from a file of this process's own, as a
// downloaded picture would be: both must agree.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto h = engine::readImageHeader(data, size);
    if (h) {
        if (h->width <= 0 || h->height <= 0) __builtin_trap();
        (void)engine::withinPictureCap(*h);
    }
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/quibbly-fuzz-picture-" + std::to_string(::getpid());
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto fromFile = engine::readImageHeaderOfFile(path);
    std::remove(path.c_str());
    // The file reader reads at most kImageHeaderBytes; within that both give the same.
    if (size <= engine::kImageHeaderBytes) {
        if (fromFile.has_value() != h.has_value()) __builtin_trap();
        if (h && (fromFile->width != h->width || fromFile->height != h->height)) __builtin_trap();
    }
    return 0;
}
