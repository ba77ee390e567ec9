// The picture decoder: every kind of PNG (bit depths, palettes, grey, alpha, tRNS, interlacing)
// to the pixels its samples give, CMYK JPEGs to RGB, GIFs' first frame with its transparent
// index, and a clear error (never a crash) for files cut short, corrupt or over the cap. The
// fixtures are written here by the formats' own encoders.
#include "engine/draw/picture_decoder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct TempDir {
    // The process id keeps test programs running side by side apart. Within one process the path
    // is the same for each TempDir, so two must not live at once: the second would wipe the files
    // of the first.
    std::string path = testing::TempDir() + "quibbly-picture-decoder-" + std::to_string(::getpid());
    TempDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// A PNG to write: its samples come from sample(x, y, channel), at most 2^depth - 1.
struct PngKind {
    const char* what;
    // Bits per sample, not per pixel: an RGBA picture of depth 16 takes 8 bytes a pixel.
    int depth;
    int colorType;
    bool interlaced = false;
    std::vector<png_color> palette = {};
    std::vector<png_byte> paletteAlpha = {};  // tRNS of a palette picture
    // With -1 no tRNS chunk is written for it, and since samples are never negative, expectedArgb
    // then finds no match and keeps the pixels opaque.
    int transparentSample = -1;               // tRNS of a grey or RGB picture (every channel)
};

// A palette picture has one channel because its samples are indices; its colours live in the
// palette. The default case stands for RGBA, the one remaining type used here.
int channelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        default:
            return 4;
    }
}

// The writer and expectedArgb both call this, so they agree without sharing a buffer. Palette
// samples are limited by the palette's size, not the depth: with 13 entries at 4 bits, indices 13
// to 15 would point past the end. There, x = 1, y = 0 gives 7919 % 13 = 2.
int sampleAt(const PngKind& k, int x, int y, int c) {
    const int max = k.colorType == PNG_COLOR_TYPE_PALETTE ? static_cast<int>(k.palette.size()) - 1 : (1 << k.depth) - 1;
    // Spread over the whole range, low bytes of 16-bit samples included.
    return static_cast<int>((static_cast<long>(x) * 7919 + y * 104729 + c * 15485863) % (max + 1));
}

