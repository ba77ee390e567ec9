#pragma once
// The window's draw target: the stage renderer's drawing calls on an SDL renderer (a GPU one,
// or SDL's software renderer when there is no GPU), its textures made from pixels in one
// place (ARGB8888, filtered linearly when scaled).
#include <SDL.h>

#include "engine/draw/draw_target.h"

namespace engine {

class SdlTarget : public DrawTarget {
public:
    explicit SdlTarget(SDL_Renderer* renderer);

    void outputSize(int& w, int& h) override;
    bool software() const override { return m_software; }

    void setClip(const PixelRect* clip) override;
    void clear(const Rgba8& colour) override;
    void fillRect(float x, float y, float w, float h, const Rgba8& colour) override;
    void fillPolygon(const std::vector<TargetPoint>& outline, const std::vector<TargetPoint>& hole,
                     const Rgba8& colour) override;
    std::unique_ptr<TargetTexture> makeTexture(const Pixels& pixels) override;
    void copy(TargetTexture& texture, float x, float y, float w, float h, const Rgba8& mod, bool blend) override;
    void copyQuad(TargetTexture& texture, const TargetPoint corners[4], const Rgba8& mod, bool blend) override;
    void flush() override { SDL_RenderFlush(m_renderer); }

private:
    SDL_Renderer* m_renderer;
    bool m_software = false;
    std::vector<SDL_Vertex> m_vertices;  // scratch, reused between draws
    std::vector<int> m_indices;
};

}  // namespace engine
