/*
 * Turns the drawing calls of a target (clip, clear, rectangles, polygons, textured copies) into
 * SDL render calls on one borrowed renderer. Pixels become a texture once through makeTexture, and
 * the two copy methods then draw that texture. Blend mode and colour are sticky SDL state on the
 * renderer or the texture, so each drawing method sets what it needs first and calls may come in
 * any order.
 */
#include "engine/sdl/sdl_target.h"

namespace engine {

namespace {

// Owns its SDL texture. SDL_DestroyRenderer frees the renderer's textures too, so these wrappers
// must go before their renderer does.
struct SdlTexture : TargetTexture {
    SDL_Texture* texture = nullptr;
    ~SdlTexture() override { SDL_DestroyTexture(texture); }
};

SDL_Color sdlColour(const Rgba8& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

SDL_FPoint sdlPoint(const TargetPoint& p) { return SDL_FPoint{p.x, p.y}; }

}  // namespace

SdlTarget::SdlTarget(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info{};
    // Stays false when SDL cannot describe the renderer.
    m_software = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlTarget::outputSize(int& w, int& h) { SDL_GetRendererOutputSize(m_renderer, &w, &h); }

// Draws already queued are run before the clip changes. A null clip lifts the limit.
void SdlTarget::setClip(const PixelRect* clip) {
    SDL_RenderFlush(m_renderer);
    if (!clip) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlTarget::clear(const Rgba8& c) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m_renderer);
}

void SdlTarget::fillRect(float x, float y, float w, float h, const Rgba8& c) {
    const SDL_FRect r{x, y, w, h};
    // Blending an opaque colour is a slow no-op on the software renderer.
    SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(m_renderer, &r);
}

void SdlTarget::fillPolygon(const std::vector<TargetPoint>& outline, const std::vector<TargetPoint>& hole,
                            const Rgba8& c) {
    const int n = static_cast<int>(outline.size());
    // The ring pairs outline and hole points by index, so their counts must match; other input
    // draws nothing.
    if (n < 3 || (!hole.empty() && hole.size() != outline.size())) return;
    const SDL_Color colour = sdlColour(c);
    m_vertices.clear();
    m_indices.clear();
    SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    for (const TargetPoint& p : outline) m_vertices.push_back(SDL_Vertex{sdlPoint(p), colour, SDL_FPoint{0, 0}});
    if (hole.empty()) {
        // A convex outline: a fan of triangles from its first point.
        for (int i = 1; i + 1 < n; ++i) m_indices.insert(m_indices.end(), {0, i, i + 1});
    } else {
        // A ring: the quads between each outline point, the next, and the hole's two beside them.
        for (const TargetPoint& p : hole) m_vertices.push_back(SDL_Vertex{sdlPoint(p), colour, SDL_FPoint{0, 0}});
        for (int i = 0; i < n; ++i) {
            // Hole point k is vertex n + k, and j wraps to close the ring: with n = 4 and i = 3, j
            // is 0 and the triangles are (3,0,4) and (3,4,7).
            const int j = (i + 1) % n;
            m_indices.insert(m_indices.end(), {i, j, n + j, i, n + j, n + i});
        }
    }
    SDL_RenderGeometry(m_renderer, nullptr, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                       static_cast<int>(m_indices.size()));
}

std::unique_ptr<TargetTexture> SdlTarget::makeTexture(const Pixels& pixels) {
    if (pixels.empty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pixels.width(),
                                       pixels.height());
    if (!t) return nullptr;
    // Rows are tightly packed, four bytes a pixel. Until the wrapper below holds the texture, a
    // failure must destroy it here.
    if (SDL_UpdateTexture(t, nullptr, pixels.data(), pixels.width() * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto made = std::make_unique<SdlTexture>();
    made->texture = t;
    return made;
}

void SdlTarget::copy(TargetTexture& texture, float x, float y, float w, float h, const Rgba8& mod, bool blend) {
    // The cast is unchecked: the texture must come from makeTexture.
    SDL_Texture* t = static_cast<SdlTexture&>(texture).texture;
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t, mod.a);
    const SDL_FRect dst{x, y, w, h};
    SDL_RenderCopyF(m_renderer, t, nullptr, &dst);
}

void SdlTarget::copyQuad(TargetTexture& texture, const TargetPoint corners[4], const Rgba8& mod, bool blend) {
    SDL_Texture* t = static_cast<SdlTexture&>(texture).texture;
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // Geometry takes its colour from the vertices.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    // Corners run round the quad from the texture's top left: top right, bottom right, bottom
    // left. The two triangles share the diagonal from corner 0 to corner 2.
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{sdlPoint(corners[i]), sdlColour(mod), SDL_FPoint{kU[i], kV[i]}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, t, v, 4, kIndices, 6);
}

}  // namespace engine
