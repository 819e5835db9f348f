// The still layer must never show in the picture: every frame of a changing scene is compared,
// pixel for pixel, with the same frame drawn by a device that rasterises every draw.
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

constexpr IntSize Size{96, 128};

struct Figure {
    Vec2 at;
    float degrees = 0;
    int cell = 0;  // which half of the atlas
    Color color{1, 1, 1, 1};
    bool shown = true;
    float scale = 1;
};

struct Scene {
    Color clear{0.1f, 0.1f, 0.2f, 1};
    std::vector<Figure> figures;
    Rect clip;  // over the figures from the third on
};

Quad figureQuad(const Figure& f_, TextureId tex_) {
    const Affine2 m = Affine2::Trs(f_.at, f_.degrees, {f_.scale, f_.scale});
    Quad q;
    q.corners[0] = m.Apply({-14, -18});
    q.corners[1] = m.Apply({14, -18});
    q.corners[2] = m.Apply({14, 18});
    q.corners[3] = m.Apply({-14, 18});
    q.src = {float(f_.cell * 16), 0, 16, 24};
    q.texture = tex_;
    q.color = f_.color;
    return q;
}

class SdlStillLayerTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        m_cached = MakeHeadless(Size);
        m_plain = MakeHeadless(Size);
        ASSERT_TRUE(m_cached && m_plain);
        if (GetParam()) {
            m_cached->Device().SetOutput({0, 0, Size.w, Size.h}, true);
            m_plain->Device().SetOutput({0, 0, Size.w, Size.h}, true);
        }
        m_plain->Device().SetStillLayer(false);
        const std::string atlas = AtlasPng(), bg = BackgroundPng();
        for (SdlWindow* w : {m_cached.get(), m_plain.get()}) {
            m_atlas = w->Renderer().LoadTexture(atlas);
            m_bg = w->Renderer().LoadTexture(bg);
        }
        ASSERT_NE(m_atlas, 0u);
    }

    // Two 16 × 24 figures side by side, their alpha falling off towards the edges.
    std::string AtlasPng() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 24, 32, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < s->h; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const int dx = std::abs(x % 16 * 2 - 15), dy = std::abs(y * 2 - 23);
                const Uint32 a = Uint32(std::max(0, 255 - 9 * (dx + dy)));
                row[x] = a << 24 | (x < 16 ? 0x0000f0u | Uint32(y * 10) << 8 : 0x30c000u | Uint32(x * 7));
            }
        }
        const std::string file = m_dir.File("atlas.png");
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        return file;
    }
    std::string BackgroundPng() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 3 * x;
                p[0] = Uint8(x * 30), p[1] = Uint8(y * 30), p[2] = 90;
            }
        const std::string file = m_dir.File("bg.png");
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        return file;
    }

    void Draw(SdlWindow& w_, const Scene& s_) {
        RenderDevice& dev = w_.Renderer();
        dev.BeginFrame(Size, s_.clear);
        dev.Draw(RectQuad({0, 0, float(Size.w), float(Size.h)}, {1, 1, 1, 1}, m_bg));
        for (std::size_t i = 0; i < s_.figures.size(); ++i) {
            if (i == 2) dev.SetClip(s_.clip);
            if (s_.figures[i].shown) dev.Draw(figureQuad(s_.figures[i], m_atlas));
        }
        dev.SetClip({});
        dev.EndFrame();
    }

    // Empty when both devices show the same picture, else where they first differ.
    std::string Differs() {
        const Picture a = Snapshot(*m_cached, m_dir), b = Snapshot(*m_plain, m_dir);
        if (!a.surface || !b.surface) return "no picture";
        for (int y = 0; y < Size.h; ++y)
            for (int x = 0; x < Size.w; ++x) {
                const SDL_Color p = a.At(x, y), q = b.At(x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b) {
                    std::ostringstream out;
                    out << "(" << x << "," << y << "): " << int(p.r) << "," << int(p.g) << "," << int(p.b)
                        << " against " << int(q.r) << "," << int(q.g) << "," << int(q.b);
                    return out.str();
                }
            }
        return {};
    }

    TempDir m_dir;
    std::unique_ptr<SdlWindow> m_cached, m_plain;
    TextureId m_atlas = 0, m_bg = 0;
};

