#include "engine/draw/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

// FreeType's 26.6 fixed point to whole pixels.
int floor26(FT_Pos v) { return static_cast<int>((v & -64) / 64); }
int ceil26(FT_Pos v) { return static_cast<int>(((v + 63) & -64) / 64); }

// Light hinting: vertical only, advances left linear.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

std::string errorText(FT_Error error) {
    const char* text = FT_Error_String(error);
    return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

}  // namespace

// One size of an opened font file, with its shaper and the glyphs it has loaded at that size.
// The sizes of a file share its face, so the hinter studies each file once.
struct FontLibrary::Sized {
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0;  // its bitmap's box, from the pen's origin
        bool loaded = false;                         // false: the font could not load it (drawn as nothing)
        bool rendered = false;
        std::vector<uint8_t> coverage;  // width * rows, once rendered
    };

    FT_Face face = nullptr;  // the file's, not owned
    FT_Size size = nullptr;  // owned by the face
    hb_font_t* shaper = nullptr;
    int pixels = 0;
    int ascent = 0, height = 0, lineSkip = 0;
    std::unordered_map<unsigned, Glyph> glyphs;  // glyph index -> glyph at `pixels`

    ~Sized() {
        if (shaper) hb_font_destroy(shaper);
    }

    // What loads glyphs and shapes next uses this size.
    void activate() {
        if (face->size != size) FT_Activate_Size(size);
    }

    bool setPixels(int wanted) {
        if (wanted == pixels) return true;
        pixels = 0;
        glyphs.clear();
        activate();
        if (FT_IS_SCALABLE(face)) {
            if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(wanted) * 64, 0, 0) != 0) return false;
            const FT_Fixed scale = size->metrics.y_scale;
            ascent = ceil26(FT_MulFix(face->ascender, scale));
            height = ceil26(FT_MulFix(face->ascender - face->descender, scale));
            lineSkip = ceil26(FT_MulFix(face->height, scale));
        } else {
            // A bitmap font: the strike nearest the size asked.
            if (face->num_fixed_sizes <= 0) return false;
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i)
                if (std::abs(face->available_sizes[i].height - wanted) <
                    std::abs(face->available_sizes[best].height - wanted))
                    best = i;
            if (FT_Select_Size(face, best) != 0) return false;
            ascent = ceil26(size->metrics.ascender);
            height = ceil26(size->metrics.ascender - size->metrics.descender);
            lineSkip = ceil26(size->metrics.height);
        }
        if (!shaper) {
            shaper = hb_ft_font_create_referenced(face);
            hb_ft_font_set_load_flags(shaper, kLoadFlags);
        } else {
            hb_ft_font_changed(shaper);
        }
        pixels = wanted;
        return true;
    }

    Glyph& glyph(unsigned index) {
        auto [it, made] = glyphs.try_emplace(index);
        Glyph& g = it->second;
        if (!made) return g;
        activate();
        if (FT_Load_Glyph(face, index, kLoadFlags) != 0) return g;
        // FreeType sets the bitmap's box as the glyph is loaded, before it is rendered.
        const FT_GlyphSlot slot = face->glyph;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.loaded = true;
        return g;
    }

    // The glyph's coverage, rendered once at this size; false when it has none.
    bool render(unsigned index, Glyph& g) {
        if (g.rendered) return !g.coverage.empty();
        g.rendered = true;
        if (!g.loaded || g.width <= 0 || g.rows <= 0) return false;
        activate();
        if (FT_Load_Glyph(face, index, kLoadFlags) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        // The box was taken from the loaded glyph; a rendering of another size would misplace it.
        if (static_cast<int>(bitmap.width) != g.width || static_cast<int>(bitmap.rows) != g.rows) {
            g.width = std::min(g.width, static_cast<int>(bitmap.width));
            g.rows = std::min(g.rows, static_cast<int>(bitmap.rows));
        }
        g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                std::memcpy(dst, src, static_cast<size_t>(g.width));
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else {
                g.coverage.clear();  // colour bitmaps: not in the game's fonts
                return false;
            }
        }
        return true;
    }
};

// An opened font file: its face, measured at kMeasurePixels, and drawn at one size at a time.
struct FontLibrary::Face {
    FT_Face face = nullptr;
    Sized measuring;
    std::unique_ptr<Sized> drawing;  // made at the first draw

    ~Face() {
        // The shapers hold the face: released before it is.
        drawing.reset();
        if (measuring.shaper) hb_font_destroy(std::exchange(measuring.shaper, nullptr));
        if (face) FT_Done_Face(face);
    }
};

FontLibrary::FontLibrary(std::function<void(const std::string&)> console) : m_console(std::move(console)) {
    FT_Library library = nullptr;
    const FT_Error error = FT_Init_FreeType(&library);
    if (error != 0) {
        if (m_console) m_console("fonts: FreeType did not start: " + errorText(error));
        return;
    }
    m_freetype = library;
    m_buffer = hb_buffer_create();
}

FontLibrary::~FontLibrary() {
    // The faces belong to the FreeType library: closed before it.
    m_faces.clear();
    if (m_buffer) hb_buffer_destroy(m_buffer);
    if (m_freetype) FT_Done_FreeType(m_freetype);
}

void FontLibrary::registerFont(const std::string& family, const std::string& fileFullPath) {
    if (family.empty()) return;  // "" is always the system font
    m_families[family] = fileFullPath;
    // Open it now so a bad file is reported when it is registered, not at the first draw.
    faceFor(fileFullPath);
}

const std::string& FontLibrary::fileFor(const std::string& family) const {
    auto it = m_families.find(family);
    if (it == m_families.end()) return m_systemFile;
    // A registered file that failed to open falls back to the system font.
    if (m_failedFiles.count(it->second)) return m_systemFile;
    return it->second;
}

