#pragma once
// Fonts on SDL_ttf, shared by the windowed and the headless backend: family registration,
// text measurement in content units, and fonts opened at pixel sizes for drawing.
//
// Measurement does not depend on the window: every family is measured on one font opened at
// kMeasurePixels and scaled linearly to the asked size, so the same text wraps the same way
// headless, windowed and at every window size. Drawing uses the font at size * scale pixels.
// Light hinting keeps advances close to linear, so drawn lines match their measured width.
//
// A font file opened costs little, but its first glyph costs about a millisecond (the light
// hinter studies the face once per opened face), and texts come in many sizes (fitted names,
// scale animations). So drawing keeps one face per file and sets it to each size asked
// (microseconds; the face's glyph cache starts again, which the renderer's cache of whole
// lines makes rare), rather than a face per size.
//
// Owned by one backend; used on the game thread only. Needs no window (TTF_Init is enough).
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/display.h"

namespace engine {

class FontLibrary : public TextMeasurer {
public:
    static constexpr int kMeasurePixels = 64;
    static constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit FontLibrary(std::function<void(const std::string&)> console);
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Later registrations of a family replace earlier ones. A file that cannot be opened gives
    // one console line naming it; the family then falls back to the system font.
    void registerFont(const std::string& family, const std::string& fileFullPath);
    // The file that draws a family: its registered file, else the system font.
    const std::string& fileFor(const std::string& family) const;
    // The font for a file at a pixel size, opened once; nullptr when the file cannot be opened.
    TTF_Font* font(const std::string& file, int pixelSize);
    // The file's drawing face set to a pixel size, for drawing at once (the next call may set
    // it to another size); nullptr when the file cannot be opened.
    TTF_Font* drawingFont(const std::string& file, int pixelSize);

    double lineWidth(const std::string& font, double size, const std::string& line) override;
    double lineHeight(const std::string& font, double size) override;

private:
    TTF_Font* measureFont(const std::string& family);

    std::function<void(const std::string&)> m_console;
    bool m_ttfReady = false;
    std::map<std::string, std::string> m_families;             // family -> file
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;  // (file, pixels) -> font; nullptr: failed
    struct DrawingFace {
        TTF_Font* font = nullptr;
        int pixels = 0;
    };
    std::map<std::string, DrawingFace> m_drawing;  // file -> its drawing face
    std::set<std::string> m_failedFiles;           // reported once each
    std::string m_systemFile = kSystemFontFile;
};

}  // namespace engine
