#include "engine/draw/picture_decoder.h"

#include <gif_lib.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/image_header.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace engine {

namespace {

bool withinCap(ImageFormat format, long w, long h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           withinPictureCap(ImageHeader{format, static_cast<int>(w), static_cast<int>(h)});
}

bool someTranslucent(const Pixels& p) {
    const uint32_t* at = p.data();
    const size_t count = static_cast<size_t>(p.width()) * static_cast<size_t>(p.height());
    for (size_t i = 0; i < count; ++i)
        if ((at[i] >> 24) != 0xFF) return true;
    return false;
}

unsigned char* rowBytes(Pixels& p, long y) { return reinterpret_cast<unsigned char*>(p.row(static_cast<int>(y))); }

// libpng and libjpeg end a failed decode by a long jump back to the decoder, which frees what
// it made. Nothing with a destructor is made between the jump's start and its end; the pixels
// are the caller's (reached through a reference, so a jump leaves them as they were written),
// and the caller empties them after a failure.
struct PngErrors {
    char message[160] = "";
};
[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message ? message : "corrupt");
    png_longjmp(png, 1);
}
void pngSaysNothing(png_structp, png_const_charp) {}

// Every PNG kind straight into ARGB8888: palettes and grey expanded to RGB, bit depths under 8
// widened, 16-bit channels cut to their high byte, tRNS to alpha, an opaque alpha byte added
// where the file has none, interlaced files combined pass by pass into the rows.
bool decodePng(std::FILE* file, Pixels& out, bool& hasAlpha, std::string& error) {
    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngFailed, pngSaysNothing);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        error = errors.message[0] ? errors.message : "out of memory";
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!withinCap(ImageFormat::png, static_cast<long>(w), static_cast<long>(h)))
        png_error(png, "over the picture cap");
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    hasAlpha = hasTrns || (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);  // B, G, R, A in memory: ARGB8888 on this little-endian machine
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");
    out = Pixels(static_cast<int>(w), static_cast<int>(h));
    if (out.empty()) png_error(png, "out of memory");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rowBytes(out, y), nullptr);
    // What follows the pixels (IEND, text) is not read: a file cut short after them still shows.
    png_destroy_read_struct(&png, &info, nullptr);
    if (hasAlpha) hasAlpha = someTranslucent(out);
    return true;
}

// libjpeg's warnings (a truncated file, whose missing rest it fills) say nothing.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};
[[noreturn]] void jpegFailed(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->back, 1); }
void jpegSaysNothing(j_common_ptr) {}

