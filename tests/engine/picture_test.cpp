// Pictures: headers read without decoding, the size cap, one decode per picture whatever
// sizes it is drawn at, and downloaded pictures decoded off the game thread.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <vector>

#include "engine/draw/picture_library.h"
#include "engine/draw/render_stats.h"
#include "engine/draw/stretch_linear.h"
#include "engine/headless/png_file.h"
#include "engine/image_header.h"
#include "support/test_engine.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

using Bytes = std::vector<unsigned char>;

void put32be(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

// The start of a PNG: signature and IHDR (the CRC is not looked at).
Bytes pngHead(uint32_t w, uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    put32be(b, w);
    put32be(b, h);
    for (unsigned char c : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(c);
    return b;
}

// A JPEG's start: SOI, an APP0 segment, then a baseline frame header.
Bytes jpegHead(uint16_t w, uint16_t h, size_t app0Bytes = 14) {
    Bytes b(6 + app0Bytes + 19, 0);
    const size_t length = app0Bytes + 2;
    const unsigned char start[] = {
        0xFF, 0xD8, 0xFF, 0xE0, static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length & 0xFF)};
    std::copy(std::begin(start), std::end(start), b.begin());
    const unsigned char sof[] = {0xFF,
                                 0xC0,
                                 0,
                                 17,
                                 8,
                                 static_cast<unsigned char>(h >> 8),
                                 static_cast<unsigned char>(h),
                                 static_cast<unsigned char>(w >> 8),
                                 static_cast<unsigned char>(w),
                                 3};
    std::copy(std::begin(sof), std::end(sof), b.begin() + static_cast<std::ptrdiff_t>(6 + app0Bytes));
    return b;
}

TEST(ImageHeaders, SizesComeFromTheFirstBytes) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0, 0x00};
    Bytes bmp(30, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;                                                    // BITMAPINFOHEADER
    bmp[18] = 0x10;                                                  // width 16
    bmp[22] = 0xF8, bmp[23] = 0xFF, bmp[24] = 0xFF, bmp[25] = 0xFF;  // height -8: top-down
    Bytes cutPng = pngHead(10, 10);
    cutPng.resize(20);
    Bytes badIhdr = pngHead(10, 10);
    badIhdr[11] = 14;
    Bytes cutJpeg = jpegHead(10, 10);
    cutJpeg.resize(20);
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<ImageHeader> header;
    };
    const Case cases[] = {
        {"png", pngHead(545, 548), ImageHeader{ImageFormat::png, 545, 548}},
        {"jpeg", jpegHead(720, 1280), ImageHeader{ImageFormat::jpeg, 720, 1280}},
        {"jpeg after long metadata", jpegHead(64, 32, 60000), ImageHeader{ImageFormat::jpeg, 64, 32}},
        {"gif", gif, ImageHeader{ImageFormat::gif, 320, 240}},
        {"bmp", bmp, ImageHeader{ImageFormat::bmp, 16, 8}},
        {"png cut short", cutPng, std::nullopt},
        {"png without IHDR first", badIhdr, std::nullopt},
        {"jpeg cut short", cutJpeg, std::nullopt},
        {"png of width 0", pngHead(0, 10), std::nullopt},
        {"png beyond an int", pngHead(0x80000000u, 1), std::nullopt},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, std::nullopt},
        {"nothing", Bytes{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = readImageHeader(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(h.has_value(), c.header.has_value());
        if (h) {
            EXPECT_EQ(h->format, c.header->format);
            EXPECT_EQ(h->width, c.header->width);
            EXPECT_EQ(h->height, c.header->height);
        }
    }
    EXPECT_TRUE(withinPictureCap({ImageFormat::png, 720, 1280}));
    EXPECT_TRUE(withinPictureCap({ImageFormat::png, 4096, 1024}));
    EXPECT_TRUE(withinPictureCap({ImageFormat::png, 2048, 2048}));
    EXPECT_FALSE(withinPictureCap({ImageFormat::png, 4097, 10}));
    EXPECT_FALSE(withinPictureCap({ImageFormat::png, 2049, 2048}));
    EXPECT_FALSE(withinPictureCap({ImageFormat::png, 16000, 16000}));
}

TEST(ImageHeaders, AFileIsReadWhenItIsARegularFile) {
    const std::string dir = testing::TempDir() + "quibbly-image-headers-" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir + "/dir.png");
    auto put = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir + "/" + name;
    };
    const std::string png = put("a.png", pngHead(545, 548));
    // The frame header after 60 000 bytes of metadata: past the first read.
    const std::string jpeg = put("b.jpg", jpegHead(64, 32, 60000));
    ASSERT_EQ(::mkfifo((dir + "/fifo.png").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::optional<std::pair<int, int>> size;
    };
    const Case cases[] = {
        {png, std::make_pair(545, 548)},   {jpeg, std::make_pair(64, 32)},
        {dir + "/fifo.png", std::nullopt},  // refused at once, never waited on
        {dir + "/dir.png", std::nullopt},  {dir + "/missing.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto h = readImageHeaderOfFile(c.path);
        ASSERT_EQ(h.has_value(), c.size.has_value());
        if (h) {
            EXPECT_EQ(std::make_pair(h->width, h->height), *c.size);
        }
    }
    fs::remove_all(dir);
}

struct Pictures : ::testing::Test {
    TestEngine te;
    Engine& eng = te.engine();
    RenderStats stats() { return dynamic_cast<RenderStatsSource&>(eng.backend()).renderStats(); }
    RgbaImage shot() {
        const std::string path = te.documentsDir() + "/shot.png";
        std::string error;
        EXPECT_TRUE(eng.screenshot(path, error)) << error;
        auto img = readPicture(path, error);
        EXPECT_TRUE(img) << error;
        return img ? *img : RgbaImage{};
    }
    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(te.documentsDir() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(Pictures, APictureIsDecodedOncePerSizeAndProbedWithoutDecoding) {
    Group& layer = eng.stage().scenes();
    auto logo = eng.display().newImage(&layer, "images/logo_545x548.png", 100, 100);
    ASSERT_TRUE(logo->loaded());
    EXPECT_EQ(stats().picturesDecoded, 0u) << "the probe reads the header only";
    shot();
    EXPECT_EQ(stats().picturesDecoded, 1u);
    // Other sizes, drawn again and again (a scaled copy is made on the second draw of a size),
    // and a second object of the same picture: from the decoded pixels.
    auto again = eng.display().newImage(&layer, "images/logo_545x548.png", 60, 60);
    again->x = 200;
    for (int i = 0; i < 3; ++i) shot();
    logo->xScale = logo->yScale = 1.5;
    for (int i = 0; i < 3; ++i) shot();
    EXPECT_EQ(stats().picturesDecoded, 1u);
}

// A large picture shown only through its scaled copy lets its full-size pixels go (the copy
// draws the same) and is decoded again only when another size asks for them; a small one
// (a button that pops) keeps them.
TEST_F(Pictures, ALargePictureShownScaledKeepsOnlyItsCopy) {
    struct Case {
        const char* file;
        double width, height;
        uint64_t decodesAfterResize;
    };
    const Case cases[] = {
        {"images/background_720x1280.jpg", 320, 480, 2},
        {"images/btn_celebrities_516x117.png", 200, 45, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestEngine fresh;
        Engine& e = fresh.engine();
        auto statsOf = [&] { return dynamic_cast<RenderStatsSource&>(e.backend()).renderStats(); };
        auto shotOf = [&] {
            std::string error;
            EXPECT_TRUE(e.screenshot(fresh.documentsDir() + "/shot.png", error)) << error;
            auto img = readPicture(fresh.documentsDir() + "/shot.png", error);
            return img ? *img : RgbaImage{};
        };
        auto pic = e.display().newImage(&e.stage().scenes(), c.file, c.width, c.height);
        pic->x = 160;
        pic->y = 240;
        shotOf();
        const RgbaImage copied = shotOf();  // the scaled copy is made in the second draw
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shotOf().bytes, copied.bytes);
        EXPECT_EQ(statsOf().picturesDecoded, 1u);
        pic->xScale = pic->yScale = 0.5;
        shotOf();
        EXPECT_EQ(statsOf().picturesDecoded, c.decodesAfterResize);
    }
}

// A start-up screen's pictures fetched ahead with the size they are drawn at: decoded and
// scaled on the worker, so the first draw does neither, with the same pixels as a picture
// drawn without being fetched ahead. Another size decodes a large one once more (its full-size
// pixels went once its copy came), a small one not.
TEST(PicturesFetchedAhead, ComeDecodedAndScaledWithTheSamePixels) {
    struct Case {
        const char* file;
        double width, height;
        uint64_t decodesAfterResize;
    };
    const Case cases[] = {
        {"images/background_720x1280.jpg", 320, 480, 2},
        {"images/logo_545x548.png", 190, 190.0 * 548 / 545, 2},  // alpha, a fractional height
        {"images/btn_celebrities_516x117.png", 232.2, 52.65, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<unsigned char> pixels[2];
        for (bool ahead : {false, true}) {
            TestEngine fresh;
            Engine& e = fresh.engine();
            auto statsOf = [&] { return dynamic_cast<RenderStatsSource&>(e.backend()).renderStats(); };
            const std::string path = fresh.documentsDir() + "/shot.png";
            auto shotOf = [&] {
                std::string error;
                EXPECT_TRUE(e.screenshot(path, error)) << error;
                auto img = readPicture(path, error);
                return img ? img->bytes : std::vector<unsigned char>{};
            };
            if (ahead) e.prefetchPicture(c.file, c.width, c.height);
            auto pic = e.display().newImage(&e.stage().scenes(), c.file, c.width, c.height);
            pic->x = 160;
            pic->y = 240;
            pixels[ahead] = shotOf();
            const RenderStats s = statsOf();
            for (const auto& line : e.console().lines()) EXPECT_EQ(line.find("cannot draw"), std::string::npos) << line;
            EXPECT_EQ(s.picturesDecoded, 1u);
            EXPECT_EQ(s.picturesDecodedInDraws, ahead ? 0u : 1u);
            EXPECT_EQ(s.copiesScaledInDraws, ahead ? 0u : 1u);
            if (!ahead) continue;
            EXPECT_EQ(shotOf(), pixels[ahead]);
            EXPECT_EQ(statsOf().picturesDecoded, 1u) << "drawn again from the copy";
            pic->xScale = pic->yScale = 0.5;
            shotOf();
            EXPECT_EQ(statsOf().picturesDecoded, c.decodesAfterResize);
        }
        EXPECT_FALSE(pixels[0].empty());
        EXPECT_EQ(pixels[0], pixels[1]);
    }
}

// A large picture's copy made over its own pixels is the copy made beside it, for shrinks of
// every shape (the start-up's own sizes among them); anything but a shrink is refused and
// leaves the picture as it was.
TEST(PicturesScaledInPlace, GiveTheCopyMadeBesideThemAndRefuseTheRest) {
    std::mt19937 random(18);
    auto picture = [&](int w, int h) {
        Pixels p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.row(y)[x] = static_cast<uint32_t>(random());
        return p;
    };
    auto bytesOf = [](const Pixels& p) {
        const auto* at = reinterpret_cast<const unsigned char*>(p.data());
        return std::vector<unsigned char>(at, at + p.bytes());
    };
    struct Case {
        int pw, ph, w, h;
    };
    const Case shrinks[] = {{720, 1280, 640, 960}, {545, 548, 380, 382}, {300, 200, 299, 200}, {300, 200, 300, 150},
                            {64, 64, 1, 1},        {513, 511, 17, 400},  {2, 3, 1, 1}};
    for (const Case& c : shrinks) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " -> " << c.w << "x" << c.h);
        Pixels original = picture(c.pw, c.ph);
        Pixels beside(c.w, c.h);
        ASSERT_TRUE(scalePixels(original.source(), beside.target(), c.w, c.h, Rgba8{}));
        Pixels inPlace = scaleInPlace(original, c.w, c.h);
        ASSERT_FALSE(inPlace.empty());
        EXPECT_TRUE(original.empty());
        EXPECT_EQ(inPlace.width(), c.w);
        EXPECT_EQ(inPlace.height(), c.h);
        EXPECT_EQ(bytesOf(inPlace), bytesOf(beside));
    }
    const Case refused[] = {{300, 200, 301, 200}, {300, 200, 200, 201}, {300, 200, 300, 200}, {300, 200, 0, 10}};
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " -> " << c.w << "x" << c.h);
        Pixels original = picture(c.pw, c.ph);
        const auto before = bytesOf(original);
        EXPECT_TRUE(scaleInPlace(original, c.w, c.h).empty());
        EXPECT_EQ(bytesOf(original), before);
    }
}

