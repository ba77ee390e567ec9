// Picture headers: the pixel size read from a PNG or JPEG header (the message dialog shows
// an offer's picture, whose bytes the server chose, at that size). The input is written to a
// file of this process's own, as a downloaded picture would be.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/image_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
