#pragma once
// Counters of the stage renderer, for benchmarks and tests. Free of SDL headers, so code
// outside the backends can read them: dynamic_cast a Backend to RenderStatsSource.
#include <cstddef>
#include <cstdint>

namespace engine {

struct RenderStats {
    uint64_t frames = 0;                  // stage draws (renders and screenshots), those with nothing changed too
    uint64_t wholeDraws = 0;              // draws of the whole target
    uint64_t partialDraws = 0;            // draws of only the damaged rectangles
    uint64_t pixelsDrawn = 0;             // target pixels cleared and drawn again, all draws
    uint64_t textsRasterised = 0;         // text lines turned into pixels by the font rasteriser
    uint64_t textCacheHits = 0;           // text lines drawn from a cached texture
    uint64_t picturesLoaded = 0;          // picture textures created from decoded files
    uint64_t picturesDecoded = 0;         // decodes of picture files (probes read headers only)
    uint64_t picturesDecodedInDraws = 0;  // of those, on the game thread (not fetched ahead)
    uint64_t picturesPending = 0;         // draws that went without a picture still being decoded
    uint64_t copiesScaledInDraws = 0;     // scaled copies of pictures made on the game thread
    uint64_t largeCopiesInDraws = 0;      // of those, copies of a sixth of the target or more
    uint64_t objectsDrawn = 0;            // leaf objects drawn (all frames)
    size_t cachedTexts = 0;               // text textures held now
    size_t cachedPictures = 0;            // picture textures held now
};

class RenderStatsSource {
public:
    virtual ~RenderStatsSource() = default;
    virtual RenderStats renderStats() const = 0;
};

}  // namespace engine