// The linear stretch of the scaled copies gives, pixel for pixel, what the window library's
// own linear stretch gives (the copies made before the stretch was our own, and the window's
// textures scaled by SDL's software renderer): random pictures and sizes, growing and
// shrinking, one pixel wide or high among them.
TEST(StretchLinear, MatchesTheWindowLibrarysLinearStretch) {
    std::mt19937 random(7);
    for (int n = 0; n < 300; ++n) {
        int sw = 1 + static_cast<int>(random() % 60), sh = 1 + static_cast<int>(random() % 60);
        int w = 1 + static_cast<int>(random() % 120), h = 1 + static_cast<int>(random() % 120);
        if (n < 4) sw = n % 2 ? 1 : sw, sh = n % 2 ? sh : 1;
        SCOPED_TRACE(testing::Message() << sw << "x" << sh << " -> " << w << "x" << h);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(source && theirs);
        Pixels picture(sw, sh), mine(w + 2, h + 1);  // a wider target: its pitch is honoured
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const auto v = static_cast<uint32_t>(random());
                picture.row(y)[x] = v;
                reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(source->pixels) + y * source->pitch)[x] = v;
            }
        SDL_Rect area{0, 0, w, h};
        ASSERT_EQ(SDL_SoftStretchLinear(source, nullptr, theirs, &area), 0);
        ASSERT_TRUE(stretchLinear(picture.source(), mine.target(), w, h));
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing +=
                    mine.row(y)[x] != reinterpret_cast<const uint32_t*>(
                                          static_cast<const unsigned char*>(theirs->pixels) + y * theirs->pitch)[x];
        EXPECT_EQ(differing, 0);
        SDL_FreeSurface(source);
        SDL_FreeSurface(theirs);
    }
    Pixels small(4, 4), room(2, 2);
    EXPECT_FALSE(stretchLinear(small.source(), room.target(), 3, 2));  // larger than the target
    EXPECT_FALSE(stretchLinear(small.source(), room.target(), 0, 2));
}

