#pragma once
// Pictures (decoded by picture_decoder.h), shared by the windowed and the headless backend: the display
// factory's ImageProbe (does a file hold a picture the game can show?), decoding, and the
// choice of the "@2x"/"@4x" variant that the content scale calls for when a picture is drawn.
//
// A probe reads the file's header only (engine/image_header.h), never decodes: a picture is
// decoded once, when it is first drawn or fetched ahead, and the renderer keeps it while it is
// shown. Pictures over the cap of image_header.h are refused by the probe and by the decoder
// alike. Packaged pictures (under the packaged directory) are decoded when drawn, unless they
// were fetched ahead (prefetch): then they are decoded on this library's own worker thread, and
// the draw that needs one takes its pixels (waiting for the decode if it is still running, so
// the frame still shows it). Any other picture (a download: profile photos, offers) is decoded
// on a worker of its own, and drawn from the first frame after its decode has finished, so a
// large download never holds up a frame, nor the game's own pictures a frame waits for. Decodes give ARGB8888 pixels,
// the renderer's own format, converted on the decoding thread. A picture fetched ahead with the pixel size it will be
// drawn at (a start-up screen's) also gets its scaled copy made on the worker, by the renderer's recipe (scalePixels),
// so the frame that shows it neither decodes nor scales.
//
// Probe results are cached by full path, file size and modification time: a picture that was
// missing and is then downloaded, or is downloaded again over an older copy, is probed
// afresh, and its generation number changes so the renderer reloads its texture.
// Owned by one backend; used on the game thread only (the worker only decodes).
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/background.h"
#include "engine/display_factory.h"
#include "engine/draw/pixels.h"
#include "engine/image_header.h"