TEST_P(SdlStillLayerTest, EveryChangeShowsAsIfEveryDrawWereRasterised) {
    Scene scene;
    // Overlapping, translucent where their edges fade: the order of any two shows.
    for (int i = 0; i < 8; ++i)
        scene.figures.push_back(
            {{20.0f + float(i % 4) * 18, 30.0f + float(i / 4) * 40}, float(i * 23), i % 2});
    struct Step {
        const char* what;
        void (*change)(Scene&);
    };
    const Step steps[] = {
        {"at rest", [](Scene&) {}},
        {"a figure on top turns", [](Scene& s_) { s_.figures[6].degrees += 7; }},
        {"a figure in the middle moves", [](Scene& s_) { s_.figures[3].at.x += 2.5f; }},
        {"a figure hides", [](Scene& s_) { s_.figures[4].shown = false; }},
        {"it shows again", [](Scene& s_) { s_.figures[4].shown = true; }},
        {"a figure changes picture", [](Scene& s_) { s_.figures[5].cell = 1 - s_.figures[5].cell; }},
        {"a figure fades", [](Scene& s_) { s_.figures[2].color.a = 0.5f; }},
        {"a figure below moves over one above it",
         [](Scene& s_) {
             s_.figures[0].at = s_.figures[7].at + Vec2{3, 2};
         }},
        {"a figure above moves away from one below", [](Scene& s_) { s_.figures[7].at.y += 30; }},
        {"the first drawn figure moves back",
         [](Scene& s_) {
             s_.figures[0].at = {20, 30};
         }},
        {"a clip closes in",
         [](Scene& s_) {
             s_.clip = {30, 20, 30, 60};
         }},
        {"a clip opens", [](Scene& s_) { s_.clip = {}; }},
        {"the clear colour changes",
         [](Scene& s_) {
             s_.clear = {0.5f, 0.2f, 0.1f, 1};
         }},
        {"a figure is drawn twice", [](Scene& s_) { s_.figures.push_back(s_.figures[1]); }},
    };
    const std::size_t draws = scene.figures.size() + 1;
    for (const Step& step : steps) {
        step.change(scene);
        // The change, the frames until its draws settle, the frame that makes a layer of them and
        // one drawn from it.
        for (int again = 0; again < SdlRenderDevice::SettleFrames + 2; ++again) {
            Draw(*m_cached, scene);
            Draw(*m_plain, scene);
            EXPECT_EQ(Differs(), "") << step.what << ", frame " << again;
        }
    }
    // And the layer did carry the scene at rest (the whole comparison would be moot otherwise).
    EXPECT_GE(m_cached->Device().StillDrawCount(), draws);
    if (!GetParam()) {
        EXPECT_EQ(m_plain->Device().StillDrawCount(), 0u);
    }
}

TEST_P(SdlStillLayerTest, OnlyTheDrawsThatChangeAreRasterisedAgain) {
    Scene scene;
    for (int i = 0; i < 6; ++i) scene.figures.push_back({{16.0f + float(i) * 12, 60}, float(i * 40), 0});
    constexpr int settle = SdlRenderDevice::SettleFrames + 2;
    for (int i = 0; i < settle; ++i) Draw(*m_cached, scene);
    SdlRenderDevice& dev = m_cached->Device();
    EXPECT_EQ(dev.StillDrawCount(), scene.figures.size() + 1);
    // The last figure turns every frame: all but it come from the layer, once it is made.
    for (int i = 0; i < 3; ++i) {
        scene.figures.back().degrees += 5;
        Draw(*m_cached, scene);
    }
    EXPECT_EQ(dev.StillDrawCount(), scene.figures.size());
    // The first turns too: the figure drawn over it cannot come from below it any more.
    for (int i = 0; i < 3; ++i) {
        scene.figures.back().degrees += 5;
        scene.figures.front().degrees += 5;
        Draw(*m_cached, scene);
    }
    EXPECT_LT(dev.StillDrawCount(), scene.figures.size() - 1);
    EXPECT_GE(dev.StillDrawCount(), 1u);  // the background stays
    // Both come to rest: the layer that still fits grows to hold every draw again.
    for (int i = 0; i < settle; ++i) Draw(*m_cached, scene);
    EXPECT_EQ(dev.StillDrawCount(), scene.figures.size() + 1);
    // A new output drops the layer (a lost target): the next frame rasterises every draw.
    dev.SetOutput({0, 0, Size.w, Size.h}, GetParam());
    Draw(*m_cached, scene);
    EXPECT_EQ(dev.StillDrawCount(), 0u);
}

TEST_P(SdlStillLayerTest, AFigureThatPausesBetweenMovesLeavesTheLayerAlone) {
    Scene scene;
    for (int i = 0; i < 6; ++i) scene.figures.push_back({{16.0f + float(i) * 12, 60}, float(i * 40), 0});
    SdlRenderDevice& dev = m_cached->Device();
    for (int i = 0; i < SdlRenderDevice::SettleFrames + 2; ++i) Draw(*m_cached, scene);
    // A sway that moves every other frame, and one that holds for three frames between moves.
    for (int hold : {2, 4}) {
        const long builds = dev.LayerBuildCount();
        for (int i = 0; i < 24; ++i) {
            if (i % hold == 0) scene.figures[2].degrees += 4;
            Draw(*m_cached, scene);
            Draw(*m_plain, scene);
            EXPECT_EQ(Differs(), "") << "held " << hold << ", frame " << i;
        }
        EXPECT_LE(dev.LayerBuildCount() - builds, 1) << "held " << hold;
        EXPECT_GE(dev.StillDrawCount(), scene.figures.size() - 3) << "held " << hold;
    }
}