// A JPEG drawn at its own pixel size shows exactly the decoder's pixels (libjpeg's, straight into
// the renderer's format), a whole file and one cut short (whose missing rest libjpeg fills).
TEST(JpegPictures, AreDrawnPixelForPixelAsDecoded) {
    for (size_t cut : {size_t{0}, size_t{20000}}) {
        SCOPED_TRACE(cut);
        TestEngine te;
        std::ifstream in(te.resourcesDir() + "/images/background_720x1280.jpg", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 20000u);
        if (cut) bytes.resize(cut);
        const std::string photo = te.documentsDir() + "/photo.jpg";
        std::ofstream(photo, std::ios::binary) << bytes;
        // At its own pixel size from the top-left corner: drawn pixel for pixel.
        auto pic =
            te.engine().display().newImage(&te.engine().stage().scenes(), "photo.jpg", 360, 640, BaseDir::documents);
        ASSERT_TRUE(pic->loaded());
        pic->x = 180;
        pic->y = 320;
        std::string error;
        const std::string shotPath = te.documentsDir() + "/shot.png";
        ASSERT_TRUE(te.engine().screenshot(shotPath, error)) << error;
        auto shot = readPicture(shotPath, error);
        auto reference = readPicture(photo, error);
        ASSERT_TRUE(shot && reference) << error;
        int differing = 0;
        for (int y = 0; y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x) differing += !(shot->at(x, y) == reference->at(x, y));
        EXPECT_EQ(differing, 0);
    }
}