// Returns void because ASSERT_NE leaves the function with a bare return. The caller is not stopped
// by that and goes on to its own checks.
void writePng(const std::string& path, const PngKind& k, int w, int h) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, k.depth, k.colorType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!k.palette.empty()) png_set_PLTE(png, info, k.palette.data(), static_cast<int>(k.palette.size()));
    // The alpha list may be shorter than the palette; entries past its end are opaque, which
    // expectedArgb repeats.
    if (!k.paletteAlpha.empty())
        png_set_tRNS(png, info, k.paletteAlpha.data(), static_cast<int>(k.paletteAlpha.size()), nullptr);
    if (k.transparentSample >= 0) {
        png_color_16 t{};
        // Setting the four fields alike lets one number serve both types: libpng uses gray for a
        // grey picture and red, green and blue for an RGB one.
        t.gray = t.red = t.green = t.blue = static_cast<png_uint_16>(k.transparentSample);
        png_set_tRNS(png, info, nullptr, 0, &t);
    }
    png_write_info(png, info);
    if (k.depth < 8) png_set_packing(png);  // one sample a byte in the rows below
    const int n = channelsOf(k.colorType), bytes = k.depth == 16 ? 2 : 1;
    // The rows get their full size before pointers to them are taken, as png_write_image needs the
    // whole picture at once: interlacing goes over it in several passes.
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(static_cast<size_t>(w) * n * bytes));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c) {
                const int s = sampleAt(k, x, y, c);
                // For 16-bit RGB, x = 2 and c = 1 give byte (2 * 3 + 1) * 2 = 14. PNG stores the
                // high byte first, so it goes to 14 and the low one to 15.
                png_byte* p = &rows[y][(static_cast<size_t>(x) * n + c) * bytes];
                if (bytes == 2)
                    p[0] = static_cast<png_byte>(s >> 8), p[1] = static_cast<png_byte>(s);
                else
                    p[0] = static_cast<png_byte>(s);
            }
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The pixel the decoder must give: 8-bit values (narrower samples widened, 16-bit ones cut to
// their high byte), grey as R = G = B, tRNS as alpha, straight alpha.
uint32_t expectedArgb(const PngKind& k, int x, int y) {
    // The narrow case scales so that the largest sample becomes 255: at 2 bits, 1 becomes 1 * 255
    // / 3 = 85. At 16 bits, 0x1234 becomes 0x12.
    auto to8 = [&](int s) { return k.depth == 16 ? s >> 8 : k.depth < 8 ? s * 255 / ((1 << k.depth) - 1) : s; };
    auto argb = [](unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; };
    auto s = [&](int c) { return sampleAt(k, x, y, c); };
    switch (k.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            const int i = s(0);
            // With the alphas {255, 0}, index 1 is clear, while index 2 lies past the list and is
            // opaque.
            const unsigned a = i < static_cast<int>(k.paletteAlpha.size()) ? k.paletteAlpha[i] : 255;
            return argb(a, k.palette[i].red, k.palette[i].green, k.palette[i].blue);
        }
        case PNG_COLOR_TYPE_GRAY:
            // The match is made on the raw sample, before widening. For 2-bit grey with
            // transparent sample 1, the pixel becomes 0x00555555: alpha goes to 0 but the grey
            // stays.
            return argb(s(0) == k.transparentSample ? 0 : 255, to8(s(0)), to8(s(0)), to8(s(0)));
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return argb(to8(s(1)), to8(s(0)), to8(s(0)), to8(s(0)));
        case PNG_COLOR_TYPE_RGB: {
            // A colour is transparent only if its three channels match. For 8-bit RGB with
            // transparent sample 0, the pixel at 0,0 has samples 0, 167 and 78, so it stays
            // opaque.
            const bool clear =
                s(0) == k.transparentSample && s(1) == k.transparentSample && s(2) == k.transparentSample;
            return argb(clear ? 0 : 255, to8(s(0)), to8(s(1)), to8(s(2)));
        }
        default:
            return argb(to8(s(3)), to8(s(0)), to8(s(1)), to8(s(2)));
    }
}

uint32_t pixelAt(const Pixels& p, int x, int y) { return p.row(y)[x]; }

