#include "platform/sdl/SdlRenderDevice.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "mirabelto/BuildTree.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

constexpr Color Red{1, 0, 0, 1}, Green{0, 1, 0, 1}, Blue{0, 0, 1, 1}, Black{0, 0, 0, 1};

class SdlRenderDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_window = MakeHeadless({64, 64});
        ASSERT_TRUE(m_window);
    }
    RenderDevice& Dev() { return m_window->Renderer(); }
    Picture Frame() { return Snapshot(*m_window, m_dir); }

    // A 2 × 2 PNG: red, green on top; blue, white below.
    std::string QuadrantPng() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ABGR8888);
        const Uint8 px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, px + y * 8, 8);
        const std::string file = m_dir.File("quadrants.png");
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        return file;
    }

    TempDir m_dir;
    std::unique_ptr<SdlWindow> m_window;
};

TEST_F(SdlRenderDeviceTest, LaterQuadsCoverEarlierOnes) {
    Dev().BeginFrame({64, 64}, Black);
    Dev().Draw(RectQuad({0, 0, 64, 64}, Red));
    Dev().Draw(RectQuad({0, 0, 32, 64}, Green));
    Dev().EndFrame();
    const Picture p = Frame();
    EXPECT_TRUE(Near(p.At(10, 30), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(p.At(50, 30), {255, 0, 0, 255}));
}

TEST_F(SdlRenderDeviceTest, HalfTransparentRedOverBlueMixes) {
    // A colour fill above, a white texel tinted red below: sprites take the second path.
    const TextureId tex = Dev().LoadTexture(QuadrantPng());
    Dev().BeginFrame({64, 64}, Blue);
    Dev().Draw(RectQuad({0, 0, 64, 24}, {1, 0, 0, 0.5f}));
    Dev().Draw(RectQuad({0, 40, 64, 24}, {1, 0, 0, 0.5f}, tex, {1, 1, 1, 1}));
    Dev().EndFrame();
    const Picture p = Frame();
    EXPECT_TRUE(Near(p.At(32, 10), {128, 0, 127, 255}));
    EXPECT_TRUE(Near(p.At(32, 32), {0, 0, 255, 255}));  // between the quads: the clear colour
    EXPECT_TRUE(Near(p.At(32, 52), {128, 0, 127, 255}));
}

TEST_F(SdlRenderDeviceTest, RotatedThinQuadCoversItsDiagonal) {
    struct Case {
        float degrees;
        Vec2 inside[2], outside[2];
    };
    // A 48 × 4 bar about the centre (32, 32); screen y points down, so +45° runs to the lower right.
    const Case cases[] = {
        {90, {{32, 12}, {32, 52}}, {{12, 32}, {52, 32}}},
        {45, {{18, 18}, {46, 46}}, {{46, 18}, {18, 46}}},
    };
    for (const Case& c : cases) {
        const Affine2 m = Affine2::Trs({32, 32}, c.degrees, {1, 1});
        Quad q = RectQuad({-24, -2, 48, 4}, Red);
        for (Vec2& corner : q.corners) corner = m.Apply(corner);
        Dev().BeginFrame({64, 64}, Black);
        Dev().Draw(q);
        Dev().EndFrame();
        const Picture p = Frame();
        for (Vec2 v : c.inside)
            EXPECT_TRUE(Near(p.At(int(v.x), int(v.y)), {255, 0, 0, 255}))
                << c.degrees << "° at " << v.x << "," << v.y;
        for (Vec2 v : c.outside)
            EXPECT_TRUE(Near(p.At(int(v.x), int(v.y)), {0, 0, 0, 255}))
                << c.degrees << "° at " << v.x << "," << v.y;
    }
}

TEST_F(SdlRenderDeviceTest, TexturesAreSampledByTexelRectangleAndTinted) {
    const std::string file = QuadrantPng();
    const TextureId tex = Dev().LoadTexture(file);
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(Dev().LoadTexture(file), tex);  // cached per path
    EXPECT_EQ(Dev().TextureSize(tex), (IntSize{2, 2}));

    Dev().BeginFrame({64, 64}, Black);
    Dev().Draw(RectQuad({0, 0, 64, 32}, {1, 1, 1, 1}, tex, {0, 0, 2, 1}));   // the top row, stretched
    Dev().Draw(RectQuad({0, 32, 64, 32}, {1, 1, 0, 1}, tex, {1, 1, 1, 1}));  // white texel tinted yellow
    Dev().EndFrame();
    const Picture p = Frame();
    EXPECT_TRUE(Near(p.At(8, 16), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(p.At(56, 16), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(p.At(32, 48), {255, 255, 0, 255}));
}

// Opaque images are drawn without blending (the software renderer's fast copy); that must not show:
// an image without an alpha channel keeps its colours, a tint's alpha still fades it, and an image
// whose alpha channel has one see-through texel is not taken for an opaque one.
TEST_F(SdlRenderDeviceTest, OpaqueImagesDrawAsCopiesYetFadeAndSeeThroughOnesBlend) {
    auto write = [&](const char* name_, Uint32 format_, int bpp_, const Uint8* px_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, bpp_, format_);
        std::memcpy(s->pixels, px_, std::size_t(2 * bpp_ / 8));
        const std::string file = m_dir.File(name_);
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        return file;
    };
    const Uint8 rgb[6] = {255, 0, 0, 0, 255, 0};                 // red, green; no alpha channel
    const Uint8 full[8] = {255, 0, 0, 255, 0, 255, 0, 255};      // the same with full alpha
    const Uint8 seeThrough[8] = {255, 0, 0, 255, 0, 255, 0, 0};  // green texel fully transparent
    struct Case {
        const char* file;
        Uint32 format;
        int bpp;
        const Uint8* px;
        float alpha;
        SDL_Color left, right;
    };
    const Case cases[] = {
        {"rgb.png", SDL_PIXELFORMAT_RGB24, 24, rgb, 1, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"rgb.png", SDL_PIXELFORMAT_RGB24, 24, rgb, 0.5f, {128, 0, 127, 255}, {0, 128, 127, 255}},
        {"full.png", SDL_PIXELFORMAT_ABGR8888, 32, full, 1, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"full.png", SDL_PIXELFORMAT_ABGR8888, 32, full, 0.5f, {128, 0, 127, 255}, {0, 128, 127, 255}},
        {"see.png", SDL_PIXELFORMAT_ABGR8888, 32, seeThrough, 1, {255, 0, 0, 255}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        const TextureId tex = Dev().LoadTexture(write(c.file, c.format, c.bpp, c.px));
        ASSERT_NE(tex, 0u) << c.file;
        Dev().BeginFrame({64, 64}, Blue);
        // Nearest texels at the two ends of a stretched picture, away from the filtered middle.
        Dev().Draw(RectQuad({0, 0, 64, 64}, {1, 1, 1, c.alpha}, tex, {0, 0, 2, 1}));
        Dev().EndFrame();
        const Picture p = Frame();
        EXPECT_TRUE(Near(p.At(4, 32), c.left)) << c.file << " at alpha " << c.alpha;
        EXPECT_TRUE(Near(p.At(60, 32), c.right)) << c.file << " at alpha " << c.alpha;
    }
}

// Headless, pictures wait for their first draw (most headless frames are never drawn); in a window
// threads decode them ahead while the scenes load, or from before the device exists (the first
// screen's, remembered); or they decode when loaded. Every way a picture draws the same, and one
// whose header reads but whose data is damaged logs one line, on its first draw, and draws
// nothing, once or every frame. A picture decoded early that nobody asked for is dropped and, asked
// for later after all, decoded then.
TEST_F(SdlRenderDeviceTest, PicturesDecodeWhenLoadedWhenFirstDrawnOrAheadAlike) {
    const std::string good = QuadrantPng();
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string damaged =
        m_dir.Write("damaged.png", bytes.substr(0, 33) + std::string(40, '\x13')).string();
    using D = SdlRenderDevice::Decoding;
    const std::string unasked = m_dir.Write("unasked.png", bytes).string();
    const struct {
        const char* name;
        D decoding;
        int threads;
        bool early;
    } ways[] = {{"decoded when drawn", D::WhenDrawn, 0, false},
                {"decoded when loaded", D::AtLoad, 0, false},
                {"decoded ahead by threads", D::Ahead, 3, false},
                {"ahead, with no thread to be had", D::Ahead, 0, false},
                {"decoded early, before the device", D::Ahead, 3, true},
                {"early, with no thread to be had", D::Ahead, 0, true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        std::ostringstream trace;
        Trace::OpenStream(&trace);
        if (way.early) SdlRenderDevice::DecodeEarly({unasked, damaged, good}, way.threads);
        auto window = MakeHeadless({64, 64});
        ASSERT_TRUE(window);
        window->Device().SetDecoding(way.decoding, way.early ? 99 : way.threads);
        EXPECT_EQ(window->Device().DecodingThreadCount(), std::size_t(way.threads));
        const bool whenDrawn = way.decoding != D::AtLoad;
        RenderDevice& dev = window->Renderer();
        const TextureId tex = dev.LoadTexture(good);
        const TextureId bad = dev.LoadTexture(damaged);
        ASSERT_NE(tex, 0u);
        EXPECT_EQ(dev.TextureSize(tex), (IntSize{2, 2}));
        EXPECT_EQ(bad != 0, whenDrawn) << "only the header is read before the first draw";
        for (int frame = 0; frame < 2; ++frame) {
            dev.BeginFrame({64, 64}, Black);
            dev.Draw(RectQuad({0, 0, 64, 64}, Red));
            if (bad != 0)
                dev.Draw(RectQuad({0, 0, 64, 32}, {1, 1, 1, 1}, bad, {0, 0, 2, 1}));  // 0 would fill
            dev.Draw(RectQuad({0, 32, 64, 32}, {1, 1, 1, 1}, tex, {0, 1, 2, 1}));
            dev.EndFrame();
        }
        EXPECT_EQ(window->Device().DecodedFiles(), std::vector<std::string>{good})
            << "the pictures drawn, and only those that decoded";
        const Picture p = Snapshot(*window, m_dir);
        EXPECT_TRUE(Near(p.At(32, 16), {255, 0, 0, 255})) << "the damaged picture draws nothing";
        EXPECT_TRUE(Near(p.At(4, 48), {0, 0, 255, 255}));
        EXPECT_TRUE(Near(p.At(60, 48), {255, 255, 255, 255}));
        window->Device().ForgetUnasked();
        const TextureId late = dev.LoadTexture(unasked);
        dev.BeginFrame({64, 64}, Black);
        dev.Draw(RectQuad({0, 0, 64, 64}, {1, 1, 1, 1}, late, {0, 1, 2, 1}));
        dev.EndFrame();
        Trace::Close();
        const Picture q = Snapshot(*window, m_dir);
        EXPECT_TRUE(Near(q.At(4, 32), {0, 0, 255, 255}));
        EXPECT_TRUE(Near(q.At(60, 32), {255, 255, 255, 255}));
        std::istringstream lines(trace.str());
        int mentions = 0;
        for (std::string line; std::getline(lines, line);)
            mentions += line.find(damaged) != std::string::npos;
        EXPECT_EQ(mentions, 1) << trace.str();
    }
}

// The game's own pictures (opaque, clear-bordered, cut into pieces) decoded ahead by threads, or
// early before the device, draw the very pixels of the same pictures decoded when loaded, drawn one
// to one (trimmed and cut) and stretched, with the same pictures cut.
TEST_F(SdlRenderDeviceTest, PicturesDecodedAheadDrawAsPicturesDecodedWhenLoaded) {
    std::vector<std::string> files;
    for (const char* folder : {"Sprite/Img/Home", "Sprite/Img/Common", "Sprite/Img/Background"})
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(build::GeneratedContentDir) + "/" + folder))
            if (e.path().extension() == ".png") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u);
    const IntSize size{640, 1136};
    auto draw = [&](SdlRenderDevice::Decoding decoding_, std::size_t* cut_, bool early_ = false) {
        // Early: begun before the device, so the first draws find them queued, in hand or done too.
        if (early_) SdlRenderDevice::DecodeEarly(files, 3);
        auto window = MakeHeadless(size);
        window->Device().SetDecoding(decoding_, 3);
        RenderDevice& dev = window->Renderer();
        std::vector<TextureId> ids;
        for (const std::string& f : files) ids.push_back(dev.LoadTexture(f));
        dev.BeginFrame(size, Black);
        // Last first, so that the first draws find pictures queued, in hand and done.
        for (std::size_t i = ids.size(); i-- > 0;) {
            const IntSize t = dev.TextureSize(ids[i]);
            const float x = float(i % 4) * 160, y = float(i / 4 % 7) * 160;
            dev.Draw(RectQuad({x, y, float(t.w), float(t.h)}, {1, 1, 1, 1}, ids[i]));
            dev.Draw(RectQuad({x, y, 150, 150}, {1, 1, 1, 0.5f}, ids[i]));
        }
        dev.EndFrame();
        *cut_ = window->Device().CutTextureCount();
        return Snapshot(*window, m_dir);
    };
    std::size_t cutAtLoad = 0, cutAhead = 0, cutEarly = 0;
    const Picture atLoad = draw(SdlRenderDevice::Decoding::AtLoad, &cutAtLoad);
    const Picture ahead = draw(SdlRenderDevice::Decoding::Ahead, &cutAhead);
    const Picture early = draw(SdlRenderDevice::Decoding::Ahead, &cutEarly, true);
    ASSERT_TRUE(atLoad.surface && ahead.surface && early.surface);
    EXPECT_GT(cutAtLoad, 0u) << "some picture is cut into pieces";
    EXPECT_EQ(cutAhead, cutAtLoad);
    EXPECT_EQ(cutEarly, cutAtLoad);
    for (const Picture* p : {&ahead, &early}) {
        long off = 0;
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                const SDL_Color a = atLoad.At(x, y), b = p->At(x, y);
                off += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(off, 0) << (p == &early ? "decoded early" : "decoded ahead");
    }
}

// The decoder never sees a PNG whose header claims more than a texture can be: it would allocate
// the whole claimed image before finding the data missing.
TEST_F(SdlRenderDeviceTest, APngClaimingAHugeSizeIsRefusedBeforeDecoding) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x06\0\0\0", 29);
    png += std::string(4, '\0') + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    const std::string file = m_dir.Write("huge.png", png).string();  // 16384 x 16384
    std::ostringstream trace;
    Trace::OpenStream(&trace);
    EXPECT_EQ(Dev().LoadTexture(file), 0u);
    Trace::Close();
    EXPECT_NE(trace.str().find("larger than a texture"), std::string::npos) << trace.str();
}

