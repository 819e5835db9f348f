// Drawing less must not show: pictures trimmed or cut into pieces (the clear stretches skipped, the
// opaque ones copied without blending) and frames redrawn only where they changed must look as the
// whole pictures redrawn in full did, and turned pictures drawn by the span rasteriser must look as
// SDL's triangle filler drew them. On each real screen, a few frames apart, the same state is
// drawn both ways on the software renderer, the cheap way first (so its damage is measured against
// the frame before), and the two are compared pixel by pixel: at the reference size and on a
// larger screen, where the pieces are stretched and filtered.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/InputEvent.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/AppSceneManager.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/SdlWindow.h"
#include "support/GameHarness.h"
#include "support/PngPixels.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
using ST = AppScene::SceneType;

using Frame = test::PngPixels;

// How many pixels differ by more than `tolerance_` in some channel.
long differing(const Frame& a_, const Frame& b_, int tolerance_) {
    long n = 0;
    for (std::size_t i = 0; i < a_.pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int ca = int(a_.pixels[i] >> shift & 0xff), cb = int(b_.pixels[i] >> shift & 0xff);
            if (std::abs(ca - cb) > tolerance_) {
                ++n;
                break;
            }
        }
    }
    return n;
}

struct Case {
    const char* name;
    std::function<bool(test::GameHarness&)> reach;
    bool large = false;  // also on the larger screen (a few, to keep the suite quick)
};

bool press(test::GameHarness& game_, const char* button_) {
    if (!game_.engine.GetSystem<UiSystem>()->PressObject(button_)) return false;
    game_.Frames(40);
    return true;
}

bool moveTo(test::GameHarness& game_, ST type_, std::shared_ptr<SceneArgs> args_, int frames_) {
    AppSceneManager::Instance()->Next(type_, std::move(args_));
    if (!game_.RunUntil([type_] { return test::GameHarness::SettledIn(type_); }, 1200)) return false;
    game_.Frames(frames_);
    return true;
}

std::shared_ptr<SceneArgs> pileOf(int count_) {
    std::vector<InGameCharacterParam> params;
    for (int i = 0; i < count_; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
    auto args = std::make_shared<SceneArgs>();
    args->Set(SceneArgs::LEVEL, AppGame::Level::Easy).Set(SceneArgs::SCORE_PARAMS, params);
    return args;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"Home", [](test::GameHarness& g_) { return (g_.Frames(30), true); }, true},
        {"Settings", [](test::GameHarness& g_) { return press(g_, "BtnConfig"); }, true},
        {"HowTo", [](test::GameHarness& g_) { return press(g_, "BtnHowTo"); }},
        {"Gallery", [](test::GameHarness& g_) { return press(g_, "BtnGallery"); }},
        {"PreGame", [](test::GameHarness& g_) { return moveTo(g_, ST::InGamePrev, nullptr, 30); }},
        {"Round",
         [](test::GameHarness& g_) {
             // Past the countdown, then a wrong call: the angry face over the line.
             auto args = std::make_shared<SceneArgs>();
             args->Set(SceneArgs::LEVEL, AppGame::Level::Easy);
             if (!moveTo(g_, ST::InGame, args, 60 * 4)) return false;
             InputEvent key;
             key.kind = InputEvent::Kind::Key;
             key.key = "Left";
             g_.engine.PushInput(key);
             key.key = "Right";
             g_.engine.PushInput(key);
             g_.Frames(10);
             return true;
         }},
        {"Pile", [](test::GameHarness& g_) { return moveTo(g_, ST::InGameEnd, pileOf(60), 200); }, true},
        {"Result",
         [](test::GameHarness& g_) {
             return moveTo(g_, ST::Result, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 12)),
                           30);
         }},
    };
    return all;
}