// The casts wrap at 256, so entry 7 is red 264 - 256 = 8, green 178, blue 637 - 512 = 125. As 37
// is odd, reds do not repeat within 256 entries, and a wrong index shows up as a wrong colour.
std::vector<png_color> somePalette(int n) {
    std::vector<png_color> p;
    for (int i = 0; i < n; ++i)
        p.push_back(png_color{static_cast<png_byte>(i * 37 + 5), static_cast<png_byte>(255 - i * 11),
                              static_cast<png_byte>(i * 91)});
    return p;
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(PictureDecoder, EveryKindOfPngGivesItsSamplesPixels) {
    TempDir dir;
    const PngKind kinds[] = {
        {"grey 1-bit", 1, PNG_COLOR_TYPE_GRAY},
        {"grey 2-bit, a transparent grey", 2, PNG_COLOR_TYPE_GRAY, false, {}, {}, 1},
        {"grey 4-bit", 4, PNG_COLOR_TYPE_GRAY},
        {"grey 8-bit, a transparent grey", 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, 77},
        {"grey 16-bit", 16, PNG_COLOR_TYPE_GRAY},
        {"grey and alpha 8-bit", 8, PNG_COLOR_TYPE_GRAY_ALPHA},
        {"grey and alpha 16-bit", 16, PNG_COLOR_TYPE_GRAY_ALPHA},
        {"RGB 8-bit, a transparent colour", 8, PNG_COLOR_TYPE_RGB, false, {}, {}, 0},
        {"RGB 16-bit", 16, PNG_COLOR_TYPE_RGB},
        {"RGBA 8-bit", 8, PNG_COLOR_TYPE_RGB_ALPHA},
        {"RGBA 16-bit", 16, PNG_COLOR_TYPE_RGB_ALPHA},
        {"palette 1-bit", 1, PNG_COLOR_TYPE_PALETTE, false, somePalette(2)},
        {"palette 4-bit, one index transparent", 4, PNG_COLOR_TYPE_PALETTE, false, somePalette(13), {255, 0}},
        {"palette 8-bit, translucent indices", 8, PNG_COLOR_TYPE_PALETTE, false, somePalette(200), {0, 128, 255, 7}},
        {"RGBA 8-bit interlaced", 8, PNG_COLOR_TYPE_RGB_ALPHA, true},
        {"palette 2-bit interlaced", 2, PNG_COLOR_TYPE_PALETTE, true, somePalette(4), {40}},
        {"grey 1-bit interlaced", 1, PNG_COLOR_TYPE_GRAY, true},
        {"RGB 16-bit interlaced", 16, PNG_COLOR_TYPE_RGB, true},
    };
    // Odd sizes: rows that end inside a byte, every interlacing pass partly filled.
    const int w = 19, h = 11;
    for (const PngKind& k : kinds) {
        SCOPED_TRACE(k.what);
        const std::string path = dir.file("kind.png");
        writePng(path, k, w, h);
        bool hasAlpha = false;
        std::string error;
        const Pixels s = decodePictureFile(path, hasAlpha, error);
        ASSERT_FALSE(s.empty()) << error;
        ASSERT_EQ(s.width(), w);
        ASSERT_EQ(s.height(), h);
        int differing = 0;
        bool translucent = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t want = expectedArgb(k, x, y);
                // The expected hasAlpha comes from the pixels and not from the file's type: a
                // picture that could carry transparency but whose pixels are opaque must report
                // false.
                translucent = translucent || (want >> 24) != 0xFF;
                // Reports only the first differing pixel and counts the rest, since a wrong
                // conversion could otherwise print up to 19 * 11 = 209 failures for one kind.
                if (pixelAt(s, x, y) != want && differing++ == 0)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pixelAt(s, x, y) << " for " << want;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(hasAlpha, translucent);
    }
}

TEST(PictureDecoder, BrokenFilesGiveAClearErrorAndNoPicture) {
    TempDir dir;
    const std::string good = dir.file("good.png");
    writePng(good, PngKind{"RGBA", 8, PNG_COLOR_TYPE_RGB_ALPHA}, 64, 64);
    const std::string bytes = contentsOf(good);
    // Returns the path so that a file can be made right inside the table of cases. The stream is a
    // temporary, closed at the end of its statement, so the content is on disk before the decoder
    // opens it.
    auto put = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir.file(name), std::ios::binary) << content;
        return dir.file(name);
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x5A;  // inside the pixels' chunk: its checksum fails
    std::string huge = bytes;           // the header says 16 000 x 16 000: refused before any pixel
    // Offset 16 is past the 8-byte signature and the header chunk's 4-byte length and 4-byte name;
    // width and height follow, high byte first, and 0x3E80 is 16000. The explicit length 8 is
    // needed because the literal starts with a zero byte.
    huge.replace(16, 8, std::string("\x00\x00\x3E\x80\x00\x00\x3E\x80", 8));
    struct Case {
        const char* what;
        std::string path;
    };
    // The cuts fall at chosen places. A PNG's signature and header chunk take 8 + 25 = 33 bytes,
    // so 40 ends within the next chunk's length and name. The 13 GIF bytes are the signature and
    // screen descriptor, without the colour table its flags announce. The JPEG is just the start
    // and end markers.
    const Case cases[] = {
        {"cut inside the pixels", put("cut.png", bytes.substr(0, bytes.size() / 2))},
        {"cut after the header", put("header.png", bytes.substr(0, 40))},
        {"a flipped byte", put("flipped.png", flipped)},
        {"over the cap", put("huge.png", huge)},
        {"not a picture", put("text.png", "hello, this is no picture")},
        {"empty", put("empty.png", "")},
        {"missing", dir.file("missing.png")},
        {"a GIF cut short", put("cut.gif", std::string("GIF89a\x10\x00\x10\x00\xF0\x00\x00", 13))},
        {"a JPEG with no frame", put("bare.jpg", std::string("\xFF\xD8\xFF\xD9", 4))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool hasAlpha = true;
        std::string error;
        const Pixels s = decodePictureFile(c.path, hasAlpha, error);
        EXPECT_TRUE(s.empty());
        EXPECT_FALSE(error.empty());
    }
}

// Adobe's CMYK files hold their inks inverted (255: no ink); the decoder turns them into RGB.
TEST(PictureDecoder, CmykJpegsComeOutInRgb) {
    TempDir dir;
    struct Case {
        const char* what;
        unsigned char inks[4];  // as stored: C, M, Y, K inverted
        uint32_t rgb;
    };
    // A channel comes out as its stored ink times the stored K over 255. Half black gives 255 *
    // 128 / 255 = 128, or 0x80, in the three channels; full cyan gives red 0 * 255 / 255 = 0 and
    // leaves the others at 255.
    const Case cases[] = {
        {"no ink: white", {255, 255, 255, 255}, 0xFFFFFF},
        {"full cyan", {0, 255, 255, 255}, 0x00FFFF},
        {"full magenta and yellow: red", {255, 0, 0, 255}, 0xFF0000},
        {"half black", {255, 255, 255, 128}, 0x808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("cmyk.jpg");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr err{};
        // The error handler must be in place before jpeg_create_compress, which may already report
        // through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, f);
        cinfo.image_width = 16;
        cinfo.image_height = 8;
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        // Chooses its settings from in_color_space, so that has to be set first.
        jpeg_set_defaults(&cinfo);
        jpeg_set_colorspace(&cinfo, JCS_CMYK);  // writes Adobe's marker
        jpeg_set_quality(&cinfo, 100, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<unsigned char> row;
        // One row of 16 equal pixels, 64 bytes, is written eight times. A flat picture loses very
        // little in the encoding, and a single pixel can then stand for the whole when checked.
        for (int x = 0; x < 16; ++x) row.insert(row.end(), c.inks, c.inks + 4);
        for (int y = 0; y < 8; ++y) {
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&cinfo, &r, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
        // Starts as true, so the decoder has to clear it for the check below to pass.
        bool hasAlpha = true;
        std::string error;
        const Pixels s = decodePictureFile(path, hasAlpha, error);
        ASSERT_FALSE(s.empty()) << error;
        EXPECT_FALSE(hasAlpha);
        const uint32_t p = pixelAt(s, 5, 3);
        EXPECT_EQ(p >> 24, 0xFFu);
        for (int shift : {16, 8, 0})  // within the rounding of a lossy encoding
            EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((c.rgb >> shift) & 0xFF), 3)
                << std::hex << p;
    }
}

// A GIF shows its first frame; its transparent index is alpha 0; an interlaced one comes out in
// row order.
TEST(PictureDecoder, GifsGiveTheirFirstFrame) {
    TempDir dir;
    const int w = 9, h = 10;
    // The frame number shifts the index by one, so showing the second frame by mistake would
    // change each pixel: at 0,0 the first frame has index 0, the second 1. In the first frame, x =
    // 2, y = 0 gives 6 % 4 = 2, the transparent index.
    auto indexAt = [](int x, int y, int frame) { return (x * 3 + y * 5 + frame) % 4; };
    const GifColorType colours[4] = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in row order");
        const std::string path = dir.file("pic.gif");
        int code = 0;
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
        ASSERT_NE(gif, nullptr);
        ColorMapObject* map = GifMakeMapObject(4, colours);
        // Graphics control extensions belong to GIF89a. The version must be chosen before the
        // screen descriptor, because the signature is written along with it.
        EGifSetGifVersion(gif, true);
        ASSERT_EQ(EGifPutScreenDesc(gif, w, h, 8, 0, map), GIF_OK);
        for (int frame = 0; frame < 2; ++frame) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = 2;
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            // A graphics control extension applies to the image that follows it, so it is written
            // anew before each frame's descriptor.
            ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext), GIF_OK);
            ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr), GIF_OK);
            std::vector<int> order;
            if (interlaced) {
                // EGifPutLine stores lines in the order of the calls, so the loop itself supplies
                // the four interlacing passes. For 10 rows they are 0 8, then 4, then 2 6, then 1
                // 3 5 7 9.
                for (int start : {0, 4, 2, 1})
                    for (int y = start; y < h; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)
                        order.push_back(y);
            } else {
                for (int y = 0; y < h; ++y) order.push_back(y);
            }
            for (int y : order) {
                std::vector<GifPixelType> line(w);
                for (int x = 0; x < w; ++x) line[x] = static_cast<GifPixelType>(indexAt(x, y, frame));
                ASSERT_EQ(EGifPutLine(gif, line.data(), w), GIF_OK);
            }
        }
        // Closing finishes the file, so it must come before decoding. The colour map is freed
        // separately because the GIF object holds its own copy.
        EGifCloseFile(gif, &code);
        GifFreeMapObject(map);
        bool hasAlpha = false;
        std::string error;
        const Pixels s = decodePictureFile(path, hasAlpha, error);
        ASSERT_FALSE(s.empty()) << error;
        EXPECT_TRUE(hasAlpha);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = indexAt(x, y, 0);
                // A transparent pixel keeps its palette colour under alpha 0: index 2 is expected
                // as 0x0000C800, not as plain 0.
                const uint32_t want = (i == 2 ? 0u : 0xFF000000u) | (uint32_t{colours[i].Red} << 16) |
                                      (uint32_t{colours[i].Green} << 8) | colours[i].Blue;
                differing += pixelAt(s, x, y) != want;
            }
        EXPECT_EQ(differing, 0);
    }
}

