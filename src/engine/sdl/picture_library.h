#pragma once
// Pictures on SDL_image, shared by the windowed and the headless backend: the display
// factory's ImageProbe (does a file decode?) and the choice of the "@2x"/"@4x" variant that
// the content scale calls for when a picture is drawn.
//
// Probe results are cached by full path, file size and modification time: a picture that was
// missing and is then downloaded, or is downloaded again over an older copy, is probed
// afresh, and its generation number changes so the renderer reloads its texture.
// Owned by one backend; used on the game thread only.
#include <deque>
#include <map>
#include <string>
#include <utility>

#include <SDL.h>

#include "engine/display_factory.h"

namespace engine {

class PictureLibrary : public ImageProbe {
public:
    // keepDecoded: pictures decoded by canDecode are kept (up to keptBytes) for the next
    // decode() of the same file, so a picture made for the next frame is decoded once. The
    // windowed backend keeps up to kKeptBytes; the headless one, which may draw every frame
    // or only for screenshots, keeps less.
    explicit PictureLibrary(bool keepDecoded = false, size_t keptBytes = kKeptBytes);
    ~PictureLibrary() override;
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;
    static constexpr size_t kKeptBytes = 16u << 20;
    bool canDecode(const std::string& fullPath) override;
    // The file to draw for a picture at a content scale: the picture with the suffix
    // ("@2x", "@4x") before its extension when that decodes, else "@2x" for "@4x", else the
    // picture itself. A path that already names a variant is kept.
    std::string variantFor(const std::string& fullPath, const std::string& suffix);
    // Decodes a picture (the caller frees the surface); nullptr when it does not decode.
    SDL_Surface* decode(const std::string& fullPath);
    uint64_t decodeCount() const { return m_decodes; }
    // Changes whenever canDecode finds the file changed; 0 for a file never probed.
    uint64_t generationOf(const std::string& fullPath) const;

private:
    struct Probe {
        int64_t mtimeNs = 0;
        int64_t size = 0;
        bool ok = false;
        uint64_t generation = 0;
    };
    void dropKept(const std::string& fullPath);
    std::map<std::string, Probe> m_decodable;
    uint64_t m_nextGeneration = 1;
    std::map<std::pair<std::string, std::string>, std::string> m_variants;
    uint64_t m_decodes = 0;
    bool m_keepDecoded;
    size_t m_keptLimit;
    std::deque<std::pair<std::string, SDL_Surface*>> m_kept;  // oldest first
    size_t m_keptBytes = 0;
};

// "images/a.png" + "@2x" -> "images/a@2x.png"; a name without extension gets the suffix at its end.
std::string withSuffix(const std::string& path, const std::string& suffix);

}  // namespace engine
