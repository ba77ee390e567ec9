#include "engine/draw/font_library.h"

#include <cmath>

namespace engine {

FontLibrary::FontLibrary(std::function<void(const std::string&)> console) : m_console(std::move(console)) {
    // TTF_Init counts its callers, so every backend in a process may init and quit.
    m_ttfReady = TTF_Init() == 0;
    if (!m_ttfReady && m_console) m_console(std::string("fonts: SDL_ttf did not start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    for (auto& [key, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    m_fonts.clear();
    for (auto& [file, face] : m_drawing)
        if (face.font) TTF_CloseFont(face.font);
    m_drawing.clear();
    if (m_ttfReady) TTF_Quit();
}

void FontLibrary::registerFont(const std::string& family, const std::string& fileFullPath) {
    if (family.empty()) return;  // "" is always the system font
    m_families[family] = fileFullPath;
    // Open it now so a bad file is reported when it is registered, not at the first draw.
    font(fileFullPath, kMeasurePixels);
}

const std::string& FontLibrary::fileFor(const std::string& family) const {
    auto it = m_families.find(family);
    if (it == m_families.end()) return m_systemFile;
    // A registered file that failed to open falls back to the system font.
    if (m_failedFiles.count(it->second)) return m_systemFile;
    return it->second;
}

TTF_Font* FontLibrary::font(const std::string& file, int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    auto key = std::make_pair(file, pixelSize);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    TTF_Font* f = m_ttfReady ? TTF_OpenFont(file.c_str(), pixelSize) : nullptr;
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    } else if (m_ttfReady && m_failedFiles.insert(file).second && m_console) {
        m_console("fonts: cannot open font file " + file + ": " + TTF_GetError());
    }
    m_fonts[key] = f;
    return f;
}

TTF_Font* FontLibrary::drawingFont(const std::string& file, int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    auto it = m_drawing.find(file);
    if (it == m_drawing.end()) {
        // Opened through font() first, so a bad file is reported once and never opened again.
        if (!font(file, kMeasurePixels)) return nullptr;
        TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
        if (!f) return nullptr;
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        it = m_drawing.emplace(file, DrawingFace{f, pixelSize}).first;
    }
    DrawingFace& face = it->second;
    if (face.pixels != pixelSize) {
        if (TTF_SetFontSize(face.font, pixelSize) != 0) {
            face.pixels = 0;  // its size is unknown now: set again next time
            return font(file, pixelSize);
        }
        face.pixels = pixelSize;
    }
    return face.font;
}

TTF_Font* FontLibrary::measureFont(const std::string& family) { return font(fileFor(family), kMeasurePixels); }

double FontLibrary::lineWidth(const std::string& family, double size, const std::string& line) {
    if (line.empty() || size <= 0) return 0;
    TTF_Font* f = measureFont(family);
    if (!f) return 0.55 * size * static_cast<double>(line.size());  // no font at all: a rough guess
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
    return w * size / kMeasurePixels;
}

double FontLibrary::lineHeight(const std::string& family, double size) {
    if (size <= 0) return 0;
    TTF_Font* f = measureFont(family);
    if (!f) return 1.2 * size;
    return TTF_FontLineSkip(f) * size / kMeasurePixels;
}

}  // namespace engine