// BMPs by the decoder's own reader: 24-bit rows bottom-up and padded to four bytes, a top-down
// file (negative height), 32-bit pixels with their alpha or with a padding byte of 0 (opaque),
// the masks of plain 32-bit pixels, palettes of 8, 4 and 1 bits and the old 12-byte header;
// every kind comes out top row first, with the colours its pixels give.
struct BmpKind {
    const char* what;
    int bits = 24;
    bool topDown = false;
    // Either 40 or the old 12. The old header holds unsigned 16-bit sizes with no room for a
    // negative height, so topDown must stay false with it.
    int infoSize = 40;
    // A value of 3 adds 12 bytes of colour masks after the header.
    uint32_t compression = 0;
    bool alpha = false;  // 32-bit: the fourth byte holds alpha (else 0)
};

// The file and the ARGB pixels it should give (w x h, top row first).
std::string bmpFile(const BmpKind& k, int w, int h, std::vector<uint32_t>& want) {
    std::string pixels, palette;
    // Appends the low n bytes of v, lowest first, as BMP stores its numbers: 0x00FF0000 in four
    // bytes becomes 00 00 FF 00.
    auto le = [](std::string& to, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) to.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const int colours = k.bits <= 8 ? (1 << k.bits) : 0;
    for (int i = 0; i < colours; ++i) {
        const uint32_t rgb = (static_cast<uint32_t>(i * 53 % 256) << 16) | (static_cast<uint32_t>(255 - i) << 8) |
                             static_cast<uint32_t>(i * 17 % 256);
        // Entries are stored blue, green, red, with a fourth zero byte except under the old
        // header. Entry 1 is 0x35FE11, so its bytes are 11 FE 35 00.
        le(palette, rgb, k.infoSize == 12 ? 3 : 4);
    }
    // Rounds the row up to whole 32-bit words. Seven 24-bit pixels fill 21 bytes: (168 + 31) / 32
    // = 6 words, so 24 bytes.
    const size_t stride = ((static_cast<size_t>(w) * k.bits + 31) / 32) * 4;
    want.assign(static_cast<size_t>(w) * h, 0);
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        // Maps the row's place in the file to its place in the picture. Bottom-up with h = 5, file
        // row 0 is picture row 4. Sample values depend on y, so a flipped result is noticed.
        const int y = k.topDown ? fileRow : h - 1 - fileRow;
        std::string row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const uint32_t v = static_cast<uint32_t>(x * 37 + y * 101 + 11);
            uint32_t& out = want[static_cast<size_t>(y) * w + x];
            if (k.bits <= 8) {
                const unsigned index = v % static_cast<unsigned>(colours);
                const size_t bit = static_cast<size_t>(x) * k.bits;
                // Packs indices from the high bits down. At 4 bits, x = 0 is shifted by 4 and x =
                // 1 by 8 - 4 - 4 = 0, sharing byte 0; the OR keeps the earlier neighbour.
                row[bit / 8] = static_cast<char>(row[bit / 8] | (index << (8 - k.bits - bit % 8)));
                out = 0xFF000000u | (static_cast<uint32_t>(index * 53 % 256) << 16) | ((255 - index) << 8) |
                      (index * 17 % 256);
            } else {
                const uint32_t rgb = (v * 2654435761u) & 0xFFFFFF;
                const uint32_t a = k.alpha ? (v * 7) & 0xFF : 0;
                // Writes blue, green, red and, at 32 bits, the fourth byte: 0x123456 is stored as
                // 56 34 12. Without alpha that byte is 0, yet the pixel is expected opaque.
                for (int c = 0; c < k.bits / 8; ++c)
                    row[x * (k.bits / 8) + c] = static_cast<char>(((c == 3 ? a << 24 : rgb) >> (8 * c)) & 0xFF);
                out = (k.alpha ? a << 24 : 0xFF000000u) | rgb;
            }
        }
        pixels += row;
    }
    const uint32_t masks = k.compression == 3 ? 12 : 0;
    // The 14 is the file header. Plain 24-bit pixels start at 54, masked ones at 66, an 8-bit
    // palette picture's at 54 + 1024 = 1078, and under the old header at 14 + 12 + 768 = 794.
    const uint32_t dataAt = 14 + static_cast<uint32_t>(k.infoSize) + masks + static_cast<uint32_t>(palette.size());
    std::string f = "BM";
    le(f, dataAt + static_cast<uint32_t>(pixels.size()), 4), le(f, 0, 4), le(f, dataAt, 4);
    le(f, static_cast<uint32_t>(k.infoSize), 4);
    if (k.infoSize == 12) {
        le(f, static_cast<uint32_t>(w), 2), le(f, static_cast<uint32_t>(h), 2), le(f, 1, 2),
            le(f, static_cast<uint32_t>(k.bits), 2);
    } else {
        // A negative height marks a top-down file; the cast keeps its two's complement, so -5 is
        // written as 0xFFFFFFFB.
        le(f, static_cast<uint32_t>(w), 4), le(f, static_cast<uint32_t>(k.topDown ? -h : h), 4), le(f, 1, 2);
        le(f, static_cast<uint32_t>(k.bits), 2), le(f, k.compression, 4),
            le(f, static_cast<uint32_t>(pixels.size()), 4);
        // The third of these is the number of palette colours used, where 0 means the full table
        // for the depth.
        le(f, 2835, 4), le(f, 2835, 4), le(f, 0, 4), le(f, 0, 4);
        if (masks) le(f, 0x00FF0000, 4), le(f, 0x0000FF00, 4), le(f, 0x000000FF, 4);
    }
    return f + palette + pixels;
}

