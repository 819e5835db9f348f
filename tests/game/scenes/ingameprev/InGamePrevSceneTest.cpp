/*
 * Drives the booted game to the pre-game scene and checks its music, banner, demonstration and
 * start button. The fixture boots to Home, then goes on through Home's button or straight through
 * the scene manager. From there the demonstration tests advance one frame at a time and keep a
 * snapshot of each. A snapshot ties the finger's animation to the lit side frame, the character in
 * front and the assist's hand, so the order of events can be read frame by frame. Presses and
 * scene changes are checked through the harness's trace, cleared first where only later events
 * should count.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdUnitIds.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingame/AppSceneInGame.h"
#include "game/scenes/ingame/InGameAssistChara.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingameprev/AppSceneInGamePrev.h"
#include "game/scenes/ingameprev/InGamePrevMain.h"
#include "game/scenes/ingameprev/InGamePrevTutorial.h"
#include "game/services/AppSoundManager.h"
#include "mirabelto/BuildConfig.h"
#include "sdk/ads/MobileAds.h"
#include "support/CaptureStderr.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;
namespace ads = mirabelto::sdk::ads;
using ST = AppScene::SceneType;

namespace {

constexpr float Dt = 1.0f / 60.0f;

// A Level_1 table of the given sexes; pictures 1-5 are men, 6-10 women.
std::string table(const std::vector<int>& sexes_) {
    std::string out = R"({ "param": [)";
    for (std::size_t i = 0; i < sexes_.size(); ++i) {
        // The id follows the position in the list, not a count per sex: {1, 2, 1} gives ids 1, 7
        // and 3. A sex other than 1 lands in 6-10.
        const int id = sexes_[i] == 1 ? 1 + int(i % 5) : 6 + int(i % 5);
        // The comma goes before each entry but the first, so none trails. The std::string wrapper
        // is needed because two char pointers cannot be joined with +.
        out += (i ? "," : "") + std::string(R"({ "charaid": )") + std::to_string(id) + R"(, "sex": )" +
               std::to_string(sexes_[i]) + R"(, "voice": "Voice_Test" })";
    }
    return out + "] }";
}

// What the demonstration shows after one frame.
struct Shot {
    std::string state;  // the finger's state
    float time = 0;     // its normalized time
    bool frameL = false, frameR = false;
    // Compared by address between frames to tell whether the line has moved on; null when nobody
    // is in front.
    const InGameCharacter* front = nullptr;
    float handAngle = 0;
};

// The game booted to Home over the real content, Level_1 replaced by a fixture table when given.
struct PreGame : ::testing::Test {
    // Declared before the game, so the folder is removed only after the game that was given its
    // path is gone.
    test::TempDir dir;
    std::unique_ptr<test::GameHarness> game;

    void Boot(const std::string& level1_ = "") {
        // Written before the harness exists, so the fixture is in place whenever the table gets
        // loaded. An empty string leaves the folder empty and the real table in use.
        if (!level1_.empty()) dir.Write("ScriptableObject/Level_1.json", level1_);
        game = std::make_unique<test::GameHarness>(std::vector<std::string>{dir.str()});
        // Seeded just before the boot, so the random draws from there on start from the same state
        // in each run.
        Random::Seed(5);
        game->Boot();
        ASSERT_TRUE(game->RunUntil([&] { return settledOn(ST::Home); }));
    }
    // Boots and goes on from Home with its start button (the level Easy, table Level_1).
    void EnterFromHome(const std::string& level1_ = "") {
        Boot(level1_);
        ASSERT_TRUE(press("BtnStart"));
        ASSERT_TRUE(game->RunUntil([&] { return settledOn(ST::InGamePrev); }));
        // These three checks are what lets Step() read through the pointers without testing them
        // again.
        ASSERT_NE(main(), nullptr);
        ASSERT_NE(tutorial(), nullptr);
        ASSERT_NE(finger(), nullptr);
    }

    AppSceneManager* manager() const { return AppSceneManager::Instance(); }
    bool settledOn(ST type_) const { return test::GameHarness::SettledIn(type_); }
    bool press(const std::string& name_) { return InstallUi(game->engine).PressObject(name_); }
    // Null until the scene exists. tutorial() and finger() pass that null on, so they can be asked
    // at any time.
    InGamePrevMain* main() const {
        return AppSceneInGamePrev::Instance() ? AppSceneInGamePrev::Instance()->Main() : nullptr;
    }
    InGamePrevTutorial* tutorial() const { return main() ? main()->Tutorial() : nullptr; }
    Animator* finger() const { return tutorial() ? tutorial()->FingerAnim() : nullptr; }

    // Runs the frame first and reads afterwards, so a shot holds the state that frame ended with.
    // Needs the pre-game scene to be up.
    Shot Step() {
        game->Frame();
        Shot s;
        s.state = finger()->shownState();
        s.time = finger()->shownTime();
        s.frameL = tutorial()->FrameL()->activeSelf();
        s.frameR = tutorial()->FrameR()->activeSelf();
        s.front = main()->Charas()->Front();
        s.handAngle = main()->Assist()->HandAngle();
        return s;
    }
    std::vector<Shot> Steps(int n_) {
        std::vector<Shot> out;
        for (int i = 0; i < n_; ++i) out.push_back(Step());
        return out;
    }
    std::vector<std::string> Flow() const { return game->Flow(AdUnitIds::Banner); }
};

}  // namespace

TEST_F(PreGame, TheTitleMusicGoesOnFromHomeAndTheBannerIsAtTheTop) {
    Boot();
    game->ClearTrace();
    ASSERT_TRUE(press("BtnStart"));
    ASSERT_TRUE(game->RunUntil([&] { return settledOn(ST::InGamePrev); }));
    // Home's banner goes, the pre-game one comes; the music is not started again.
    EXPECT_EQ(Flow(), (std::vector<std::string>{"SE:SE_Click01", "ad:release", "input:off", "ad:setup",
                                                "ad:load", "input:on"}));
    auto bgm = AppSoundManager::Instance()->GetBGM();
    EXPECT_EQ(bgm->ClipName(), AppSoundBGM::HOME);
    EXPECT_TRUE(bgm->IsPlaying());
    // The very same object, not just the same clip: the scene uses the sound manager's music
    // instead of one of its own.
    EXPECT_EQ(AppSceneInGamePrev::Instance()->BGM, bgm);
    // The banner may appear some time after the scene has settled, so wait for it before reading
    // its position.
    ASSERT_TRUE(game->RunUntil([] { return !ads::MobileAds::ShownBanners().empty(); }, 60));
    EXPECT_EQ(ads::MobileAds::ShownBanners()[0].position, ads::AdPosition::Top);
}

// The front character's sex picks the side; it leaves when the push has ended, not before, and the
// assist swings to the same side.
struct Side {
    int sex;
    // The state names the finger shows while pushing and while returning.
    const char* push;
    const char* back;
    bool right;
};
// GoogleTest finds this by argument-dependent lookup and prints the parameter with it; otherwise a
// failure would show the struct's raw bytes.
void PrintTo(const Side& side_, std::ostream* out_) {
    *out_ << "sex " << side_.sex;
}

class PreGameSide : public PreGame, public ::testing::WithParamInterface<Side> {};

TEST_P(PreGameSide, PushesTheFrontCharactersButtonAndAdvancesTheLineWhenThePushHasEnded) {
    const Side side = GetParam();
    // All three entries share one sex, so whichever character comes to the front calls for the
    // side under test.
    EnterFromHome(table({side.sex, side.sex, side.sex}));
    const InGameCharacter* first = main()->Charas()->Front();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(tutorial()->FrameL()->activeSelf());
    EXPECT_FALSE(tutorial()->FrameR()->activeSelf());

    std::vector<Shot> shots;
    // Collects the whole push plus the first frame of the return, which is therefore the last
    // shot. The limit allows 119 frames, just under two seconds at Dt each, so a stuck push fails
    // instead of hanging.
    do {
        shots.push_back(Step());
        ASSERT_LT(shots.size(), 120u) << "the push never ended";
    } while (shots.back().state != side.back);

    const Shot& begin = shots.front();
    EXPECT_EQ(begin.state, side.push);
    EXPECT_EQ(begin.frameR, side.right);
    EXPECT_EQ(begin.frameL, !side.right);
    // Every frame of the push leaves the line alone, up to its very end.
    for (std::size_t i = 0; i + 1 < shots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].state, side.push);
        EXPECT_EQ(shots[i].front, first);
        EXPECT_EQ(shots[i].handAngle, 0.0f);
    }
    // The second to last shot is the final push frame. It must show exactly 1: the push is seen in
    // full before the line moves.
    EXPECT_EQ(shots[shots.size() - 2].time, 1.0f);
    // The frame after: the front has gone (falling, out of the queue), the line is full again.
    EXPECT_NE(shots.back().front, first);
    EXPECT_TRUE(first->IsAlive());
    EXPECT_TRUE(main()->Charas()->Ready());
    // Ten frames give the hand time to move. Only the sign is checked: negative for the right
    // side, positive for the left.
    const auto later = Steps(10);
    if (side.right)
        EXPECT_LT(later.back().handAngle, 0.0f);
    else
        EXPECT_GT(later.back().handAngle, 0.0f);

    // The finger comes back to rest and the frame goes.
    std::vector<Shot> back;
    do {
        back.push_back(Step());
        ASSERT_LT(back.size(), 120u) << "the return never ended";
    } while (back.back().frameL || back.back().frameR);
    // Read in the same frame the side frame went dark, so the finger must already be back at its
    // resting place by then.
    const Vec3 rest = tutorial()->Finger()->transform().localPosition();
    EXPECT_EQ(rest.x, 0.0f);
    EXPECT_EQ(rest.y, InGamePrevTutorial::REST_Y);
}

// The last argument names the cases Man and Woman. GoogleTest wants such names unique and made of
// plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sexes, PreGameSide,
                         ::testing::Values(Side{1, "RightPush", "RightBack", true},
                                           Side{2, "LeftPush", "LeftBack", false}),
                         [](const auto& info_) { return std::string(info_.param.right ? "Man" : "Woman"); });

TEST_F(PreGame, DemonstrationsRepeatWithoutEndEachAfterAOneSecondPause) {
    EnterFromHome();  // the real Level_1: men and women
    // One demonstration: start is the first frame with a side lit, end the first one dark again,
    // or -1 while that has not been seen.
    struct Demo {
        int start = -1, end = -1;
        bool right = false;
        bool man = false;
        const InGameCharacter* front = nullptr;
    };
    std::vector<Demo> demos;
    bool shown = false;
    // 960 frames, which is 16 seconds at Dt each.
    for (int f = 0; f < 60 * 16; ++f) {
        const Shot s = Step();
        const bool now = s.frameL || s.frameR;
        // Dark to lit opens an entry, and lit to dark closes the latest one. The sex is read now,
        // while the character that called for this side is still in front.
        if (now && !shown) demos.push_back({f, -1, s.frameR, s.front && s.front->IsOjisan(), s.front});
        if (!now && shown) demos.back().end = f;
        shown = now;
    }
    // Also keeps the loop below from passing on an empty or very short list.
    ASSERT_GE(demos.size(), 6u);
    bool sawMan = false, sawWoman = false;
    for (std::size_t i = 0; i < demos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(demos[i].right, demos[i].man);
        (demos[i].man ? sawMan : sawWoman) = true;
        if (i > 0) {
            EXPECT_NE(demos[i].front, demos[i - 1].front);
        }
        // The last demonstration has no successor to measure against and may be cut off by the end
        // of the run, with end still -1.
        if (i + 1 < demos.size()) {
            ASSERT_GE(demos[i].end, 0);
            // The pause: 1.0 s after the finger is back, give or take the frame that starts the next.
            const float pause = float(demos[i + 1].start - demos[i].end) * Dt;
            EXPECT_GE(pause, 1.0f - 1e-4f);
            EXPECT_LE(pause, 1.0f + 2 * Dt);
        }
    }
    // Without both sexes in the run, the side check above would have proved only one of its two
    // cases.
    EXPECT_TRUE(sawMan);
    EXPECT_TRUE(sawWoman);
    EXPECT_TRUE(main()->Charas()->Ready());
}

TEST_F(PreGame, StartMidDemonstrationMovesOnAtOnceWithTheLevelAndASecondPressIsIgnored) {
    Boot();
    // Home's button would give Easy. Entering with Normal shows that the round gets the level this
    // scene received, not a default.
    manager()->Next(ST::InGamePrev,
                    std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Normal)));
    ASSERT_TRUE(game->RunUntil([&] { return settledOn(ST::InGamePrev); }));
    ASSERT_NE(finger(), nullptr);
    Shot s;
    // Stops in the second half of a push to either side, so the press lands in the middle of a
    // demonstration. The limit counts the engine's frames since it began, the boot included.
    do {
        s = Step();
        ASSERT_LT(game->engine.FrameCount(), 600);
    } while (!(s.state.find("Push") != std::string::npos && s.time >= 0.5f && s.time < 1.0f));
    game->ClearTrace();

    ASSERT_TRUE(press("BtnStart"));
    // Read before another frame is run: the banner's release, the click and the input lock all
    // belong to the press itself.
    EXPECT_EQ(Flow(), (std::vector<std::string>{"ad:release", "SE:SE_Click01", "input:off"}));
    EXPECT_TRUE(manager()->Moving());
    EXPECT_FALSE(press("BtnStart"));
    ASSERT_TRUE(game->RunUntil([&] { return settledOn(ST::InGame); }));
    ASSERT_NE(AppSceneInGame::Instance(), nullptr);
    EXPECT_EQ(AppSceneInGame::Instance()->Level(), AppGame::Level::Normal);
    const auto* entry = manager()->Entry(ST::InGame);
    ASSERT_NE(entry->args, nullptr);
    EXPECT_EQ(entry->args->Count(), 1u);
    int clicks = 0;
    // Counted over the whole way to the round, so a late click from the ignored press would show
    // up too.
    for (const auto& f : Flow()) clicks += f == "SE:SE_Click01";
    EXPECT_EQ(clicks, 1);
}

// START still moves on with what it received; the round then finds no table either and goes home.
TEST_F(PreGame, WithoutATableForTheLevelItSaysSoShowsNoDemonstrationAndStillStarts) {
    Boot();
    Log::SetEnabled(true);
    test::CaptureStderr quiet;
    manager()->Next(ST::InGamePrev);  // no level at all
    ASSERT_TRUE(game->RunUntil([&] { return settledOn(ST::InGamePrev); }));
    bool logged = false;
    // value() returns the given default when a key is absent, so trace lines of other kinds simply
    // do not match.
    for (const auto& l : game->TraceLines())
        logged |= l.value("ev", "") == "log" && l.value("color", "") == "ff0000" &&
                  l.value("text", "").find("InGamePrev") != std::string::npos;
    EXPECT_EQ(logged, mirabelto::build::DebugLog);  // the diagnostic log is compiled out of release builds
    // 180 frames are three seconds, well past the one second pause between demonstrations, so a
    // late start would be caught.
    for (const Shot& s : Steps(180)) {
        EXPECT_FALSE(s.frameL || s.frameR);
        EXPECT_EQ(s.front, nullptr);
    }
    ASSERT_TRUE(press("BtnStart"));
    ASSERT_TRUE(game->RunUntil([&] { return settledOn(ST::Home); }));
    // Ending up at Home does not show where the game went in between; the trace proves the round
    // was really started.
    const std::vector<std::string> starts = game->Events({"scene.start"});
    EXPECT_NE(std::find(starts.begin(), starts.end(), "scene.start:InGame"), starts.end());
    // The log switch is not part of the fixture, so it has to be turned off here or it would stay
    // on for later tests.
    Log::SetEnabled(false);
}
