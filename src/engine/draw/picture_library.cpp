#include "engine/draw/picture_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/draw/picture_decoder.h"
#include "engine/draw/stretch_linear.h"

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
static Pixels decodeFile(const std::string& fullPath, bool& hasAlpha) {
    std::string error;
    Pixels p = decodePictureFile(fullPath, hasAlpha, error);
    if (p.empty()) hasAlpha = true;
    return p;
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

bool scalePixels(const ConstPixelBuffer& source, const PixelBuffer& dest, int w, int h, const Rgba8& tint) {
    if (dest.width < w || dest.height < h || w < 1 || h < 1) return false;
    if (source.width == w && source.height == h) {
        for (int y = 0; y < h; ++y)
            std::memmove(dest.pixels + static_cast<ptrdiff_t>(y) * dest.pitchPixels,
                         source.pixels + static_cast<ptrdiff_t>(y) * source.pitchPixels, static_cast<size_t>(w) * 4);
    } else if (!stretchLinear(source, dest, w, h)) {
        return false;
    }
    if (!tint.white()) {
        for (int y = 0; y < h; ++y) {
            uint32_t* row = dest.pixels + static_cast<ptrdiff_t>(y) * dest.pitchPixels;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = ((p >> 24) * tint.a + 127) / 255, r = (((p >> 16) & 0xFF) * tint.r + 127) / 255;
                const uint32_t g = (((p >> 8) & 0xFF) * tint.g + 127) / 255, b = ((p & 0xFF) * tint.b + 127) / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    return true;
}

Pixels scaleInPlace(Pixels& picture, int w, int h) {
    if (picture.empty() || w < 1 || h < 1 || w > picture.width() || h > picture.height() ||
        (w == picture.width() && h == picture.height()))
        return Pixels();
    // A copy's row lies wholly before the rows a shrink reads for it and for every later row
    // (top to bottom, each pixel's source at or after its own place), so the copy can be
    // written over the picture it is made from.
    const PixelBuffer over{picture.data(), w, h, w};
    if (!scalePixels(picture.source(), over, w, h, Rgba8{})) return Pixels();
    Pixels copy = std::move(picture);
    copy.reshape(w, h);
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
    // A download (a photo, of any size) decodes on a worker of its own: the game's own
    // pictures, which a draw waits for, never queue behind one. A picture fetched ahead with
    // its size goes to whichever of the two others has less queued (the large background on
    // one, the small pictures of the same screen on the other); the rest to the first.
    auto probe = m_decodable.find(fullPath);
    const int64_t cost = std::max<int64_t>(kDecodeCostPixels, probe != m_decodable.end() ? probe->second.pixels : 0);
    const bool download = !packaged(fullPath);
    const bool onCopyWorker = !download && copyW > 0 && m_queuedOnCopyWorker.load() <= m_queuedOnWorker.load();
    BackgroundQueue& worker = download ? m_downloadWorker : onCopyWorker ? m_copyWorker : m_worker;
    std::atomic<int64_t>* queued = download       ? &m_queuedOnDownloadWorker
                                   : onCopyWorker ? &m_queuedOnCopyWorker
                                                  : &m_queuedOnWorker;
    queued->fetch_add(cost);
    std::shared_future<void> hold = download ? m_downloadHold : std::shared_future<void>();
    worker.post([job, fullPath, finished = &m_finished, queued, cost, hold] {
        if (hold.valid()) hold.wait();
        job->pixels = decodeFile(fullPath, job->hasAlpha);
        Pixels& s = job->pixels;
        const bool sized =
            !s.empty() && job->copyW > 0 && job->copyH > 0 && (job->copyW != s.width() || job->copyH != s.height());
        const bool large = static_cast<long>(s.width()) * s.height() >= kSmallPicturePixels;
        if (sized && large) {
            // A large picture keeps only its copy (below), so a shrink is made in its own
            // memory: never both sizes in memory, not even while scaling.
            job->copy = scaleInPlace(s, job->copyW, job->copyH);
        }
        if (sized && !s.empty()) {
            job->copy = Pixels(job->copyW, job->copyH);
            if (!job->copy.empty() && !scalePixels(s.source(), job->copy.target(), job->copyW, job->copyH, Rgba8{}))
                job->copy = Pixels();
            // A large picture goes at once, its copy kept: the start-up screens' largest
            // pictures never sit in memory at both sizes.
            if (!job->copy.empty() && large) s = Pixels();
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

Pixels PictureLibrary::decode(const std::string& fullPath, bool& pending, bool& hasAlpha, Pixels* copy) {
    pending = false;
    hasAlpha = true;
    if (copy) *copy = Pixels();
    struct stat st {};
    if (!isRegularFile(fullPath, st)) return Pixels();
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
            return Pixels();
        }
        if (!it->second->done.load()) {
            pending = true;
            return Pixels();
        }
    }
    Pixels s = std::move(it->second->pixels);
    hasAlpha = it->second->hasAlpha;
    if (copy) *copy = std::move(it->second->copy);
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
