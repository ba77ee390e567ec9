#pragma once
// The software target: drawing on pixels of our own (ARGB8888, kept between draws), with no
// window library. The headless backend draws the stage on it. The stage renderer's own loops
// (pixel_blend.h) draw the upright pictures, texts and boxes on pixels(); this target does the
// rest, each by a rule a test can state:
//   clear, fillRect  the pixels whose centres lie in the rectangle (pixel_blend's fillPixels);
//   fillPolygon      the pixels whose centres lie inside the outline and not inside the hole
//                    (even-odd, so a ring's hole stays open whichever way it winds);
//   copy             the texture stretched with linear filtering (stretch_linear.h), blended;
//   copyQuad         each pixel whose centre lies inside the parallelogram takes the texture
//                    at the point that maps there, filtered linearly between the four nearest
//                    texels (weighted by their alpha, so transparent texels lend no colour),
//                    multiplied by the colour and blended.
// The clip confines all of it. Nothing is queued: every call has drawn when it returns.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/draw/draw_target.h"

namespace engine {

class SoftwareTarget : public DrawTarget {
public:
    // Draws on width x height pixels, row after row, that the caller owns and keeps alive.
    SoftwareTarget(uint32_t* pixels, int width, int height);

    void outputSize(int& w, int& h) override {
        w = m_buffer.width;
        h = m_buffer.height;
    }
    bool software() const override { return true; }
    PixelBuffer pixels() override { return m_buffer; }

    void setClip(const PixelRect* clip) override;
    void clear(const Rgba8& colour) override;
    void fillRect(float x, float y, float w, float h, const Rgba8& colour) override;
    void fillPolygon(const std::vector<TargetPoint>& outline, const std::vector<TargetPoint>& hole,
                     const Rgba8& colour) override;
    std::unique_ptr<TargetTexture> makeTexture(const Pixels& pixels) override;
    void copy(TargetTexture& texture, float x, float y, float w, float h, const Rgba8& mod, bool blend) override;
    void copyQuad(TargetTexture& texture, const TargetPoint corners[4], const Rgba8& mod, bool blend) override;

private:
    // The buffer confined to the clip.
    PixelBuffer clipped() const;
    // The contours' edges, sorted by their tops, for the rows that follow (top to bottom).
    void takeEdges(const std::vector<TargetPoint>* const* contours, int count);
    // The spans of pixel centres inside the contours on row y (even-odd), as [x0, x1) pairs
    // in m_crossings. Rows are asked for in order, top to bottom.
    void spansOnRow(int y);

    PixelBuffer m_buffer;
    bool m_clipping = false;
    PixelRect m_clip;
    struct Edge {
        double px, py, qx, qy;  // as the contour runs
        double top, bottom;     // rows whose centres lie in [top, bottom) cross it
    };
    std::vector<Edge> m_edges;        // scratch: the edges of the polygon being filled, by top
    std::vector<size_t> m_active;     // scratch: the edges the current row may cross
    size_t m_nextEdge = 0;            // the first edge not yet active
    std::vector<double> m_crossings;  // scratch of the rows' edge crossings
    std::vector<uint32_t> m_row;      // scratch of one row of a quad's sampled pixels
    Pixels m_stretched;               // scratch of a stretched copy
};

}  // namespace engine