std::unique_ptr<FontLibrary::Face> FontLibrary::openFace(const std::string& file) {
    if (!m_freetype) return nullptr;
    auto face = std::make_unique<Face>();
    FT_Error error = FT_New_Face(m_freetype, file.c_str(), 0, &face->face);
    if (error == 0) {
        // The size FT_New_Face made is the measuring one.
        face->measuring.face = face->face;
        face->measuring.size = face->face->size;
        if (!face->measuring.setPixels(kMeasurePixels)) error = FT_Err_Invalid_Pixel_Size;
    }
    if (error == 0) return face;
    if (m_failedFiles.insert(file).second && m_console)
        m_console("fonts: cannot open font file " + file + ": " + errorText(error));
    return nullptr;
}

FontLibrary::Face* FontLibrary::faceFor(const std::string& file) {
    auto it = m_faces.find(file);
    if (it == m_faces.end()) it = m_faces.emplace(file, openFace(file)).first;
    return it->second.get();
}

FontLibrary::Sized* FontLibrary::measuring(const std::string& file) {
    Face* face = faceFor(file);
    return face ? &face->measuring : nullptr;
}

FontLibrary::Sized* FontLibrary::drawing(const std::string& file, int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    Face* face = faceFor(file);
    if (!face) return nullptr;
    if (!face->drawing) {
        FT_Size size = nullptr;
        if (FT_New_Size(face->face, &size) != 0) return nullptr;
        face->drawing = std::make_unique<Sized>();
        face->drawing->face = face->face;
        face->drawing->size = size;
    }
    if (!face->drawing->setPixels(pixelSize)) return nullptr;
    return face->drawing.get();
}

FontLibrary::Extent FontLibrary::layout(Sized& face, const std::string& line) {
    m_placed.clear();
    if (line.empty() || !m_buffer) return {};
    face.activate();
    hb_buffer_clear_contents(m_buffer);
    hb_buffer_set_direction(m_buffer, HB_DIRECTION_LTR);
    // Invalid bytes come out as U+FFFD (the font's glyph for it, else its missing-glyph box).
    hb_buffer_add_utf8(m_buffer, line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
    static const hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(face.shaper, m_buffer, &kerning, 1);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(m_buffer, &count);
    // The pen in 26.6 pixels; glyphs land on whole pixels (no subpixel positioning).
    FT_Pos penX = 0, penY = 0;
    const FT_Pos baseline = static_cast<FT_Pos>(face.ascent) * 64;
    int minX = 0, maxX = 0, minY = 0, maxY = face.height;
    m_placed.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned index = info[i].codepoint;
        const Sized::Glyph& g = face.glyph(index);
        const int x = floor26(penX + pos[i].x_offset) + g.left;
        const int y = floor26(penY + baseline - pos[i].y_offset) - g.top;
        penX += pos[i].x_advance;
        penY += pos[i].y_advance;
        if (!g.loaded) continue;
        m_placed.push_back(Placed{index, x, y});
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x + g.width);
        maxY = std::max(maxY, y + g.rows);
    }
    maxX = std::max(maxX, floor26(penX));
    if (maxX <= minX) {
        m_placed.clear();
        return {};
    }
    for (Placed& p : m_placed) {
        p.x -= minX;
        p.y -= minY;
    }
    return Extent{maxX - minX, maxY - minY};
}

FontLibrary::Extent FontLibrary::lineExtent(const std::string& file, int pixelSize, const std::string& line) {
    Sized* face = drawing(file, pixelSize);
    return face ? layout(*face, line) : Extent{};
}

Pixels FontLibrary::drawLine(const std::string& file, int pixelSize, uint8_t r, uint8_t g, uint8_t b,
                             const std::string& line) {
    Sized* face = drawing(file, pixelSize);
    if (!face) return {};
    const Extent box = layout(*face, line);
    Pixels out(box.width, box.height);
    if (out.empty()) return out;
    const uint32_t rgb = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    std::fill(out.data(), out.data() + static_cast<size_t>(box.width) * static_cast<size_t>(box.height), rgb);
    for (const Placed& p : m_placed) {
        Sized::Glyph& glyph = face->glyph(p.glyph);
        if (!face->render(p.glyph, glyph)) continue;
        // Where glyphs overlap (marks, tight kerning) their coverages are or-ed: never past
        // full, and at least the larger of the two.
        const int x0 = std::max(0, -p.x), x1 = std::min(glyph.width, box.width - p.x);
        const int y0 = std::max(0, -p.y), y1 = std::min(glyph.rows, box.height - p.y);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = glyph.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(glyph.width);
            uint32_t* dst = out.row(p.y + y) + p.x;
            for (int x = x0; x < x1; ++x) dst[x] |= static_cast<uint32_t>(src[x]) << 24;
        }
    }
    return out;
}

int FontLibrary::lineSkip(const std::string& file, int pixelSize) {
    Sized* face = drawing(file, pixelSize);
    return face ? face->lineSkip : 0;
}

double FontLibrary::lineWidth(const std::string& family, double size, const std::string& line) {
    if (line.empty() || size <= 0) return 0;
    Sized* face = measuring(fileFor(family));
    if (!face) return 0.55 * size * static_cast<double>(line.size());  // no font at all: a rough guess
    return layout(*face, line).width * size / kMeasurePixels;
}

double FontLibrary::lineHeight(const std::string& family, double size) {
    if (size <= 0) return 0;
    Sized* face = measuring(fileFor(family));
    if (!face) return 1.2 * size;
    return face->lineSkip * size / kMeasurePixels;
}

}  // namespace engine
