// One play from Home to the result board, as a player sees it: a seeded mixed autoplayer plays it
// through the real UI on the software renderer at 640 x 1136, in English, with no ad filled, and
// the play is stopped at each state of a table (Home, pre-game, the 3-2-1, the round under way, an
// angry reaction, the red seconds, the shutter, the pile while it rains and at rest, the result
// board) to draw the frame, keep it and check that it shows what the player looks for where the
// player looks. No error line may be logged on the way. The interstitial after NEXT, with an ad
// filled, is a test of its own.
//
// The store screenshots are some of these frames (cmake/Screenshots.cmake runs this test and takes
// them by name), so a store picture is always one of the states checked here, and none shows an ad.
// With MIRABELTO_LOOK_DIR set the frames are kept there as "Play-<state>.png".
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/text/Localization.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdsOverlay.h"
#include "game/app/SceneArgs.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/AutoPlayer.h"
#include "game/scenes/ingame/InGameCharacter.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingame/InGameMain.h"
#include "game/scenes/ingameend/InGameEndCharacter.h"
#include "game/scenes/ingameend/InGameEndCharacters.h"
#include "game/scenes/ingameend/InGameEndMain.h"
#include "platform/sdl/SdlWindow.h"
#include "sdk/ads/MobileAds.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"
#include "support/PngPixels.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
using ST = AppScene::SceneType;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};

// A kept frame, read back from its PNG.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb at(int x_, int y_) const { return px[std::size_t(y_) * std::size_t(w) + std::size_t(x_)]; }
    // How many pixels of the box around (cx_, cy_), half_ on each side, pass pred_.
    int count(int cx_, int cy_, int halfW_, int halfH_, const std::function<bool(Rgb)>& pred_) const {
        int n = 0;
        for (int y = std::max(0, cy_ - halfH_); y < std::min(h, cy_ + halfH_); ++y)
            for (int x = std::max(0, cx_ - halfW_); x < std::min(w, cx_ + halfW_); ++x)
                if (pred_(at(x, y))) ++n;
        return n;
    }
};

Picture load(const std::string& file_) {
    const test::PngPixels png = test::LoadPngPixels(file_);
    Picture p;
    p.w = png.w;
    p.h = png.h;
    for (const Uint32 c : png.pixels) p.px.push_back({Uint8(c >> 16), Uint8(c >> 8), Uint8(c)});
    return p;
}

bool red(Rgb c_) {
    return c_.r > 170 && c_.g < 110 && c_.b < 110;
}

struct Play : ::testing::Test {
    std::unique_ptr<SdlWindow> window;
    test::TempDir temp;
    std::string dir;
    std::unique_ptr<test::GameHarness> game;
    sdk::ads::Settings adsBefore;

    void SetUp() override {
        SdlWindowOptions options;
        options.gameSize = {640, 1136};
        std::string error;
        window = SdlWindow::CreateHeadless(options, &error);
        if (!window) GTEST_SKIP() << "no software renderer: " << error;
        const char* lookDir = std::getenv("MIRABELTO_LOOK_DIR");
        dir = lookDir && *lookDir ? lookDir : temp.str();
        adsBefore = sdk::ads::MobileAds::GetSettings();
        Random::Seed(3);
        game = std::make_unique<test::GameHarness>();
        game->engine.SetService<RenderDevice>(&window->Renderer());
        game->engine.SetPersistentDataPath((temp / "data").string());
    }
    void TearDown() override { sdk::ads::MobileAds::SetSettings(adsBefore); }
    void fill(bool fill_) {
        sdk::ads::Settings s = sdk::ads::MobileAds::GetSettings();
        s.fill = fill_;
        sdk::ads::MobileAds::SetSettings(s);
    }
    UiSystem& ui() { return *game->engine.GetSystem<UiSystem>(); }
    GameObject* find(const char* name_) { return game->engine.Find(name_); }
    // The centre of a shown object, in pixels of the frame.
    std::optional<Vec2> point(const char* name_) {
        GameObject* o = find(name_);
        return o ? ui().ScreenPointOf(*o) : std::nullopt;
    }
    Picture keep(const std::string& name_) {
        game->engine.RenderNow();
        const std::string file = dir + "/Play-" + name_ + ".png";
        EXPECT_TRUE(window->Renderer().SavePng(file));
        return load(file);
    }
    // The frame drawn again with every graphic under `root_` left out, for telling what it draws.
    Picture keepWithout(GameObject& root_, const std::string& name_) {
        std::vector<Graphic*> graphics;
        root_.GetComponentsInChildren<Graphic>(graphics);
        std::vector<Graphic*> switched;
        for (Graphic* g : graphics)
            if (g->enabled()) {
                g->SetEnabled(false);
                switched.push_back(g);
            }
        Picture p = keep(name_ + "-without");
        for (Graphic* g : switched) g->SetEnabled(true);
        return p;
    }
};