TEST_F(SdlRenderDeviceTest, MissingPngIsTextureZeroWithOneLogLine) {
    std::ostringstream trace;
    Trace::OpenStream(&trace);
    const std::string missing = m_dir.File("no-such.png");
    EXPECT_EQ(Dev().LoadTexture(missing), 0u);
    EXPECT_EQ(Dev().LoadTexture(missing), 0u);
    Trace::Close();
    std::istringstream lines(trace.str());
    int mentions = 0;
    for (std::string line; std::getline(lines, line);) mentions += line.find(missing) != std::string::npos;
    EXPECT_EQ(mentions, 1) << trace.str();

    // Drawing with it afterwards is a plain colour fill, not a crash.
    Dev().BeginFrame({64, 64}, Black);
    Dev().Draw(RectQuad({0, 0, 64, 64}, Green, Dev().LoadTexture(missing)));
    Dev().EndFrame();
    EXPECT_TRUE(Near(Frame().At(32, 32), {0, 255, 0, 255}));
}

TEST_F(SdlRenderDeviceTest, ClipKeepsDrawingInsideItsRectangle) {
    Dev().BeginFrame({64, 64}, Black);
    Dev().SetClip({16, 16, 16, 16});
    Dev().Draw(RectQuad({0, 0, 64, 64}, Red));
    Dev().SetClip({});
    Dev().Draw(RectQuad({48, 48, 16, 16}, Green));
    Dev().EndFrame();
    const Picture p = Frame();
    EXPECT_TRUE(Near(p.At(20, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(p.At(8, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(p.At(40, 20), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(p.At(56, 56), {0, 255, 0, 255}));  // clipping ended
}

TEST_F(SdlRenderDeviceTest, SmallerFrameIsStretchedOverTheViewport) {
    Dev().BeginFrame({32, 32}, Black);
    Dev().Draw(RectQuad({16, 0, 16, 32}, Red));  // the right half of the frame
    Dev().EndFrame();
    const Picture p = Frame();
    EXPECT_TRUE(Near(p.At(40, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(p.At(24, 32), {0, 0, 0, 255}));
}

TEST_F(SdlRenderDeviceTest, SavePngRefusesWithoutAFrameOrAWritablePlace) {
    EXPECT_FALSE(Dev().SavePng(m_dir.File("early.png")));
    Dev().BeginFrame({64, 64}, Black);
    Dev().EndFrame();
    EXPECT_FALSE(Dev().SavePng(m_dir.File("no-such-dir/frame.png")));
    EXPECT_TRUE(Dev().SavePng(m_dir.File("frame.png")));
}

// A capture that cannot be written whole leaves the older picture as it was and no temporary file
// behind, and says why. The file-size limit stands in for a full disk: the write stops part way.
TEST_F(SdlRenderDeviceTest, SavePngWritesWholeOrNotAtAllAndSaysWhy) {
    Dev().BeginFrame({64, 64}, Black);
    Dev().Draw(RectQuad({0, 0, 32, 64}, Red));
    Dev().EndFrame();
    const std::string file = m_dir.File("shot.png");
    const std::string old(4096, 'o');
    m_dir.Write("shot.png", old);

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = Dev().SavePng(file);
    const int error = Dev().SavePngError();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EFBIG);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old) << "the older picture was cut";
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // A folder in the way is refused by name; a leftover temporary file of ours is replaced.
    std::filesystem::create_directories(m_dir / "folder.png" / "inside");
    EXPECT_FALSE(Dev().SavePng(m_dir.File("folder.png")));
    EXPECT_EQ(Dev().SavePngError(), EISDIR);
    m_dir.Write("shot.png.tmp", "cut short by a kill");
    EXPECT_TRUE(Dev().SavePng(file));
    EXPECT_EQ(Dev().SavePngError(), 0);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    const Picture p(IMG_Load(file.c_str()));
    ASSERT_TRUE(p.surface) << IMG_GetError();
    EXPECT_TRUE(Near(p.At(10, 10), {255, 0, 0, 255}));
}

TEST_F(SdlRenderDeviceTest, WithoutAFontTextIsEmptyAndDrawsNothing) {
    m_window->Device().SetFontFile("");
    IntSize size{5, 5};
    EXPECT_EQ(Dev().TextTexture("Score", 24, 0, TextAlign::Left, &size), 0u);
    EXPECT_EQ(size, (IntSize{}));
}

// Windows draw offscreen: the quads are kept until EndFrame and rasterised only when they differ
// from the last frame's.
class SdlOffscreenFrameTest : public SdlRenderDeviceTest {
  protected:
    void SetUp() override {
        SdlRenderDeviceTest::SetUp();
        m_window->Device().SetOutput({0, 0, 64, 64}, true);
    }
    void DrawScene(Color left_, Rect clip_ = {}) {
        Dev().BeginFrame({64, 64}, Black);
        Dev().SetClip(clip_);
        Dev().Draw(RectQuad({0, 0, 32, 64}, left_));
        Dev().SetClip({});
        Dev().Draw(RectQuad({48, 48, 16, 16}, Green));
        Dev().EndFrame();
    }
    // Paints the finished frame blue behind the device's back: a frame that is rasterised again
    // covers it, a skipped one leaves it showing.
    void Spoil() {
        SDL_Texture* frame = m_window->Device().FrameTexture();
        ASSERT_NE(frame, nullptr);
        SDL_Renderer* renderer = m_window->RendererHandle();
        SDL_SetRenderTarget(renderer, frame);
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, nullptr);
    }
};

TEST_F(SdlOffscreenFrameTest, ClipsAndDrawingOrderHoldWhenTheFrameIsDrawnAtTheEnd) {
    DrawScene(Red, {8, 8, 16, 16});
    EXPECT_TRUE(m_window->Device().FrameChanged());
    const Picture p = Frame();
    EXPECT_TRUE(Near(p.At(12, 12), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(p.At(4, 40), {0, 0, 0, 255}));  // outside the clip
    EXPECT_TRUE(Near(p.At(56, 56), {0, 255, 0, 255}));
}

TEST_F(SdlOffscreenFrameTest, TheSameFrameAgainIsNotRasterisedAndAnyDifferenceIs) {
    SdlRenderDevice& dev = m_window->Device();
    DrawScene(Red);
    ASSERT_TRUE(dev.FrameChanged());

    Spoil();
    DrawScene(Red);
    EXPECT_FALSE(dev.FrameChanged());
    EXPECT_TRUE(Near(Frame().At(16, 16), {0, 0, 255, 255})) << "the unchanged frame was drawn again";

    struct Case {
        const char* what;
        Color left;
        Rect clip;
    };
    const Case changes[] = {{"a colour", {1, 1, 0, 1}, {}}, {"a clip", {1, 1, 0, 1}, {0, 0, 16, 16}}};
    for (const Case& c : changes) {
        Spoil();
        DrawScene(c.left, c.clip);
        EXPECT_TRUE(dev.FrameChanged()) << c.what;
        EXPECT_TRUE(Near(Frame().At(8, 8), {255, 255, 0, 255})) << c.what;
    }
    // A new output (a resize, lost targets) draws the same frame again.
    Spoil();
    dev.SetOutput({0, 0, 64, 64}, true);
    DrawScene({1, 1, 0, 1}, {0, 0, 16, 16});
    EXPECT_TRUE(dev.FrameChanged());
    EXPECT_TRUE(Near(Frame().At(8, 8), {255, 255, 0, 255}));
}

// Text needs a real font; the tests below skip on machines without one.
class SdlTextTest : public SdlRenderDeviceTest {
  protected:
    void SetUp() override {
        SdlRenderDeviceTest::SetUp();
        std::string error;
        if (FontLocator::Find(FontSearch::Default(), &error).empty()) GTEST_SKIP() << error;
    }
    // Draws the text white on black at the top left and returns which pixels it lit.
    std::vector<bool> Mask(const std::string& text_, int px_, IntSize* size_) {
        const TextureId id = Dev().TextTexture(text_, px_, 0, TextAlign::Left, size_);
        EXPECT_NE(id, 0u) << text_;
        Dev().BeginFrame({64, 64}, Black);
        Dev().Draw(RectQuad({0, 0, float(size_->w), float(size_->h)}, {1, 1, 1, 1}, id));
        Dev().EndFrame();
        const Picture p = Frame();
        std::vector<bool> lit;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) lit.push_back(p.At(x, y).r > 128);
        return lit;
    }
};

TEST_F(SdlTextTest, JapaneseLabelRendersDistinctGlyphsInItsBox) {
    IntSize a, i;
    const std::vector<bool> maskA = Mask("あ", 40, &a);
    const std::vector<bool> maskI = Mask("い", 40, &i);
    EXPECT_GT(a.w, 10);
    EXPECT_GT(a.h, 10);
    const long litA = std::count(maskA.begin(), maskA.end(), true);
    EXPECT_GT(litA, 40) << "no ink in the label's box";
    // A font without kana draws the same "missing glyph" box for both.
    EXPECT_NE(maskA, maskI);
}

TEST_F(SdlTextTest, WrappedTextKeepsToItsWidth) {
    IntSize line, wrapped;
    const std::string text = "Oji and Oba sort the line";
    Dev().TextTexture(text, 20, 0, TextAlign::Left, &line);
    ASSERT_NE(Dev().TextTexture(text, 20, 120, TextAlign::Left, &wrapped), 0u);
    EXPECT_GT(line.w, 120);
    EXPECT_LE(wrapped.w, 120);
    EXPECT_GE(wrapped.h, 2 * line.h - 2);
}

// Two lines of different widths: each sits on its own at the left, the middle or the right of
// the block, as a centred label on a page or a notice needs; each alignment is its own texture.
TEST_F(SdlTextTest, EachLineIsAlignedOnItsOwn) {
    const std::string text = "i\nWWWW";  // fits the 64 x 64 frame
    std::vector<TextureId> ids;
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        SCOPED_TRACE(int(align));
        IntSize size;
        const TextureId id = Dev().TextTexture(text, 12, 0, align, &size);
        ASSERT_NE(id, 0u);
        ids.push_back(id);
        ASSERT_LE(size.w, 64);
        ASSERT_LE(size.h, 64);
        Dev().BeginFrame({64, 64}, Black);
        Dev().Draw(RectQuad({0, 0, float(size.w), float(size.h)}, {1, 1, 1, 1}, id));
        Dev().EndFrame();
        const Picture p = Frame();
        // The ink's left and right edges in the upper and the lower half of the block.
        auto extent = [&](int y0_, int y1_) {
            int lo = size.w, hi = -1;
            for (int y = y0_; y < y1_; ++y)
                for (int x = 0; x < size.w; ++x)
                    if (p.At(x, y).r > 128) lo = std::min(lo, x), hi = std::max(hi, x);
            return std::pair{lo, hi};
        };
        const auto [shortLo, shortHi] = extent(0, size.h / 2);
        const auto [longLo, longHi] = extent(size.h / 2, size.h);
        ASSERT_GE(shortHi, 0) << "no ink on the first line";
        ASSERT_GE(longHi, 0) << "no ink on the second line";
        ASSERT_GT(longHi - longLo, 3 * (shortHi - shortLo)) << "the lines should differ in width";
        const int tolerance = 2;  // the glyphs' own side bearings
        if (align == TextAlign::Left) {
            EXPECT_NEAR(shortLo, longLo, tolerance);
        } else if (align == TextAlign::Center) {
            EXPECT_NEAR(shortLo + shortHi, longLo + longHi, 2 * tolerance);
        } else {
            EXPECT_NEAR(shortHi, longHi, tolerance);
        }
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST_F(SdlTextTest, TextIsCachedAndFreedAfterGoingUnused) {
    auto& dev = m_window->Device();
    IntSize size;
    const TextureId kept = dev.TextTexture("30", 24, 0, TextAlign::Left, &size);
    const TextureId dropped = dev.TextTexture("29", 24, 0, TextAlign::Left, &size);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(dev.TextTexture("30", 24, 0, TextAlign::Left, &size), kept);
    EXPECT_NE(dev.TextTexture("30", 32, 0, TextAlign::Left, &size), kept);  // another size is another texture
    for (long f = 0; f <= SdlRenderDevice::TextKeepFrames + 1; ++f) {
        dev.BeginFrame({64, 64}, Black);
        dev.Draw(RectQuad({0, 0, 10, 10}, {1, 1, 1, 1}, kept));  // drawing counts as use
        dev.EndFrame();
    }
    EXPECT_NE(dev.TextureSize(kept), (IntSize{}));
    EXPECT_EQ(dev.TextureSize(dropped), (IntSize{}));
    EXPECT_EQ(dev.CachedTextCount(), 1u);
    const TextureId again = dev.TextTexture("29", 24, 0, TextAlign::Left, &size);  // asked again: made anew
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, dropped);
}

// A window resized again and again asks for text at a new pixel size each time. The font stays
// open at only a few sizes: the descriptors on the font file do not pile up, and text at a size
// closed a while ago renders again.
TEST_F(SdlTextTest, OnlyAFewFontSizesStayOpen) {
    std::string error;
    const std::string fontFile = FontLocator::Find(FontSearch::Default(), &error);
    m_window->Device().SetFontFile(fontFile);
    auto handlesOnFont = [&] {
        int n = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code link;
            n += std::filesystem::equivalent(std::filesystem::read_symlink(fd.path(), link), fontFile, link);
        }
        return n;
    };
    const int before = handlesOnFont();
    IntSize size;
    for (int px = 10; px < 50; ++px)
        ASSERT_NE(Dev().TextTexture("Score " + std::to_string(px), px, 0, TextAlign::Left, &size), 0u);
    EXPECT_LE(m_window->Device().OpenFontCount(), SdlRenderDevice::MaxOpenFonts);
    EXPECT_LE(handlesOnFont() - before, int(SdlRenderDevice::MaxOpenFonts));
    EXPECT_NE(Dev().TextTexture("again", 10, 0, TextAlign::Left, &size), 0u);
    EXPECT_GT(size.h, 5);
}

}  // namespace
}  // namespace mirabelto::test