// A stretched picture that grows as it fades out (a badge swelling away), then stays drawn at no
// alpha, while a figure elsewhere keeps moving so that only part of each frame is redrawn: in the
// middle of the screen, and across its right and bottom edges, where the screen cuts the picture.
TEST_P(SdlStillLayerTest, AStretchedPictureThatGrowsAsItFadesLeavesNothingBehind) {
    const Vec2 places[] = {{48, 64}, {90, 64}, {48, 124}, {92, 122}};
    for (const Vec2 at : places) {
        Scene scene;
        scene.figures.push_back({{20, 20}, 0, 1});
        scene.figures.push_back({at, 0, 0});
        scene.figures.push_back({{70, 100}, 30, 1});
        Figure& sway = scene.figures[2];
        for (int i = 0; i < SdlRenderDevice::SettleFrames + 2; ++i) {
            Draw(*m_cached, scene);
            Draw(*m_plain, scene);
        }
        for (int i = 0; i <= 40; ++i) {
            Figure& badge = scene.figures[1];
            const float t = std::min(1.0f, float(i) / 15);
            badge.scale = 1 + 0.4f * t;
            badge.color.a = 1 - t;
            sway.degrees += 3;
            Draw(*m_cached, scene);
            Draw(*m_plain, scene);
            EXPECT_EQ(Differs(), "") << "at " << at.x << "," << at.y << ", frame " << i;
        }
        // Then it is no longer drawn at all.
        scene.figures[1].shown = false;
        for (int i = 0; i < 3; ++i) {
            sway.degrees += 3;
            Draw(*m_cached, scene);
            Draw(*m_plain, scene);
            EXPECT_EQ(Differs(), "") << "at " << at.x << "," << at.y << ", gone, frame " << i;
        }
    }
}

// A stretched picture that swaps between two poses every third frame (the angry face) is drawn
// from a scaled copy of each pose once both were seen: each frame is still the picture of every
// draw rasterised, in the middle and across the frame's edges, with a figure turning beside it.
TEST_P(SdlStillLayerTest, AStretchedPictureThatSwapsPosesShowsEachAsItIs) {
    const Vec2 places[] = {{48, 64}, {90, 64}, {48, 124}};
    for (const Vec2 at : places) {
        Scene scene;
        scene.figures.push_back({{20, 20}, 0, 1});
        scene.figures.push_back({at, 0, 0, {1, 1, 1, 1}, true, 1.37f});
        scene.figures.push_back({{70, 100}, 30, 1});
        for (int i = 0; i < 30; ++i) {
            if (i % 3 == 0) scene.figures[1].cell = 1 - scene.figures[1].cell;
            scene.figures[2].degrees += 3;
            Draw(*m_cached, scene);
            Draw(*m_plain, scene);
            EXPECT_EQ(Differs(), "") << "at " << at.x << "," << at.y << ", frame " << i;
        }
        // As scaled copies, or where the device copies into the frame's memory itself, as
        // stretched texels kept.
        EXPECT_GE(m_cached->Device().ScaledCopyCount() + m_cached->Device().KeptStretchCount(), 2u)
            << "at " << at.x << "," << at.y;
    }
}

// A turned figure lands on whole pixels (SDL truncates its corners, the spans too): one that
// drifts by less than that between frames gives the same pixels and is not drawn again, one that
// crosses a pixel is. Every frame is still the picture of every draw rasterised.
TEST_P(SdlStillLayerTest, ATurnedFigureThatDriftsLessThanAPixelIsNotDrawnAgain) {
    Scene scene;
    for (int i = 0; i < 6; ++i)
        scene.figures.push_back({{16.0f + float(i) * 12, 60}, float(10 + i * 40), i % 2});
    SdlRenderDevice& dev = m_cached->Device();
    for (int i = 0; i < SdlRenderDevice::SettleFrames + 2; ++i) Draw(*m_cached, scene);
    struct Drift {
        const char* what;
        Vec2 step;
        float turn;
    };
    const Drift drifts[] = {{"sideways", {0.05f, 0}, 0}, {"down", {0, 0.07f}, 0}, {"turning", {0, 0}, 0.1f}};
    for (const Drift& d : drifts) {
        int drawn = 0;
        const int frames = 40;
        for (int i = 0; i < frames; ++i) {
            scene.figures[3].at = scene.figures[3].at + d.step;
            scene.figures[3].degrees += d.turn;
            Draw(*m_cached, scene);
            Draw(*m_plain, scene);
            EXPECT_EQ(Differs(), "") << d.what << ", frame " << i;
            drawn += dev.DamagedPixels() > 0;
        }
        EXPECT_GE(drawn, 1) << d.what << ": it moved by whole pixels, and was not drawn";
        EXPECT_LE(drawn, frames / 3) << d.what;
    }
}