// How many pixels of the box differ between two frames.
int changed(const Picture& a_, const Picture& b_, int x0_, int y0_, int x1_, int y1_) {
    int n = 0;
    for (int y = std::max(0, y0_); y < std::min(a_.h, y1_); ++y)
        for (int x = std::max(0, x0_); x < std::min(a_.w, x1_); ++x) {
            const Rgb p = a_.at(x, y), q = b_.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24) ++n;
        }
    return n;
}
int changedAll(const Picture& a_, const Picture& b_) {
    return changed(a_, b_, 0, 0, a_.w, a_.h);
}

// One state of the play: reached once `reached` holds after a frame (within `within` frames of the
// state before), then `settle` more frames; `check` reads the kept frame.
struct State {
    const char* name;
    std::function<bool(Play&)> reached;
    int settle;
    std::function<void(Play&, const Picture&)> check;
    int within = 60 * 40;
};

template <class T>
T* component(Play& p_, const char* object_) {
    GameObject* o = p_.find(object_);
    return o ? o->GetComponent<T>() : nullptr;
}
const InGameMain* round(Play& p_) {
    return component<InGameMain>(p_, "InGameMain");
}
const InGameEndMain* pile(Play& p_) {
    return component<InGameEndMain>(p_, "InGameEndMain");
}
// How many dropped characters of the pile have their centre between y0_ and y1_ (pixels, y down).
int inView(Play& p_, const InGameEndMain& m_, float y0_, float y1_) {
    int n = 0;
    if (!m_.charas()) return 0;
    for (const auto& c : m_.charas()->charas()) {
        if (!c.Get() || !c->gameObject().activeInHierarchy()) continue;
        const auto at = p_.ui().ScreenPointOf(c->gameObject());
        if (at && at->y > y0_ && at->y < y1_ && at->x > 0 && at->x < 640) ++n;
    }
    return n;
}
bool angryShown(Play& p_) {
    GameObject* face = p_.find("Face");
    return face && face->activeInHierarchy() && p_.find("InGameAngry");
}
std::string textOf(Play& p_, const char* object_) {
    const Text* t = component<Text>(p_, object_);
    return t ? t->text() : std::string("(no ") + object_ + ")";
}
bool redText(Play& p_, const char* object_) {
    const Text* t = component<Text>(p_, object_);
    return t && t->color().r > 0.7f && t->color().g < 0.45f && t->color().b < 0.45f;
}
// What `object_`'s graphics draw: the pixels that change when they are left out, near its centre.
int drawnNear(Play& p_, const Picture& shown_, const char* object_, int halfW_, int halfH_) {
    GameObject* o = p_.find(object_);
    const auto at = p_.point(object_);
    if (!o || !at) return -1;
    const Picture without = p_.keepWithout(*o, object_);
    return changed(shown_, without, int(at->x) - halfW_, int(at->y) - halfH_, int(at->x) + halfW_,
                   int(at->y) + halfH_);
}