TEST(PictureDecoder, BmpsOfEveryKindReadComeOutTopRowFirst) {
    TempDir dir;
    const BmpKind kinds[] = {
        {"24-bit"},
        {"24-bit top-down", 24, true},
        {"32-bit with alpha", 32, false, 40, 0, true},
        {"32-bit, the fourth byte 0", 32},
        {"32-bit with the plain masks", 32, true, 40, 3},
        {"8-bit palette", 8},
        {"4-bit palette", 4, true},
        {"1-bit palette", 1},
        {"the old header, 8-bit palette", 8, false, 12},
    };
    const int w = 7, h = 5;  // rows that need padding at every depth
    for (const BmpKind& k : kinds) {
        SCOPED_TRACE(k.what);
        std::vector<uint32_t> want;
        const std::string path = dir.file("pic.bmp");
        std::ofstream(path, std::ios::binary) << bmpFile(k, w, h, want);
        // Starts as the opposite of the right answer, so a decoder that left it alone would fail.
        bool hasAlpha = !k.alpha;
        std::string error;
        const Pixels s = decodePictureFile(path, hasAlpha, error);
        ASSERT_FALSE(s.empty()) << error;
        ASSERT_EQ(s.width(), w);
        ASSERT_EQ(s.height(), h);
        EXPECT_EQ(hasAlpha, k.alpha);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixelAt(s, x, y) != want[static_cast<size_t>(y) * w + x] && differing++ == 0)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pixelAt(s, x, y) << " for "
                                  << want[static_cast<size_t>(y) * w + x];
        EXPECT_EQ(differing, 0);
    }
}

