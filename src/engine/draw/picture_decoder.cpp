#include "engine/draw/picture_decoder.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/image_header.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace engine {

namespace {

bool withinCap(ImageFormat format, long w, long h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           withinPictureCap(ImageHeader{format, static_cast<int>(w), static_cast<int>(h)});
}

SDL_Surface* newArgb(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888); }

Uint8* rowOf(SDL_Surface* s, long y) { return static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch; }

bool someTranslucent(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(rowOf(s, y));
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return true;
    }
    return false;
}

// libpng and libjpeg end a failed decode by a long jump back to the decoder, which frees what
// it made. Nothing with a destructor is made between the jump's start and its end; the file and
// the surface are declared before it, the surface volatile.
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
SDL_Surface* decodePng(std::FILE* file, bool& hasAlpha, std::string& error) {
    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngFailed, pngSaysNothing);
    if (!png) {
        error = "out of memory";
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    SDL_Surface* volatile surface = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (surface) SDL_FreeSurface(surface);
        error = errors.message[0] ? errors.message : "out of memory";
        return nullptr;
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
    surface = newArgb(static_cast<int>(w), static_cast<int>(h));
    if (!surface) png_error(png, "out of memory");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rowOf(surface, y), nullptr);
    // What follows the pixels (IEND, text) is not read: a file cut short after them still shows.
    png_destroy_read_struct(&png, &info, nullptr);
    SDL_Surface* done = surface;
    if (hasAlpha) hasAlpha = someTranslucent(done);
    return done;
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
SDL_Surface* decodeJpeg(std::FILE* file, std::string& error) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFailed;
    errors.mgr.output_message = jpegSaysNothing;
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(errors.back)) {
        char message[JMSG_LENGTH_MAX] = "";
        errors.mgr.format_message(reinterpret_cast<j_common_ptr>(&cinfo), message);
        jpeg_destroy_decompress(&cinfo);
        if (surface) SDL_FreeSurface(surface);
        error = message[0] ? message : "corrupt";
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.num_components == 4;
    if (cinfo.num_components != 1 && cinfo.num_components != 3 && !cmyk) {
        jpeg_destroy_decompress(&cinfo);
        error = "unsupported JPEG colours";
        return nullptr;
    }
    // JCS_EXT_BGRA: ARGB8888 in memory on this little-endian machine.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&cinfo);
    if (!withinCap(ImageFormat::jpeg, static_cast<long>(cinfo.output_width), static_cast<long>(cinfo.output_height))) {
        jpeg_destroy_decompress(&cinfo);
        error = "over the picture cap";
        return nullptr;
    }
    jpeg_start_decompress(&cinfo);
    surface = newArgb(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    if (!surface) std::longjmp(errors.back, 1);
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rowOf(surface, cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (!cmyk) continue;
        // The inks came in the row's own bytes (4 a pixel, like the result): turned in place.
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            Uint8* p = row + x * 4;
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            p[0] = static_cast<Uint8>((y * k + 127) / 255);  // blue
            p[1] = static_cast<Uint8>((m * k + 127) / 255);  // green
            p[2] = static_cast<Uint8>((c * k + 127) / 255);  // red
            p[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return surface;
}

// The first picture of a GIF (an animation shows its first frame), its transparent index
// (from the graphic control block before it) as alpha 0. Only that frame is read.
SDL_Surface* decodeGif(const std::string& fullPath, bool& hasAlpha, std::string& error) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(fullPath.c_str(), &code);
    if (!gif) {
        error = GifErrorString(code) ? GifErrorString(code) : "not a GIF";
        return nullptr;
    }
    int transparent = NO_TRANSPARENT_COLOR;
    SDL_Surface* surface = nullptr;
    auto fail = [&](const char* why) {
        const char* said = GifErrorString(gif->Error);
        error = said ? said : why;
        if (surface) SDL_FreeSurface(surface);
        DGifCloseFile(gif, &code);
        return nullptr;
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
        surface = newArgb(w, h);
        if (!surface) return fail("out of memory");
        // Each row's indices are read into the start of its own row, then widened from the end.
        auto readRow = [&](int y) {
            Uint8* row = rowOf(surface, y);
            if (DGifGetLine(gif, row, w) == GIF_ERROR) return false;
            for (int x = w - 1; x >= 0; --x) {
                const int i = row[x];
                Uint32 argb = 0xFF000000;
                if (colours && i < colours->ColorCount)
                    argb |= (Uint32{colours->Colors[i].Red} << 16) | (Uint32{colours->Colors[i].Green} << 8) |
                            colours->Colors[i].Blue;
                if (i == transparent) argb &= 0x00FFFFFF;
                reinterpret_cast<Uint32*>(row)[x] = argb;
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
        hasAlpha = transparent != NO_TRANSPARENT_COLOR && someTranslucent(surface);
        return surface;
    }
}

// BMP by SDL's own reader, then converted.
SDL_Surface* decodeBmp(const std::string& fullPath, bool& hasAlpha, std::string& error) {
    SDL_Surface* s = SDL_LoadBMP(fullPath.c_str());
    if (!s) {
        error = SDL_GetError();
        return nullptr;
    }
    if (!withinCap(ImageFormat::bmp, s->w, s->h)) {
        SDL_FreeSurface(s);
        error = "over the picture cap";
        return nullptr;
    }
    const bool formatHasAlpha = SDL_ISPIXELFORMAT_ALPHA(s->format->format) || SDL_HasColorKey(s);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) {
        error = SDL_GetError();
        return nullptr;
    }
    hasAlpha = formatHasAlpha && someTranslucent(argb);
    return argb;
}

}  // namespace

SDL_Surface* decodePictureFile(const std::string& fullPath, bool& hasAlpha, std::string& error) {
    hasAlpha = false;
    auto header = readImageHeaderOfFile(fullPath);
    if (!header) {
        error = "not a picture the game can show";
        return nullptr;
    }
    if (!withinPictureCap(*header)) {
        error = "over the picture cap";
        return nullptr;
    }
    if (header->format == ImageFormat::gif) return decodeGif(fullPath, hasAlpha, error);
    if (header->format == ImageFormat::bmp) return decodeBmp(fullPath, hasAlpha, error);
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return nullptr;
    }
    SDL_Surface* s = header->format == ImageFormat::png ? decodePng(file, hasAlpha, error) : decodeJpeg(file, error);
    std::fclose(file);
    return s;
}

}  // namespace engine
