#pragma once
// Fonts on FreeType, shaped by HarfBuzz (kerning, ligatures and marks as each font asks),
// shared by the windowed and the headless backend: family registration, text measurement in
// content units, and lines rasterised at pixel sizes for drawing. No window library involved.
//
// Measurement does not depend on the window: every family is measured on one face set to
// kMeasurePixels and scaled linearly to the asked size, so the same text wraps the same way
// headless, windowed and at every window size. Drawing uses the font at size * scale pixels.
// Light hinting keeps advances linear, so drawn lines match their measured width.
//
// A line's box, the same for measuring and drawing: from the pen's start to the farther of
// its end and the rightmost inked column (a glyph reaching left of the start widens it that
// way), from the top of the font's ascent to the bottom of its descent, taller where a glyph
// reaches beyond them. So a line of spaces has a width, and letters keep their side bearings.
// A line drawn at kMeasurePixels is exactly as wide as it measures.
//
// A font file opened costs little, but its first glyph costs some tenths of a millisecond
// (the light hinter studies the face once per opened face), and texts come in many sizes
// (fitted names, scale animations). So each file is opened once, as one face with two sizes:
// the measuring one, and the drawing one set to each size asked (microseconds; that size's
// glyph cache starts again, which the renderer's cache of whole lines makes rare).
//
// Owned by one backend; used on the game thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/draw/pixels.h"

struct FT_LibraryRec_;
struct hb_buffer_t;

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

    // The size of a line's box (see above) in a file's font at a pixel size; {0, 0} for a line
    // with no width or a file that cannot be opened.
    struct Extent {
        int width = 0;
        int height = 0;
    };
    Extent lineExtent(const std::string& file, int pixelSize, const std::string& line);
    // A line rasterised into its box, to be placed with its top-left at the line's top-left:
    // every pixel holds the colour's RGB, its alpha is the glyphs' coverage (straight alpha).
    // Empty where lineExtent is {0, 0}.
    Pixels drawLine(const std::string& file, int pixelSize, uint8_t r, uint8_t g, uint8_t b, const std::string& line);
    // The distance from a line's top to the next one's at a pixel size; 0 when the file cannot
    // be opened.
    int lineSkip(const std::string& file, int pixelSize);

    double lineWidth(const std::string& font, double size, const std::string& line) override;
    double lineHeight(const std::string& font, double size) override;

private:
    struct Sized;
    struct Face;
    // Where a shaped glyph's bitmap goes: its top-left in the line's box.
    struct Placed {
        unsigned glyph = 0;
        int x = 0, y = 0;
    };

    // The file's face, opened once (a failure reported once); nullptr when it cannot be opened.
    Face* faceFor(const std::string& file);
    std::unique_ptr<Face> openFace(const std::string& file);
    // The file's measuring size, and its drawing size set to a pixel size (the next call may
    // set it to another); nullptr when the file cannot be opened.
    Sized* measuring(const std::string& file);
    Sized* drawing(const std::string& file, int pixelSize);
    // Shapes a line and places its glyphs (m_placed, offset so the box starts at 0, 0).
    Extent layout(Sized& face, const std::string& line);

    std::function<void(const std::string&)> m_console;
    FT_LibraryRec_* m_freetype = nullptr;
    hb_buffer_t* m_buffer = nullptr;  // reused by every shaping
    std::vector<Placed> m_placed;
    std::map<std::string, std::string> m_families;         // family -> file
    std::map<std::string, std::unique_ptr<Face>> m_faces;  // file -> its face; nullptr: failed
    std::set<std::string> m_failedFiles;                   // reported once each
    std::string m_systemFile = kSystemFontFile;
};

}  // namespace engine