const std::vector<State>& states() {
    static const std::vector<State> all = {
        {"home", [](Play&) { return test::GameHarness::SettledIn(ST::Home); }, 48,
         [](Play& p_, const Picture& f_) {
             // The START button's orange face under the two characters, the title above them.
             const auto start = p_.point("BtnStart"), title = p_.point("Title");
             ASSERT_TRUE(start && title);
             EXPECT_GT(start->y, 800);
             EXPECT_LT(title->y, 300);
             const Rgb face = f_.at(int(start->x) - 120, int(start->y));
             EXPECT_TRUE(face.r > 200 && face.g > 80 && face.b < 120)
                 << face.r << "," << face.g << "," << face.b;
             EXPECT_GT(drawnNear(p_, f_, "Ojisan", 80, 150), 5000);
             EXPECT_GT(drawnNear(p_, f_, "Obasan", 80, 150), 5000);
         }},
        {"pre-game", [](Play&) { return test::GameHarness::SettledIn(ST::InGamePrev); }, 30,
         [](Play& p_, const Picture& f_) {
             const auto oba = p_.point("ObaMark"), oji = p_.point("OjiMark");
             ASSERT_TRUE(oba && oji);
             EXPECT_LT(oba->x, 320);
             EXPECT_GT(oji->x, 320);
             EXPECT_GT(drawnNear(p_, f_, "ObaMark", 100, 70), 5000);
             EXPECT_GT(drawnNear(p_, f_, "OjiMark", 100, 70), 5000);
             EXPECT_GT(drawnNear(p_, f_, "Message", 120, 30), 1500) << "no dialog with START";
         }},
        // The bubble's 3 in the middle of the line, before any call can be made.
        {"countdown", [](Play& p_) { return p_.find("Number") && textOf(p_, "Number") == "3"; }, 10,
         [](Play& p_, const Picture& f_) {
             const auto at = p_.point("Frame");
             ASSERT_TRUE(at);
             EXPECT_NEAR(at->x, 320, 40);
             EXPECT_GT(drawnNear(p_, f_, "Frame", 80, 80), 8000);
             EXPECT_EQ(textOf(p_, "Score"), "0");
         }},
        // Fifteen seconds in: the line, the clock and a score; no angry face, the seconds not red.
        {"round",
         [](Play& p_) {
             const InGameMain* r = round(p_);
             return r && r->Time().RemainTime() <= 15 && !angryShown(p_);
         },
         0,
         [](Play& p_, const Picture& f_) {
             const InGameMain* r = round(p_);
             ASSERT_TRUE(r && r->Charas());
             const InGameCharacter* front = r->Charas()->Front();
             ASSERT_TRUE(front);
             const auto at = p_.ui().ScreenPointOf(front->gameObject());
             ASSERT_TRUE(at);
             EXPECT_NEAR(at->x, 320, 10) << "the front character is not in the middle";
             EXPECT_GT(at->y, 500);
             EXPECT_LT(at->y, 950);
             EXPECT_NE(textOf(p_, "Score"), "0");
             EXPECT_EQ(textOf(p_, "Timer"), std::to_string(r->Time().RemainTime()));
             const auto timer = p_.point("Timer");
             ASSERT_TRUE(timer);
             EXPECT_LT(timer->y, 200);
             EXPECT_EQ(f_.count(int(timer->x), int(timer->y), 60, 40, red), 0) << "red seconds too early";
         }},
        // A wrong call: the angry character over the front slot.
        {"angry", [](Play& p_) { return angryShown(p_); }, 4,
         [](Play& p_, const Picture& f_) {
             const auto at = p_.point("Face");
             ASSERT_TRUE(at);
             EXPECT_NEAR(at->x, 320, 10);
             // Most of the middle of its box is the reaction, not the line behind it.
             EXPECT_GT(drawnNear(p_, f_, "InGameAngry", 120, 200), 120 * 200 * 4 / 3);
         }},
        // The first music step: ten seconds left, the clock's number and caption red.
        {"red-timer", [](Play& p_) { return redText(p_, "Timer") && redText(p_, "TimerCaption"); }, 20,
         [](Play& p_, const Picture& f_) {
             const InGameMain* r = round(p_);
             ASSERT_TRUE(r);
             EXPECT_LE(r->Time().RemainTime(), 10);
             const auto timer = p_.point("Timer");
             ASSERT_TRUE(timer);
             EXPECT_GT(f_.count(int(timer->x), int(timer->y), 60, 40, red), 300) << "the seconds are not red";
         }},
        // The round is over: the shutter covers the screen while the pile scene sets up.
        {"shutter", [](Play&) { return test::GameHarness::SettledIn(ST::InGameEnd); }, 20,
         [](Play& p_, const Picture& f_) {
             GameObject* shutter = p_.find("Shutter");
             ASSERT_TRUE(shutter && shutter->activeInHierarchy());
             const Picture without = p_.keepWithout(*shutter, "shutter");
             EXPECT_GT(changedAll(f_, without), f_.w * f_.h * 8 / 10) << "the shutter leaves the screen open";
             const auto note = p_.point("Note");
             ASSERT_TRUE(note);
             EXPECT_NEAR(note->y, 1136 / 2, 80);
         }},
        // The characters sorted right rain down one by one while the counter follows: some have
        // come into view, more are to come.
        {"pile-rain",
         [](Play& p_) {
             const InGameEndMain* m = pile(p_);
             return m && m->update() == InGameEndMain::Step::Drop && inView(p_, *m, 0, 1136) >= 10;
         },
         0,
         [](Play& p_, const Picture&) {
             const InGameEndMain* m = pile(p_);
             ASSERT_TRUE(m && m->charas());
             int shown = 0;
             for (const auto& c : m->charas()->charas())
                 if (c.Get() && c->gameObject().activeInHierarchy()) ++shown;
             EXPECT_EQ(std::to_string(shown), textOf(p_, "EndScore"))
                 << "the counter does not follow the drops";
             EXPECT_LT(shown, int(m->charas()->charas().size())) << "no one left to drop";
             EXPECT_GT(inView(p_, *m, 150, 1136 / 2), 0) << "nobody in the air";
             EXPECT_FALSE(p_.find("BtnNext") && p_.find("BtnNext")->activeInHierarchy());
         }},
        // The pile at rest, NEXT shown under it.
        {"pile",
         [](Play& p_) {
             GameObject* next = p_.find("BtnNext");
             return next && next->activeInHierarchy();
         },
         30,
         [](Play& p_, const Picture& f_) {
             const InGameEndMain* m = pile(p_);
             ASSERT_TRUE(m && m->charas());
             int shown = 0;
             for (const auto& c : m->charas()->charas()) {
                 if (!c.Get() || !c->gameObject().activeInHierarchy()) continue;
                 ++shown;
                 const auto at = p_.ui().ScreenPointOf(c->gameObject());
                 ASSERT_TRUE(at);
                 EXPECT_TRUE(at->x > 0 && at->x < 640 && at->y > 0 && at->y < 1136) << "fell out of the box";
             }
             EXPECT_EQ(std::to_string(shown), textOf(p_, "EndScore"));
             EXPECT_GT(drawnNear(p_, f_, "BtnNext", 100, 40), 4000) << "NEXT is not drawn where it is";
         }},
        // This first play raised the best: the board with its score and the ribbon.
        {"result", [](Play&) { return test::GameHarness::SettledIn(ST::Result); }, 30,
         [](Play& p_, const Picture& f_) {
             const auto score = p_.point("ResultScore");
             ASSERT_TRUE(score);
             EXPECT_LT(score->y, 500);
             EXPECT_NE(textOf(p_, "ResultScore"), "0");
             EXPECT_GT(drawnNear(p_, f_, "NewBest", 90, 30), 2000) << "no NEW BEST! ribbon";
             EXPECT_GT(drawnNear(p_, f_, "BtnRetry", 80, 30), 3000);
         }},
    };
    return all;
}
}  // namespace