namespace engine {

class PictureLibrary : public ImageProbe {
public:
    PictureLibrary();
    ~PictureLibrary() override;
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    // Pictures under this directory are the game's own and decode when drawn.
    void setPackagedDir(const std::string& dir);
    bool canDecode(const std::string& fullPath) override;
    // The file to draw for a picture at a content scale: the picture with the suffix
    // ("@2x", "@4x") before its extension when that decodes, else "@2x" for "@4x", else the
    // picture itself. A path that already names a variant is kept.
    std::string variantFor(const std::string& fullPath, const std::string& suffix);
    // The decoded picture in ARGB8888 and whether any of its pixels is less than opaque, or
    // empty pixels: when it does not decode or is over the cap (pending false), or while a
    // download's decode runs on the worker (pending true; ask again in a later frame).
    // copy: when given, takes the copy made on the worker beside a decode fetched ahead with
    // a size (empty when there is none). A picture of kSmallPicturePixels or more comes as its
    // copy alone: empty pixels are returned, with *copy set.
    Pixels decode(const std::string& fullPath, bool& pending, bool& hasAlpha, Pixels* copy = nullptr);
    // Starts decoding a picture on the worker, ahead of the draw that will need it; nothing
    // when its decode has already started or the file is not there.
    // stamp: the caller's clock (the renderer's draw number), for dropUnclaimed.
    // copyW x copyH (pixels), when given: the size it will be drawn at, upright and untinted;
    // the worker makes that copy too (none when it is the picture's own size).
    void prefetch(const std::string& fullPath, uint64_t stamp, int copyW = 0, int copyH = 0);
    // Whether a decode fetched ahead with a copy waits to be taken.
    bool hasCopyAhead(const std::string& fullPath) const;
    // Lets go of pictures fetched ahead with a stamp below this and never drawn.
    void dropUnclaimed(uint64_t stampBelow);
    // Whether a decode on the worker finished since the last call: the renderer has a picture
    // to draw that the last frame went without.
    bool decodeFinished() { return m_finished.exchange(false); }
    uint64_t decodeCount() const { return m_decodes.load(); }
    // Of those, the decodes that ran on the game thread (a packaged picture drawn without
    // being fetched ahead).
    uint64_t decodesOnGameThread() const { return m_gameThreadDecodes; }
    // Whether a decode on the worker has not been taken yet.
    bool decoding() const { return !m_decoding.empty(); }
    // Tests: each download's decode started from now on waits for release first, as a
    // large photo's takes long.
    void holdDownloadDecodesUntil(std::shared_future<void> release) { m_downloadHold = std::move(release); }
    // Blocks until every decode started so far has finished.
    void finishDecodes() {
        m_worker.drain();
        m_copyWorker.drain();
        m_downloadWorker.drain();
    }
    // Changes whenever canDecode finds the file changed; 0 for a file never probed.
    uint64_t generationOf(const std::string& fullPath) const;

private:
    struct Probe {
        int64_t mtimeNs = 0;
        int64_t size = 0;
        bool ok = false;
        uint64_t generation = 0;
        int64_t pixels = 0;  // from the header
    };
    // A decode on the worker: the pixels, once done.
    struct Decoding {
        std::atomic<bool> done{false};
        Pixels pixels;
        Pixels copy;  // the scaled copy asked for ahead, once done
        int copyW = 0, copyH = 0;
        bool hasAlpha = true;
        bool fetchedAhead = false;
        uint64_t stamp = 0;
        uint64_t generation = 0;
    };
    bool packaged(const std::string& fullPath) const;
    std::shared_ptr<Decoding> startDecode(const std::string& fullPath, int copyW = 0, int copyH = 0);
    std::map<std::string, Probe> m_decodable;
    uint64_t m_nextGeneration = 1;
    std::map<std::pair<std::string, std::string>, std::string> m_variants;
    std::string m_packagedDir;
    std::map<std::string, std::shared_ptr<Decoding>> m_decoding;
    std::atomic<uint64_t> m_decodes{0};
    uint64_t m_gameThreadDecodes = 0;
    std::atomic<bool> m_finished{false};
    // The work queued on each worker and not yet done, in pixels (each decode counted as at
    // least kDecodeCostPixels: a small picture's decode costs more than its pixels say).
    std::atomic<int64_t> m_queuedOnWorker{0}, m_queuedOnCopyWorker{0}, m_queuedOnDownloadWorker{0};
    std::shared_future<void> m_downloadHold;
    // Last: stopped (every decode finished) before the rest goes. Pictures fetched ahead with
    // a size (a start-up screen's pictures) go to whichever of two workers has less queued,
    // so that they decode and scale side by side and the first frame waits for the longer
    // queue only, not for their sum.
    BackgroundQueue m_worker{true};
    BackgroundQueue m_copyWorker{true};
    BackgroundQueue m_downloadWorker{true};  // downloads' decodes, which no draw waits for
};

// Pictures smaller than this (pixels) keep their full-size pixels beside their scaled copies:
// they are the ones that pop and grow, and cost little. Larger ones let them go.
inline constexpr long kSmallPicturePixels = 512L * 512L;
// What a decode costs beyond its pixels (the file, its headers, a new surface), counted in
// pixels for sharing the work between the workers: a 128 x 128 icon takes about half a
// millisecond, as some 50 000 pixels of a large picture do.
inline constexpr int64_t kDecodeCostPixels = 50000;

// Scales a picture's pixels (ARGB8888) into the top-left w x h of dest and multiplies them by a
// tint: one recipe for the renderer's kept copies, its copies made on the fly and the copies
// made ahead on the worker, so a picture shows the same pixels whichever made it. Any thread.
// False (dest untouched) when dest is smaller than w x h.
bool scalePixels(const ConstPixelBuffer& source, const PixelBuffer& dest, int w, int h, const Rgba8& tint);

// The copy scalePixels makes of a picture at w x h (untinted), written over the picture's own
// pixels: for a shrink (w and h at most the picture's, not both equal). Gives the copy, which
// now owns them (the memory it does not need given back), and the picture is left empty;
// empty pixels when it cannot be made so, the picture then untouched. Any thread.
Pixels scaleInPlace(Pixels& picture, int w, int h);

// "images/a.png" + "@2x" -> "images/a@2x.png"; a name without extension gets the suffix at its end.
std::string withSuffix(const std::string& path, const std::string& suffix);

}  // namespace engine
