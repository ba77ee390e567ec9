// The headless backend: no window and no window library. The stage is drawn on the software
// target (engine/draw/software_target.h), offscreen ARGB8888 pixels the size of the window,
// only when asked (renders and screenshots); screenshots are PNG files of exactly that size.
// Fonts and pictures are the same as in the window, so texts measure and wrap the same.
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "engine/backends.h"
#include "engine/draw/font_library.h"
#include "engine/draw/picture_library.h"
#include "engine/draw/png_writer.h"
#include "engine/draw/render_stats.h"
#include "engine/draw/software_target.h"
#include "engine/draw/stage_renderer.h"

namespace engine {

namespace {

class HeadlessBackend : public Backend, public RenderStatsSource {
public:
    HeadlessBackend(int w, int h, std::function<void(const std::string&)> console)
        : m_console(std::move(console)), m_fonts(m_console) {
        resize(w, h);
    }
    ~HeadlessBackend() override { release(); }

    TextMeasurer& textMeasurer() override { return m_fonts; }
    ImageProbe& imageProbe() override { return m_pictures; }
    void registerFont(const std::string& family, const std::string& file) override {
        m_fonts.registerFont(family, file);
    }
    void pumpEvents(Engine&) override {}  // no window, so no events: input comes from the driver
    void render(Stage& stage, const ContentArea& area) override { drawAt(stage, area); }

    bool drawComplete(Stage& stage, const ContentArea& area, std::string& error) override {
        const uint64_t pendingBefore = m_stageRenderer ? m_stageRenderer->stats().picturesPending : 0;
        if (!drawAt(stage, area)) {
            error = "no offscreen pixels: " + m_error;
            return false;
        }
        // The frame as it will look: pictures still being decoded are waited for. A decode
        // can also finish during the draw, after an earlier object went without it: any
        // picture left out of this draw means one more.
        if (m_pictures.decoding() || m_stageRenderer->stats().picturesPending != pendingBefore) {
            m_pictures.finishDecodes();
            drawAt(stage, area);
        }
        return true;
    }

    bool screenshot(Stage& stage, const ContentArea& area, const std::string& path, std::string& error) override {
        if (!drawComplete(stage, area, error)) return false;
        const PixelBuffer drawn = m_target->pixels();
        if (!writePngFile(ConstPixelBuffer{drawn.pixels, drawn.width, drawn.height, drawn.pitchPixels}, path, error))
            return false;
        return true;
    }
    bool isHeadless() const override { return true; }
    void setPackagedDir(const std::string& dir) override { m_pictures.setPackagedDir(dir); }
    bool redrawWanted() override { return m_pictures.decodeFinished(); }
    void finishBackgroundWork() override { m_pictures.finishDecodes(); }
    void prefetchPictures(const std::vector<std::string>& fullPaths, const ContentArea& area) override {
        if (!m_stageRenderer) return;
        for (const auto& p : fullPaths) m_stageRenderer->prefetch(p, area);
    }
    void prefetchPictureAt(const std::string& fullPath, double width, double height, const ContentArea& area) override {
        if (m_stageRenderer) m_stageRenderer->prefetch(fullPath, area, width, height);
    }

    RenderStats renderStats() const override {
        RenderStats s = m_stageRenderer ? m_stageRenderer->stats() : RenderStats{};
        s.frames += m_retiredFrames;
        s.textsRasterised += m_retiredRasterised;
        return s;
    }

private:
    // Draws into pixels of the area's pixel size (the window may have been resized).
    bool drawAt(Stage& stage, const ContentArea& area) {
        if (!m_target || m_width != area.pixelWidth || m_height != area.pixelHeight)
            resize(area.pixelWidth, area.pixelHeight);
        if (!m_stageRenderer) return false;
        if (m_populating.joinable()) m_populating.join();  // its pages are made: drawn from here on
        m_stageRenderer->draw(stage, area);
        return true;
    }

    void resize(int w, int h) {
        if (m_stageRenderer) {
            RenderStats s = m_stageRenderer->stats();
            m_retiredFrames += s.frames;
            m_retiredRasterised += s.textsRasterised;
        }
        release();
        if (w < 1 || h < 1) {
            m_error = "bad window size " + std::to_string(w) + "x" + std::to_string(h);
            return;
        }
        // ARGB8888, the pixel format of every picture and line. The pixels are pages of their
        // own, zero (transparent black) to begin with. Their first touch is a
        // page fault each (2.4 MB: some 2 ms at the start of every session), taken on a thread
        // beside the start instead, which writes one zero a page and is joined before the
        // first draw. Faults, unlike the kernel's populate call, hold no lock that the start's
        // other threads wait for when they map their stacks.
        m_pixelBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        void* pixels = ::mmap(nullptr, m_pixelBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pixels == MAP_FAILED) {
            m_error = "no memory for " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
            if (m_console) m_console("headless: cannot create the offscreen pixels: " + m_error);
            return;
        }
        m_pixels = pixels;
        m_populating = std::thread([pixels, bytes = m_pixelBytes] {
            const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
            volatile char* p = static_cast<char*>(pixels);
            for (size_t at = 0; at < bytes; at += page) p[at] = 0;
        });
        m_width = w;
        m_height = h;
        m_target = std::make_unique<SoftwareTarget>(static_cast<uint32_t*>(pixels), w, h);
        m_stageRenderer = std::make_unique<StageRenderer>(*m_target, m_fonts, m_pictures, m_console);
    }

    void release() {
        m_stageRenderer.reset();  // its textures go before their target
        m_target.reset();
        m_width = m_height = 0;
        if (m_populating.joinable()) m_populating.join();
        if (m_pixels) ::munmap(m_pixels, m_pixelBytes);
        m_pixels = nullptr;
    }

    std::function<void(const std::string&)> m_console;
    FontLibrary m_fonts;
    PictureLibrary m_pictures;
    void* m_pixels = nullptr;  // drawn on by m_target
    int m_width = 0, m_height = 0;
    size_t m_pixelBytes = 0;
    std::thread m_populating;                  // makes m_pixels' pages ahead of the first draw, which joins it
    std::unique_ptr<SoftwareTarget> m_target;  // over m_pixels, which it does not own
    std::unique_ptr<StageRenderer> m_stageRenderer;
    std::string m_error;
    uint64_t m_retiredFrames = 0, m_retiredRasterised = 0;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(int windowWidth, int windowHeight,
                                             std::function<void(const std::string&)> console) {
    return std::make_unique<HeadlessBackend>(windowWidth, windowHeight, std::move(console));
}

}  // namespace engine
