#pragma once
// Fonts on SDL_ttf, shared by the windowed and the headless backend: family registration,
// text measurement in content units, and fonts opened at pixel sizes for drawing.
//
// Measurement does not depend on the window: every family is measured on one font opened at
// kMeasurePixels and scaled linearly to the asked size, so the same text wraps the same way
// headless, windowed and at every window size. Drawing opens the font at size * scale pixels
// (cached per file and pixel size). Light hinting keeps advances close to linear, so drawn
// lines match their measured width.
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

    double lineWidth(const std::string& font, double size, const std::string& line) override;
    double lineHeight(const std::string& font, double size) override;

private:
    TTF_Font* measureFont(const std::string& family);

    std::function<void(const std::string&)> m_console;
    bool m_ttfReady = false;
    std::map<std::string, std::string> m_families;             // family -> file
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;  // (file, pixels) -> font; nullptr: failed
    std::set<std::string> m_failedFiles;                       // reported once each
    std::string m_systemFile = kSystemFontFile;
};

}  // namespace engine
