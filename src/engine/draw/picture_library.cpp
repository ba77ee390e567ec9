#include "engine/draw/picture_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/draw/picture_decoder.h"

namespace engine {

std::string withSuffix(const std::string& path, const std::string& suffix) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

static bool namesVariant(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem =
            path.substr(slash == std::string::npos ? 0 : slash + 1, dot - (slash == std::string::npos ? 0 : slash + 1));
    return stem.size() > 3 && (stem.ends_with("@2x") || stem.ends_with("@4x"));
}

static bool isRegularFile(const std::string& fullPath, struct stat& st) {
    return !fullPath.empty() && stat(fullPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Decodes a file whose header is within the cap into ARGB8888; nullptr otherwise. hasAlpha:
// whether some pixel is less than opaque (a picture with an alpha channel but no transparent
// pixel is then copied, which gives the same pixels as blending it). Any thread.
static SDL_Surface* decodeFile(const std::string& fullPath, bool& hasAlpha) {
    std::string error;
    SDL_Surface* s = decodePictureFile(fullPath, hasAlpha, error);
    if (!s) hasAlpha = true;
    return s;
}

PictureLibrary::PictureLibrary() = default;

PictureLibrary::~PictureLibrary() = default;

void PictureLibrary::setPackagedDir(const std::string& dir) {
    m_packagedDir = dir;
    if (!m_packagedDir.empty() && m_packagedDir.back() != '/') m_packagedDir += '/';
}

bool PictureLibrary::packaged(const std::string& fullPath) const {
    return !m_packagedDir.empty() && fullPath.compare(0, m_packagedDir.size(), m_packagedDir) == 0;
}

bool scalePixels(SDL_Surface* source, SDL_Surface* dest, int w, int h, const SDL_Color& tint) {
    if (dest->w < w || dest->h < h) return false;
    if (source->w == w && source->h == h) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<Uint8*>(dest->pixels) + static_cast<ptrdiff_t>(y) * dest->pitch,
                        static_cast<const Uint8*>(source->pixels) + static_cast<ptrdiff_t>(y) * source->pitch,
                        static_cast<size_t>(w) * 4);
    } else {
        SDL_Rect area{0, 0, w, h};
        if (SDL_SoftStretchLinear(source, nullptr, dest, &area) != 0) return false;
    }
    if (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dest->pixels) + y * dest->pitch);
            for (int x = 0; x < w; ++x) {
                Uint32 p = row[x];
                Uint32 a = ((p >> 24) * tint.a + 127) / 255, r = (((p >> 16) & 0xFF) * tint.r + 127) / 255;
                Uint32 g = (((p >> 8) & 0xFF) * tint.g + 127) / 255, b = ((p & 0xFF) * tint.b + 127) / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    return true;
}

SDL_Surface* scaleInPlace(SDL_Surface* picture, int w, int h) {
    if (!picture || w < 1 || h < 1 || w > picture->w || h > picture->h || (w == picture->w && h == picture->h) ||
        (picture->flags & SDL_PREALLOC) || picture->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(picture))
        return nullptr;
    // A copy's row lies wholly before the rows a shrink reads for it and for every later row
    // (top to bottom, each pixel's source at or after its own place), so the copy can be
    // written over the picture it is made from. Its surface is made first: once the pixels
    // are written nothing can fail.
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormatFrom(picture->pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!copy) return nullptr;
    if (!scalePixels(picture, copy, w, h, SDL_Color{255, 255, 255, 255})) {
        SDL_FreeSurface(copy);  // nothing written: SDL refuses before it starts
        return nullptr;
    }
    // The memory goes from the picture to its copy, less the rows the copy does not need.
    const Uint32 aligned = picture->flags & SDL_SIMD_ALIGNED;
    picture->flags |= SDL_PREALLOC;  // the picture goes without its pixels
    SDL_FreeSurface(picture);
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (void* smaller = aligned ? SDL_SIMDRealloc(copy->pixels, bytes) : SDL_realloc(copy->pixels, bytes))
        copy->pixels = smaller;
    copy->flags = (copy->flags & ~SDL_PREALLOC) | aligned;  // freed with the copy, as SDL allocated them
    return copy;
}

std::shared_ptr<PictureLibrary::Decoding> PictureLibrary::startDecode(const std::string& fullPath, int copyW,
                                                                      int copyH) {
    auto job = std::make_shared<Decoding>();
    job->generation = generationOf(fullPath);
    job->copyW = copyW;
    job->copyH = copyH;
    m_decoding[fullPath] = job;
    ++m_decodes;
    // A picture fetched ahead with its size goes to the worker with less queued (the large
    // background on one, the small pictures of the same screen on the other); the rest to
    // the first.
    auto probe = m_decodable.find(fullPath);
    const int64_t cost = std::max<int64_t>(kDecodeCostPixels, probe != m_decodable.end() ? probe->second.pixels : 0);
    const bool onCopyWorker = copyW > 0 && m_queuedOnCopyWorker.load() <= m_queuedOnWorker.load();
    BackgroundQueue& worker = onCopyWorker ? m_copyWorker : m_worker;
    std::atomic<int64_t>* queued = onCopyWorker ? &m_queuedOnCopyWorker : &m_queuedOnWorker;
    queued->fetch_add(cost);
    worker.post([job, fullPath, finished = &m_finished, queued, cost] {
        job->surface = decodeFile(fullPath, job->hasAlpha);
        SDL_Surface* s = job->surface;
        const bool sized = s && job->copyW > 0 && job->copyH > 0 && (job->copyW != s->w || job->copyH != s->h);
        if (sized && static_cast<long>(s->w) * s->h >= kSmallPicturePixels) {
            // A large picture keeps only its copy (below), so a shrink is made in its own
            // memory: never both sizes in memory, not even while scaling.
            job->copy = scaleInPlace(s, job->copyW, job->copyH);
            if (job->copy) job->surface = s = nullptr;
        }
        if (sized && s) {
            job->copy = SDL_CreateRGBSurfaceWithFormat(0, job->copyW, job->copyH, 32, SDL_PIXELFORMAT_ARGB8888);
            if (job->copy && !scalePixels(s, job->copy, job->copyW, job->copyH, SDL_Color{255, 255, 255, 255})) {
                SDL_FreeSurface(job->copy);
                job->copy = nullptr;
            }
            // A large picture goes at once, its copy kept: the start-up screens' largest
            // pictures never sit in memory at both sizes.
            if (job->copy && static_cast<long>(s->w) * s->h >= kSmallPicturePixels) {
                SDL_FreeSurface(s);
                job->surface = nullptr;
            }
        }
        queued->fetch_sub(cost);
        job->done.store(true);
        job->done.notify_all();
        finished->store(true);
    });
    return job;
}

void PictureLibrary::prefetch(const std::string& fullPath, uint64_t stamp, int copyW, int copyH) {
    // Probed first (the header only), as the display factory will: the decode then belongs to
    // the file's current generation.
    if (!canDecode(fullPath)) return;
    auto it = m_decoding.find(fullPath);
    if (it != m_decoding.end() && it->second->generation == generationOf(fullPath)) {
        it->second->stamp = std::max(it->second->stamp, stamp);
        return;
    }
    auto job = startDecode(fullPath, copyW, copyH);
    job->fetchedAhead = true;
    job->stamp = stamp;
}

bool PictureLibrary::hasCopyAhead(const std::string& fullPath) const {
    auto it = m_decoding.find(fullPath);
    return it != m_decoding.end() && it->second->fetchedAhead && it->second->copyW > 0 &&
           it->second->generation == generationOf(fullPath);
}

void PictureLibrary::dropUnclaimed(uint64_t stampBelow) {
    for (auto it = m_decoding.begin(); it != m_decoding.end();) {
        if (it->second->fetchedAhead && it->second->done.load() && it->second->stamp < stampBelow)
            it = m_decoding.erase(it);
        else
            ++it;
    }
}

SDL_Surface* PictureLibrary::decode(const std::string& fullPath, bool& pending, bool& hasAlpha, SDL_Surface** copy) {
    pending = false;
    hasAlpha = true;
    if (copy) *copy = nullptr;
    struct stat st {};
    if (!isRegularFile(fullPath, st)) return nullptr;
    const uint64_t generation = generationOf(fullPath);
    auto it = m_decoding.find(fullPath);
    if (it != m_decoding.end() && it->second->generation != generation) {
        // The file changed since its decode began: that one no longer counts.
        m_decoding.erase(it);
        it = m_decoding.end();
    }
    if (packaged(fullPath)) {
        if (it == m_decoding.end()) {
            ++m_decodes;
            ++m_gameThreadDecodes;
            return decodeFile(fullPath, hasAlpha);
        }
        // Fetched ahead: this frame shows it, so a decode still running is waited for (that
        // one only: the worker may hold others fetched for later screens).
        it->second->done.wait(false);
    } else {
        if (it == m_decoding.end()) {
            startDecode(fullPath);
            pending = true;
            return nullptr;
        }
        if (!it->second->done.load()) {
            pending = true;
            return nullptr;
        }
    }
    SDL_Surface* s = it->second->surface;
    hasAlpha = it->second->hasAlpha;
    it->second->surface = nullptr;
    if (copy) {
        *copy = it->second->copy;
        it->second->copy = nullptr;
    }
    m_decoding.erase(it);
    return s;
}

bool PictureLibrary::canDecode(const std::string& fullPath) {
    struct stat st {};
    if (!isRegularFile(fullPath, st)) {
        // Nothing is remembered about a missing file: it may be downloaded later.
        m_decodable.erase(fullPath);
        return false;
    }
    const int64_t mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    auto it = m_decodable.find(fullPath);
    if (it != m_decodable.end() && it->second.mtimeNs == mtimeNs && it->second.size == st.st_size) return it->second.ok;
    auto header = readImageHeaderOfFile(fullPath);
    const bool ok = header && withinPictureCap(*header);
    m_decodable[fullPath] = Probe{mtimeNs, static_cast<int64_t>(st.st_size), ok, m_nextGeneration++,
                                  header ? int64_t{header->width} * header->height : 0};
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