// A JPEG of one or three components is decoded straight into ARGB8888 (a large photo's pixels
// are made once, with no 24-bit picture in between). A CMYK one (Adobe's or plain) is decoded to
// its inks and turned into RGB row by row: Adobe's files hold the inks inverted.
bool decodeJpeg(std::FILE* file, Pixels& out, std::string& error) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFailed;
    errors.mgr.output_message = jpegSaysNothing;
    if (setjmp(errors.back)) {
        char message[JMSG_LENGTH_MAX] = "";
        errors.mgr.format_message(reinterpret_cast<j_common_ptr>(&cinfo), message);
        jpeg_destroy_decompress(&cinfo);
        error = message[0] ? message : "corrupt";
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.num_components == 4;
    if (cinfo.num_components != 1 && cinfo.num_components != 3 && !cmyk) {
        jpeg_destroy_decompress(&cinfo);
        error = "unsupported JPEG colours";
        return false;
    }
    // JCS_EXT_BGRA: ARGB8888 in memory on this little-endian machine.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&cinfo);
    if (!withinCap(ImageFormat::jpeg, static_cast<long>(cinfo.output_width), static_cast<long>(cinfo.output_height))) {
        jpeg_destroy_decompress(&cinfo);
        error = "over the picture cap";
        return false;
    }
    jpeg_start_decompress(&cinfo);
    out = Pixels(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    if (out.empty()) {
        jpeg_destroy_decompress(&cinfo);
        error = "out of memory";
        return false;
    }
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rowBytes(out, cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (!cmyk) continue;
        // The inks came in the row's own bytes (4 a pixel, like the result): turned in place.
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            unsigned char* p = row + x * 4;
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            p[0] = static_cast<unsigned char>((y * k + 127) / 255);  // blue
            p[1] = static_cast<unsigned char>((m * k + 127) / 255);  // green
            p[2] = static_cast<unsigned char>((c * k + 127) / 255);  // red
            p[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The first picture of a GIF (an animation shows its first frame), its transparent index
// (from the graphic control block before it) as alpha 0. Only that frame is read.
Pixels decodeGif(const std::string& fullPath, bool& hasAlpha, std::string& error) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(fullPath.c_str(), &code);
    if (!gif) {
        error = GifErrorString(code) ? GifErrorString(code) : "not a GIF";
        return Pixels();
    }
    int transparent = NO_TRANSPARENT_COLOR;
    Pixels out;
    auto fail = [&](const char* why) {
        const char* said = GifErrorString(gif->Error);
        error = said ? said : why;
        DGifCloseFile(gif, &code);
        return Pixels();
    };
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail("corrupt");
        if (type == TERMINATE_RECORD_TYPE) return fail("no picture in the GIF");
        if (type == EXTENSION_RECORD_TYPE) {
            int function = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &function, &block) == GIF_ERROR) return fail("corrupt");
            if (function == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return fail("corrupt");
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return fail("corrupt");
        const int w = gif->Image.Width, h = gif->Image.Height;
        if (!withinCap(ImageFormat::gif, w, h)) {
            gif->Error = 0;
            return fail("over the picture cap");
        }
        const ColorMapObject* colours = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        out = Pixels(w, h);
        if (out.empty()) return fail("out of memory");
        // Each row's indices are read into the start of its own row, then widened from the end.
        auto readRow = [&](int y) {
            unsigned char* row = rowBytes(out, y);
            if (DGifGetLine(gif, row, w) == GIF_ERROR) return false;
            for (int x = w - 1; x >= 0; --x) {
                const int i = row[x];
                uint32_t argb = 0xFF000000;
                if (colours && i < colours->ColorCount)
                    argb |= (uint32_t{colours->Colors[i].Red} << 16) | (uint32_t{colours->Colors[i].Green} << 8) |
                            colours->Colors[i].Blue;
                if (i == transparent) argb &= 0x00FFFFFF;
                out.row(y)[x] = argb;
            }
            return true;
        };
        if (gif->Image.Interlace) {
            static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < h; y += kStep[pass])
                    if (!readRow(y)) return fail("cut short");
        } else {
            for (int y = 0; y < h; ++y)
                if (!readRow(y)) return fail("cut short");
        }
        DGifCloseFile(gif, &code);
        hasAlpha = transparent != NO_TRANSPARENT_COLOR && someTranslucent(out);
        return out;
    }
}

// BMP: the Windows kinds a picture tool writes uncompressed. The file header (14 bytes), an
// info header of 40 bytes or more (or the old 12-byte one), an optional palette, then rows
// from the bottom up (top down when the height is negative), each padded to four bytes.
// 24-bit pixels are B, G, R; 32-bit ones B, G, R and a byte that is alpha only when some
// pixel sets it (writers leave it 0 in opaque files), or by the bit masks of BI_BITFIELDS
// when they are the usual ones; 1-, 4- and 8-bit pixels index the palette. Compressed files
// (RLE, JPEG or PNG inside) and 16-bit ones are refused by name.
uint32_t le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

Pixels decodeBmp(const std::string& fullPath, bool& hasAlpha, std::string& error) {
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return Pixels();
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    auto fail = [&](const char* why) {
        error = why;
        return Pixels();
    };
    const size_t size = bytes.size();
    const unsigned char* d = bytes.data();
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return fail("not a BMP");
    const uint32_t dataAt = le(d + 10, 4);
    const uint32_t infoSize = le(d + 14, 4);
    long w = 0, h = 0;
    uint32_t bits = 0, compression = 0, colours = 0;
    if (infoSize == 12) {
        w = static_cast<long>(le(d + 18, 2));
        h = static_cast<long>(le(d + 20, 2));
        bits = le(d + 24, 2);
    } else if (infoSize >= 40 && size >= 14 + 40) {
        w = static_cast<int32_t>(le(d + 18, 4));
        h = static_cast<int32_t>(le(d + 22, 4));
        bits = le(d + 28, 2);
        compression = le(d + 30, 4);
        colours = le(d + 46, 4);
    } else {
        return fail("a BMP header of an unknown kind");
    }
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (!withinCap(ImageFormat::bmp, w, h))
        return fail(w > 0 && h > 0 ? "over the picture cap" : "a BMP without pixels");
    // BI_BITFIELDS with the masks of plain 32-bit pixels (alpha optional) reads as BI_RGB.
    constexpr uint32_t kRgb = 0, kBitfields = 3;
    if (compression == kBitfields && bits == 32 && infoSize >= 40 && size >= 14 + 40 + 12) {
        const unsigned char* masks = d + 14 + 40;  // after the 40 bytes, or inside a longer header
        if (le(masks, 4) == 0x00FF0000 && le(masks + 4, 4) == 0x0000FF00 && le(masks + 8, 4) == 0x000000FF)
            compression = kRgb;
    }
    if (compression == kBitfields) return fail("a BMP of bit masks not read");
    if (compression != kRgb) return fail("a compressed BMP (not read)");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return fail("a BMP of a pixel depth not read");
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const size_t entries = colours ? colours : (size_t{1} << bits);
        const size_t entryBytes = infoSize == 12 ? 3 : 4;
        const size_t at = 14 + infoSize;
        if (entries > 256) return fail("a BMP palette of more than 256 colours");
        if (at + entries * entryBytes > size) return fail("a BMP cut short in its palette");
        for (size_t i = 0; i < entries; ++i) {
            const unsigned char* e = d + at + i * entryBytes;
            palette.push_back(0xFF000000u | (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0]);
        }
    }
    const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    if (dataAt > size || static_cast<size_t>(h) * stride > size - dataAt) return fail("a BMP cut short");
    Pixels out(static_cast<int>(w), static_cast<int>(h));
    if (out.empty()) return fail("out of memory");
    bool alphaSet = false;
    for (long y = 0; y < h; ++y) {
        const unsigned char* in = d + dataAt + static_cast<size_t>(topDown ? y : h - 1 - y) * stride;
        uint32_t* row = out.row(static_cast<int>(y));
        for (long x = 0; x < w; ++x) {
            if (bits == 32) {
                const unsigned char* p = in + x * 4;
                row[x] = le(p, 4);
                alphaSet = alphaSet || p[3] != 0;
            } else if (bits == 24) {
                const unsigned char* p = in + x * 3;
                row[x] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                const unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                row[x] = index < palette.size() ? palette[index] : 0xFF000000u;
            }
        }
    }
    // A 32-bit file whose fourth bytes are all 0 is opaque (the byte is padding there).
    if (bits == 32 && !alphaSet)
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) out.row(y)[x] |= 0xFF000000u;
    hasAlpha = bits == 32 && alphaSet && someTranslucent(out);
    return out;
}
}  // namespace

Pixels decodePictureFile(const std::string& fullPath, bool& hasAlpha, std::string& error) {
    hasAlpha = false;
    auto header = readImageHeaderOfFile(fullPath);
    if (!header) {
        error = "not a picture the game can show";
        return Pixels();
    }
    if (!withinPictureCap(*header)) {
        error = "over the picture cap";
        return Pixels();
    }
    if (header->format == ImageFormat::gif) return decodeGif(fullPath, hasAlpha, error);
    if (header->format == ImageFormat::bmp) return decodeBmp(fullPath, hasAlpha, error);
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return Pixels();
    }
    Pixels out;
    const bool ok =
        header->format == ImageFormat::png ? decodePng(file, out, hasAlpha, error) : decodeJpeg(file, out, error);
    std::fclose(file);
    if (!ok) {
        hasAlpha = false;
        return Pixels();
    }
    return out;
}

}  // namespace engine
