/*
 * Probes, decodes and picks picture files. canDecode answers from a record per path, checked
 * against the file's size and modification time; when that does not match, it decodes the file and
 * may park the surface in m_kept. The next decode of that path takes the parked surface out
 * instead of loading the file again. variantFor builds the scaled names with withSuffix and tests
 * them through canDecode, so a variant it picks may already be parked for drawing.
 */
#include "engine/sdl/picture_library.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include <SDL_image.h>

namespace engine {

std::string withSuffix(const std::string& path, const std::string& suffix) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // With no slash, slash + 1 wraps from npos to 0, so the last test also catches a bare ".png":
    // its dot starts the name rather than an extension, and "@2x" gives ".png@2x".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

static bool namesVariant(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem = path.substr(slash == std::string::npos ? 0 : slash + 1, dot - (slash == std::string::npos ? 0 : slash + 1));
    return stem.size() > 3 && (stem.ends_with("@2x") || stem.ends_with("@4x"));
}

PictureLibrary::PictureLibrary(bool keepDecoded, size_t keptBytes) : m_keepDecoded(keepDecoded), m_keptLimit(keptBytes) {
    // Loads the PNG and JPEG decoders up front; IMG_Init may be called by every backend.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

PictureLibrary::~PictureLibrary() {
    for (auto& [path, surface] : m_kept) SDL_FreeSurface(surface);
}

// A file that starts like a PNG but whose first chunk is not a 13-byte IHDR is not a PNG.
// libpng would still try it, and a garbage chunk length there can cost it a second and a
// huge allocation before it gives up.
static bool isMangledPng(const std::string& fullPath) {
    unsigned char head[16] = {};
    FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return false;
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < 8 || std::memcmp(head, sig, 8) != 0) return false;
    static const unsigned char ihdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Signature, chunk length and chunk type fill 16 bytes, so a file that ends between byte 8 and
    // byte 16 counts as mangled too.
    return n < 16 || std::memcmp(head + 8, ihdr, 8) != 0;
}

SDL_Surface* PictureLibrary::decode(const std::string& fullPath) {
    struct stat st {};
    if (fullPath.empty() || stat(fullPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    if (isMangledPng(fullPath)) return nullptr;
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->first != fullPath) continue;
        SDL_Surface* s = it->second;
        // The surface now belongs to the caller, so its bytes leave the total along with the
        // entry; m_decodes does not count such a hit.
        m_keptBytes -= static_cast<size_t>(s->pitch) * s->h;
        m_kept.erase(it);
        return s;
    }
    ++m_decodes;
    return IMG_Load(fullPath.c_str());
}

void PictureLibrary::dropKept(const std::string& fullPath) {
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->first == fullPath) {
            m_keptBytes -= static_cast<size_t>(it->second->pitch) * it->second->h;
            SDL_FreeSurface(it->second);
            it = m_kept.erase(it);
        } else {
            ++it;
        }
    }
}

bool PictureLibrary::canDecode(const std::string& fullPath) {
    struct stat st {};
    if (fullPath.empty() || stat(fullPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Nothing is remembered about a missing file: it may be downloaded later.
        m_decodable.erase(fullPath);
        dropKept(fullPath);
        return false;
    }
    const int64_t mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    auto it = m_decodable.find(fullPath);
    if (it != m_decodable.end() && it->second.mtimeNs == mtimeNs && it->second.size == st.st_size) return it->second.ok;

    dropKept(fullPath);  // an older copy of the file
    // decode looks in m_kept first, so without the drop above it would return the old picture and
    // record it under the new time and size.
    SDL_Surface* s = decode(fullPath);
    bool ok = s != nullptr && s->w > 0 && s->h > 0;
    const size_t bytes = s ? static_cast<size_t>(s->pitch) * s->h : 0;
    if (ok && m_keepDecoded && bytes <= m_keptLimit) {
        m_kept.emplace_back(fullPath, s);
        m_keptBytes += bytes;
        // Evicts from the oldest end. With a limit of 16 MB, 10 and 4 kept and 6 added make 20, so
        // the 10 goes and 10 remain. The new picture alone fits the limit, so the loop stops
        // before reaching it.
        while (m_keptBytes > m_keptLimit) {
            SDL_Surface* old = m_kept.front().second;
            m_keptBytes -= static_cast<size_t>(old->pitch) * old->h;
            SDL_FreeSurface(old);
            m_kept.pop_front();
        }
    } else if (s) {
        SDL_FreeSurface(s);
    }
    // Failures are recorded as well, so a broken file is not decoded again until its time or size
    // changes. The counter only rises, so a file that vanished and came back gets a fresh
    // generation.
    m_decodable[fullPath] = Probe{mtimeNs, static_cast<int64_t>(st.st_size), ok, m_nextGeneration++};
    return ok;
}

uint64_t PictureLibrary::generationOf(const std::string& fullPath) const {
    auto it = m_decodable.find(fullPath);
    return it == m_decodable.end() ? 0 : it->second.generation;
}

std::string PictureLibrary::variantFor(const std::string& fullPath, const std::string& suffix) {
    if (suffix.empty() || namesVariant(fullPath)) return fullPath;
    auto key = std::make_pair(fullPath, suffix);
    auto it = m_variants.find(key);
    if (it != m_variants.end()) return it->second;
    std::string chosen = fullPath;
    std::string first = withSuffix(fullPath, suffix);
    if (canDecode(first)) {
        chosen = first;
    } else if (suffix == "@4x") {
        std::string second = withSuffix(fullPath, "@2x");
        if (canDecode(second)) chosen = second;
    }
    m_variants.emplace(key, chosen);
    return chosen;
}

}  // namespace engine
