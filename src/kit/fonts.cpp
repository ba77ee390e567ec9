/*
 * Turns a fixed per-platform table into the font names and vertical corrections a text needs. The
 * constructor does the work once: row by row it picks a name and a correction, then registers the
 * bundled file with the engine's backend. The two look-ups afterwards only check the number and
 * read the filled arrays, so they do not touch the engine.
 */
#include "kit/fonts.h"

#include "engine/engine.h"

namespace kit {

namespace {

// One row of the table; the row's index is the font number callers pass. Keep exactly kNumFonts
// rows: a missing one would leave null names, which cannot be made into a std::string.
struct FontEntry {
    const char* family;       // installed family name ("" is the system font)
    const char* androidFile;  // the font file shipped for Android
    const char* bundledFile;  // the file this build registers for both names ("" none)
    double offsetIos, offsetAndroid, offsetMac;
};

// Entries 0, 7 and 8 are the game's; the others name families the kit's other users chose
// and are never selected here, so they fall back on the bundled faces that resemble them.
const FontEntry kEntries[Fonts::kNumFonts] = {
    {"", "", "", 0, -0.04, -0.03},
    {"Helvetica", "_font_Helvetica", "fonts/RobotoCondensed-Regular.ttf", 0, 0, 0},
    {"Helvetica-Bold", "_font_HelveticaBold", "fonts/RobotoCondensed-Bold.ttf", 0, 0, 0},
    {"Arial Rounded MT Bold", "_font_ArialRoundedMTBold", "fonts/RobotoCondensed-Bold.ttf", 0, 0, 0},
    {"Marker Felt", "_font_MarkerFelt", "fonts/AmaticSC-Bold.ttf", 0, -0.05, -0.1},
    {"Futura-CondensedExtraBold", "_font_FuturaCondensedExtraBold", "fonts/RobotoCondensed-Bold.ttf", 0, 0, 0},
    {"Chalkboard SE", "_font_ChalkboardSE", "fonts/AmaticSC-Bold.ttf", 0, -0.05, -0.1},
    {"Gill Sans MT Condensed", "_font_GillSansMTCondensed", "fonts/RobotoCondensed-Regular.ttf", 0, 0, -0.15},
    {"Amatic SC", "_font_AmaticSCBold", "fonts/AmaticSC-Bold.ttf", 0, -0.05, -0.18},
    {"Gill Sans MT Condensed Bold", "_font_GillSansMTCondensedBold", "fonts/RobotoCondensed-Bold.ttf", 0, 0, -0.15},
    {"Noteworthy", "_font_Noteworthy", "fonts/AmaticSC-Bold.ttf", 0, -0.05, -0.1},
    {"American Typewriter", "_font_AmericanTypewriter", "fonts/RobotoCondensed-Regular.ttf", 0, 0, 0},
    {"Avenir Next Condensed", "_font_AvenirNextCondensed", "fonts/RobotoCondensed-Regular.ttf", 0, 0, 0},
    {"Avenir Next Condensed Bold", "_font_AvenirNextCondensedBold", "fonts/RobotoCondensed-Bold.ttf", 0, 0, 0},
    {"Roboto Condensed", "_font_RobotoCondensed", "fonts/RobotoCondensed-Regular.ttf", 0, 0, 0},
    {"Roboto Condensed Bold", "_font_RobotoCondensedBold", "fonts/RobotoCondensed-Bold.ttf", 0, 0, 0},
};

}  // namespace

Fonts::Fonts(engine::Engine& engine, const PlatformFlags& platform) : m_engine(engine) {
    for (int i = 0; i < kNumFonts; ++i) {
        const FontEntry& e = kEntries[i];
        // Only the android flag selects the file name; with any other flag, or none, the family
        // name is used.
        _ttf_font[i] = platform.android ? e.androidFile : e.family;
        if (platform.ios) {
            _ttf_font_offset[i] = e.offsetIos;
        } else if (platform.android) {
            _ttf_font_offset[i] = e.offsetAndroid;
        } else if (platform.mac) {
            _ttf_font_offset[i] = e.offsetMac;
        } else {
            _ttf_font_offset[i] = 0;
        }
        // A row without a bundled file is not registered. Otherwise both names lead to the same
        // file whichever flag is set, and several rows may share one face, as Helvetica and Roboto
        // Condensed do.
        if (*e.bundledFile) {
            std::string path = m_engine.files().pathForFile(e.bundledFile, engine::BaseDir::resources);
            m_engine.backend().registerFont(e.family, path);
            m_engine.backend().registerFont(e.androidFile, path);
        }
    }
}

std::string Fonts::font(int fontNum) const {
    // Checked first because indexing the array is not: -1 or 16 would read outside it.
    if (fontNum < 0 || fontNum >= kNumFonts) return "";
    return _ttf_font[fontNum];
}

double Fonts::offset(int fontNum) const {
    if (fontNum < 0 || fontNum >= kNumFonts) return 0;
    // With only the mac flag set, row 8 holds -0.18, so a text of size 50 sits 9 units higher.
    return _ttf_font_offset[fontNum];
}

}  // namespace kit