// The current state drawn on `window_`, kept as `file_` and read back.
Frame drawOn(test::GameHarness& game_, SdlWindow& window_, const std::string& file_) {
    game_.engine.SetService<RenderDevice>(&window_.Renderer());
    game_.engine.RenderNow();
    if (!window_.Renderer().SavePng(file_)) return {};
    return test::LoadPngPixels(file_);
}

void compareScreens(IntSize size_) {
    SdlWindowOptions options;
    options.gameSize = size_;
    std::string error;
    // The cheap way and, as the reference, the whole pictures redrawn in full every frame, the
    // turned ones by SDL.
    auto window = SdlWindow::CreateHeadless(options, &error);
    auto reference = window ? SdlWindow::CreateHeadless(options, &error) : nullptr;
    if (!window || !reference) GTEST_SKIP() << "no software renderer: " << error;
    auto& device = static_cast<SdlRenderDevice&>(window->Renderer());
    auto& whole = static_cast<SdlRenderDevice&>(reference->Renderer());
    whole.SetPieces(false);
    whole.SetDamage(false);
    whole.SetSpans(false);
    whole.SetFrameMemory({});
    test::TempDir temp;
    const char* lookDir = std::getenv("MIRABELTO_LOOK_DIR");
    const std::string dir = lookDir && *lookDir ? lookDir : temp.str();
    const std::string sizeName = std::to_string(size_.w) + "x" + std::to_string(size_.h);
    long damaged = 0, drawn = 0, spans = 0, copies = 0;
    for (const Case& c : cases()) {
        if (!c.large && !(size_ == IntSize{640, 1136})) continue;
        SCOPED_TRACE(std::string(c.name) + " at " + sizeName);
        test::GameHarness game({}, window->ViewportSize());
        game.engine.SetService<RenderDevice>(&device);
        game.engine.SetPersistentDataPath((temp / "data").string());
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] { return test::GameHarness::SettledIn(ST::Home); }));
        ASSERT_TRUE(c.reach(game));
        for (int k = 0; k < 3; ++k) {
            // Every frame drawn, as a window draws them, so each is measured against the last.
            for (int f = 0; f < 3; ++f) {
                game.Frame();
                spans += device.SpanDrawCount();
                copies += device.OwnCopyCount();
                game.engine.RenderNow();
                damaged += device.DamagedPixels();
                drawn += long(size_.w) * size_.h;
            }
            game.Frame();
            const std::string frame = dir + "/drawn-" + c.name + "-" + sizeName + "-" + std::to_string(k);
            const Frame cheap = drawOn(game, *window, frame + "-cheap.png");
            const Frame full = drawOn(game, *reference, frame + "-whole.png");
            ASSERT_EQ(full.pixels.size(), std::size_t(size_.w) * std::size_t(size_.h));
            ASSERT_EQ(cheap.pixels.size(), full.pixels.size());
            // Filtering may round a channel differently where two pieces meet; nothing may be
            // missing or left over from the frame before.
            EXPECT_EQ(differing(full, cheap, 2), 0) << "frame " << k << ": pixels off by more than 2";
            EXPECT_LE(differing(full, cheap, 0), long(full.pixels.size() / 1000))
                << "frame " << k << ": pixels off";
            game.engine.SetService<RenderDevice>(&device);
        }
    }
    // The frame round the screen is cut, and the screens at rest or swaying were drawn in part, so
    // the comparisons above did test the cheap ways.
    if (size_ == IntSize{640, 1136}) {
        EXPECT_GT(device.CutTextureCount(), 0u);
    }
    EXPECT_LT(damaged, drawn);
    // The swaying figures and the tumbling characters went through the span rasteriser.
    EXPECT_GT(spans, 0);
    // And the upright pictures through the device's own copies (the reference's are SDL's).
    EXPECT_GT(copies, 0);
}

}  // namespace

TEST(PiecesLook, EveryScreenLooksTheSameAtTheReferenceSize) {
    compareScreens({640, 1136});
}

TEST(PiecesLook, EveryScreenLooksTheSameStretchedOnALargerScreen) {
    compareScreens({1080, 1920});
}