// Every state is reached in turn, drawn, kept and checked; none shows an ad.
TEST_F(Play, FromHomeToTheResultStateByState) {
    InstallAutoPlayer(game->engine, AutoPlayer::Mode::Mixed);
    test::LogLines log;
    game->Boot();
    // Boot has set the ads up and the language; both are changed before the first screen asks.
    fill(false);
    ASSERT_TRUE(SwitchLanguage(game->engine, "en"));
    GameObject* ads = find("AdsOverlay");
    ASSERT_NE(ads, nullptr);
    for (const State& s : states()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(game->RunUntil([&] { return s.reached(*this); }, s.within)) << "never reached";
        game->Frames(s.settle);
        const Picture shown = keep(s.name);
        ASSERT_EQ(shown.w, 640);
        ASSERT_EQ(shown.h, 1136);
        s.check(*this, shown);
        // Nothing of the ads overlay is in the picture: no banner box, no stand-in.
        EXPECT_EQ(changedAll(shown, keepWithout(*ads, s.name)), 0) << "an ad is drawn";
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}

// With an ad to fill: NEXT shows it was pressed (dimmed, a spinner turning on it) while the
// interstitial is asked for, then the interstitial covers the screen with its close button in
// reach, and closing it leads to the result board.
TEST_F(Play, NextPressedAndTheInterstitial) {
    test::LogLines log;
    game->Boot();
    ASSERT_TRUE(SwitchLanguage(game->engine, "en"));
    ASSERT_TRUE(game->RunUntil([] { return test::GameHarness::SettledIn(ST::Home); }));
    std::vector<InGameCharacterParam> params;
    for (int i = 0; i < 12; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
    auto args = std::make_shared<SceneArgs>();
    args->Set(SceneArgs::LEVEL, AppGame::Level::Easy).Set(SceneArgs::SCORE_PARAMS, params);
    AppSceneManager::Instance()->Next(ST::InGameEnd, args);
    ASSERT_TRUE(game->RunUntil(
        [this] {
            GameObject* next = find("BtnNext");
            return next && next->activeInHierarchy();
        },
        60 * 12));
    game->Frames(20);
    const Picture before = keep("next");
    ASSERT_TRUE(ui().PressObject("BtnNext"));
    game->Frames(6);  // the ad takes half a second to answer
    const Picture pressed = keep("next-pressed");
    GameObject* spinner = find("Spinner");
    ASSERT_TRUE(spinner && spinner->activeInHierarchy());
    const auto next = point("BtnNext"), turning = point("Spinner");
    ASSERT_TRUE(next && turning);
    EXPECT_NEAR(turning->y, next->y, 40) << "the spinner is not on the button";
    EXPECT_GT(changed(before, pressed, int(next->x) - 110, int(next->y) - 40, int(next->x) + 110,
                      int(next->y) + 40),
              3000)
        << "NEXT looks the same pressed";
    ASSERT_TRUE(game->RunUntil(
        [this] {
            GameObject* close = find(AdsOverlay::CLOSE_BUTTON);
            return close && close->activeInHierarchy();
        },
        120));
    game->Frames(10);
    const Picture ad = keep("interstitial");
    // The card over the middle of the screen, the close button in its top-right corner and a tap
    // there reaches it; the game under it is shaded.
    const auto card = point("AdCard"), close = point(AdsOverlay::CLOSE_BUTTON);
    ASSERT_TRUE(card && close);
    EXPECT_NEAR(card->x, 320, 20);
    EXPECT_NEAR(card->y, 1136 / 2, 120);
    EXPECT_GT(close->x, card->x);
    EXPECT_LT(close->y, card->y);
    EXPECT_GT(drawnNear(*this, ad, "AdCard", 200, 200), 200 * 200 * 2) << "no ad card drawn";
    EXPECT_LT(ad.at(20, 20).sum(), before.at(20, 20).sum() - 60) << "the game under the ad is not shaded";
    ASSERT_TRUE(ui().PressObject(AdsOverlay::CLOSE_BUTTON));
    EXPECT_TRUE(game->RunUntil([] { return test::GameHarness::SettledIn(ST::Result); }, 240));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}
