// Picture headers: the engine's header reader, which the picture library asks before it
// decodes anything (a small file can claim a huge picture), and the kit's pixel size of a PNG
// or JPEG file (the message dialog shows an offer's picture, whose bytes the server chose, at
// that size). For the kit the input is written to a file of this process's own, as a
// downloaded picture would be.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/image_header.h"
#include "kit/image_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto h = engine::readImageHeader(data, size)) {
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
    auto px = kit::imagePixelSize(path);
    if (px && (px->first <= 0 || px->second <= 0)) __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