// A screen entered again fetches its pictures ahead again: one held with its copy at that size
// is neither decoded nor scaled again; one held only as a copy of another size (its full-size
// pixels went) is decoded and scaled ahead once more, so the draw at the new size does neither.
TEST(PicturesFetchedAhead, AgainDecodeOnlyWhatIsNotHeldAtThatSize) {
    const char* file = "images/background_720x1280.jpg";
    TestEngine te;
    Engine& e = te.engine();
    auto stats = [&] { return dynamic_cast<RenderStatsSource&>(e.backend()).renderStats(); };
    auto show = [&](double w, double h) {
        auto pic = e.display().newImage(&e.stage().scenes(), file, w, h);
        pic->x = 160;
        pic->y = 240;
        std::string error;
        EXPECT_TRUE(e.drawNow(error)) << error;
        return pic;
    };
    e.prefetchPicture(file, 300, 450);
    auto pic = show(300, 450);
    e.prefetchPicture(file, 300, 450);
    pic->removeSelf();
    pic = show(300, 450);
    EXPECT_EQ(stats().picturesDecoded, 1u) << "held with its copy";
    e.prefetchPicture(file, 150, 225);
    e.finishBackgroundWork();
    EXPECT_EQ(stats().picturesDecoded, 2u) << "decoded ahead for the new size";
    pic->removeSelf();
    show(150, 225);
    EXPECT_EQ(stats().picturesDecoded, 2u);
    EXPECT_EQ(stats().picturesDecodedInDraws, 0u);
    EXPECT_EQ(stats().copiesScaledInDraws, 0u);
}

TEST_F(Pictures, APictureOverTheCapIsNeitherShownNorDecoded) {
    write("bomb.png", pngHead(16000, 16000));
    auto bomb = eng.display().newImage(&eng.stage().scenes(), "bomb.png", 100, 100, BaseDir::documents);
    EXPECT_FALSE(bomb->loaded());
    shot();
    EXPECT_EQ(stats().picturesDecoded, 0u);
}