// The kinds the reader does not read, and files cut short, give an error naming why.
TEST(PictureDecoder, BmpsNotReadOrBrokenGiveAClearError) {
    TempDir dir;
    std::vector<uint32_t> want;
    const std::string good = bmpFile(BmpKind{"24-bit"}, 6, 4, want);
    std::string rle = bmpFile(BmpKind{"8-bit", 8}, 6, 4, want);
    // Byte 30 is 14 + 16, the low byte of the compression field; the bytes above it are already 0.
    rle[30] = 1;  // BI_RLE8
    std::string sixteen = good;
    // Byte 28 is 14 + 14, the bits per pixel, which drops from 24 to 16 while the rest of the file
    // stays the same.
    sixteen[28] = 16;
    std::string oddMasks = bmpFile(BmpKind{"masks", 32, false, 40, 3}, 6, 4, want);
    // Byte 54 follows the two headers and is the lowest of the red mask, which becomes 0x00FF001F.
    oddMasks[54] = 0x1F;  // a red mask of another layout
    const std::string paletted = bmpFile(BmpKind{"8-bit", 8}, 6, 4, want);
    std::string badPalette = paletted;
    // The number of colours used sits at 14 + 32 = 46, low byte first, so two bytes of 1 give
    // 0x0101 = 257.
    badPalette[46] = 0x01, badPalette[47] = 0x01;  // 257 colours
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // The 24-bit picture has rows of 18 bytes padded to 20. Cutting 5 bytes therefore reaches past
    // the 2 of padding into the last pixel stored. The palette case keeps 100 of its 1024 bytes.
    const Case cases[] = {
        {"run-length coded", rle, "a compressed BMP (not read)"},
        {"16-bit pixels", sixteen, "a BMP of a pixel depth not read"},
        {"masks of another layout", oddMasks, "a BMP of bit masks not read"},
        {"cut inside the pixels", good.substr(0, good.size() - 5), "a BMP cut short"},
        {"a palette larger than 256", badPalette, "a BMP palette of more than 256 colours"},
        {"cut inside the palette", paletted.substr(0, 14 + 40 + 100), "a BMP cut short in its palette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("broken.bmp");
        std::ofstream(path, std::ios::binary) << c.bytes;
        bool hasAlpha = true;
        std::string error;
        EXPECT_TRUE(decodePictureFile(path, hasAlpha, error).empty());
        // The text is compared exactly, so rewording a message in the decoder means changing it in
        // this table too.
        EXPECT_EQ(error, c.error);
    }
}