// A layer already made changes only where draws joined or left it: a figure of the layer that
// starts to move, and one that comes to rest, make it anew in their boxes alone.
TEST_P(SdlStillLayerTest, TheLayerIsMadeAnewOnlyWhereItsDrawsChanged) {
    Scene scene;
    for (int i = 0; i < 6; ++i) scene.figures.push_back({{16.0f + float(i) * 12, 60}, float(i * 40), i % 2});
    // Drawn last, away from the others, turning all along: every frame is drawn (an offscreen
    // frame that repeats the last is not) and it never keeps the others from the layer.
    scene.figures.push_back({{80, 112}, 0, 1});
    SdlRenderDevice& dev = m_cached->Device();
    const long whole = long(Size.w) * Size.h;
    for (int i = 0; i < SdlRenderDevice::SettleFrames + 2; ++i) {
        scene.figures.back().degrees += 3;
        Draw(*m_cached, scene);
    }
    ASSERT_EQ(dev.StillDrawCount(), scene.figures.size());
    const long before = dev.LayerBuildCount();
    int fromMemory = 0;  // layers made anew in part while the frame copied them in from memory
    for (int i = 0; i < 2 * SdlRenderDevice::SettleFrames + 4; ++i) {
        // The one before it turns for a few frames, then holds still and joins the layer again.
        if (i < 4) scene.figures[5].degrees += 6;
        scene.figures.back().degrees += 3;
        const long builds = dev.LayerBuildCount();
        const bool inMemory = dev.LayerInMemory();
        Draw(*m_cached, scene);
        Draw(*m_plain, scene);
        EXPECT_EQ(Differs(), "") << "frame " << i;
        if (dev.LayerBuildCount() != builds) {
            EXPECT_LT(dev.LayerPixels(), whole / 2) << "frame " << i;
            fromMemory += inMemory;
        }
    }
    EXPECT_GE(dev.LayerBuildCount() - before, 2) << "the figure should have left and joined the layer";
    // The turning figure then passes over the one that joined: the frame there comes from the
    // layer as it is now, not as it was before that figure joined it.
    for (int i = 0; i < 16; ++i) {
        scene.figures.back().at = scene.figures.back().at + Vec2{-0.5f, -3.5f};
        scene.figures.back().degrees += 3;
        Draw(*m_cached, scene);
        Draw(*m_plain, scene);
        EXPECT_EQ(Differs(), "") << "passing over, frame " << i;
    }
    // Drawn straight into the headless surface, the layer in memory must take the new boxes too.
    if (!GetParam()) {
        EXPECT_TRUE(dev.DrawsIntoMemory());
        EXPECT_GE(fromMemory, 1) << "no layer was made anew while it was read into memory";
    }
    EXPECT_EQ(dev.StillDrawCount(), scene.figures.size());
}

// More moving figures than damaged rectangles, spread over the frame: the rectangles nearest
// each other are joined, not the whole spread grown into one box, and the picture is the same.
TEST_P(SdlStillLayerTest, ManyFiguresMovingApartDamageLittleOfTheFrame) {
    Scene scene;
    const int n = int(SdlRenderDevice::MaxDamageRects) + 4;
    for (int i = 0; i < n; ++i)
        scene.figures.push_back({{8.0f + float(i % 4) * 26, 8.0f + float(i / 4) * 36},
                                 float(i * 17),
                                 i % 2,
                                 {1, 1, 1, 1},
                                 true,
                                 0.3f});
    SdlRenderDevice& dev = m_cached->Device();
    for (int i = 0; i < 3; ++i) Draw(*m_cached, scene);
    long most = 0;
    for (int i = 0; i < 12; ++i) {
        for (Figure& f : scene.figures) f.degrees += 5;
        Draw(*m_cached, scene);
        Draw(*m_plain, scene);
        EXPECT_EQ(Differs(), "") << "frame " << i;
        most = std::max(most, dev.DamagedPixels());
    }
    EXPECT_LT(most, long(Size.w) * Size.h * 7 / 10);
}

INSTANTIATE_TEST_SUITE_P(DirectAndOffscreen, SdlStillLayerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i_) {
                             return i_.param ? "Offscreen" : "Direct";
                         });

}  // namespace
}  // namespace mirabelto::test