TEST(DownloadedPictures, AreDecodedOffTheGameThreadAndDrawnWhenReady) {
    TestEngineOptions o;
    o.renderEveryFrame = true;
    TestEngine te(o);
    Engine& eng = te.engine();
    auto stats = [&] { return dynamic_cast<RenderStatsSource&>(eng.backend()).renderStats(); };
    // A downloaded photo (in the documents directory).
    fs::copy_file(fs::path(te.resourcesDir()) / "images" / "background_720x1280.jpg",
                  fs::path(te.documentsDir()) / "photo.jpg");
    auto photo = eng.display().newImage(&eng.stage().scenes(), "photo.jpg", 300, 300, BaseDir::documents);
    ASSERT_TRUE(photo->loaded());
    te.advance(17);
    EXPECT_EQ(stats().picturesPending, 1u) << "the frame went without it, its decode on the worker";
    eng.finishBackgroundWork();  // the decode has finished
    const uint64_t drawn = eng.drawnFrames();
    te.advance(17);
    EXPECT_EQ(eng.drawnFrames(), drawn + 1) << "the frame after the decode draws it, though nothing moved";
    EXPECT_EQ(stats().picturesPending, 1u);
    EXPECT_EQ(stats().picturesDecoded, 1u);
    te.advance(100);
    EXPECT_EQ(eng.drawnFrames(), drawn + 1);
}

// A large photo's decode takes long; the game's own pictures that a draw waits for (fetched
// ahead for the next screen) never queue behind it.
TEST(DownloadedPictures, NeverHoldUpThePicturesADrawWaitsFor) {
    TestEngine te;
    const std::string dir = te.resourcesDir();
    const std::string own = dir + "/images/logo_545x548.png";
    const std::string photo = te.documentsDir() + "/photo.jpg";
    fs::copy_file(fs::path(dir) / "images" / "background_720x1280.jpg", photo);
    PictureLibrary lib;
    lib.setPackagedDir(dir);
    std::promise<void> release;
    lib.holdDownloadDecodesUntil(release.get_future().share());
    ASSERT_TRUE(lib.canDecode(photo));
    bool pending = false, hasAlpha = false;
    EXPECT_TRUE(lib.decode(photo, pending, hasAlpha).empty());
    EXPECT_TRUE(pending) << "its decode begun, and held";
    lib.prefetch(own, 1);
    Pixels p = lib.decode(own, pending, hasAlpha);  // behind the photo's decode, this would wait for ever
    EXPECT_FALSE(pending);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(std::make_pair(p.width(), p.height()), std::make_pair(545, 548));
    EXPECT_EQ(lib.decodesOnGameThread(), 0u) << "decoded on a worker";
    release.set_value();
    lib.finishDecodes();
    Pixels q = lib.decode(photo, pending, hasAlpha);
    EXPECT_FALSE(pending);
    EXPECT_EQ(std::make_pair(q.width(), q.height()), std::make_pair(720, 1280));
}

TEST_F(Pictures, AScreenshotWaitsForAPictureBeingDecoded) {
    fs::copy_file(fs::path(te.resourcesDir()) / "images" / "background_720x1280.jpg",
                  fs::path(te.documentsDir()) / "photo.jpg");
    eng.display().newRect(&eng.stage().scenes(), 160, 240, 320, 480);  // white
    auto photo = eng.display().newImage(&eng.stage().scenes(), "photo.jpg", 300, 300, BaseDir::documents);
    photo->x = 160;
    photo->y = 240;
    const RgbaImage img = shot();
    EXPECT_NE(img.at(320, 480), (RgbaPixel{255, 255, 255, 255}));
    EXPECT_EQ(stats().picturesDecoded, 1u);
}

// The driver's "draw": the frame a screenshot would show, drawn with the picture it waited
// for, and no file written.
TEST_F(Pictures, ADrawWaitsForAPictureAndWritesNothing) {
    fs::copy_file(fs::path(te.resourcesDir()) / "images" / "background_720x1280.jpg",
                  fs::path(te.documentsDir()) / "photo.jpg");
    eng.display().newImage(&eng.stage().scenes(), "photo.jpg", 300, 300, BaseDir::documents);
    const auto before = std::distance(fs::directory_iterator(te.documentsDir()), fs::directory_iterator());
    const uint64_t frames = stats().frames;
    EXPECT_EQ(te.command({{"cmd", "draw"}})["ok"], true);
    EXPECT_EQ(stats().picturesDecoded, 1u);
    EXPECT_EQ(stats().frames, frames + 2) << "drawn, then drawn again with the decoded picture";
    EXPECT_EQ(std::distance(fs::directory_iterator(te.documentsDir()), fs::directory_iterator()), before);
}

}  // namespace
