/*
 * Drives the ad units through a booted game and a simulated ad SDK, then checks what they did by
 * their `ad` trace lines, callbacks and drawn objects. A test boots to Home, adjusts the SDK
 * settings, calls a unit and steps frames until the answer is due. The settings are reached
 * through static functions, so they outlive the harness and are put back after a test. The size
 * and video timing tests need no boot, because they call the units directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/NodeBuilder.h"
#include "engine/ui/Button.h"
#include "game/ads/AdUnitIds.h"
#include "game/ads/AdsMobBanner.h"
#include "game/ads/AdsMobInterstitial.h"
#include "game/ads/AdsOverlay.h"
#include "game/ads/AppAdsManager.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/home/AppSceneHome.h"
#include "game/scenes/home/HomeMain.h"
#include "mirabelto/BuildConfig.h"
#include "sdk/ads/MobileAds.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"

using namespace mirabelto;
using namespace mirabelto::game;
namespace ads = mirabelto::sdk::ads;

namespace {

// The game booted to Home (so the boot object has started the SDK), with the SDK's fill chosen as
// the command line would.
struct AdUnits : ::testing::Test {
    // Held by pointer so that a test can swap in a fresh harness, and so that TearDown can end the
    // game before it resets the SDK.
    std::unique_ptr<test::GameHarness> game = std::make_unique<test::GameHarness>();

    // Goes first in a test that talks to the SDK. The options are handed over before the harness
    // boots, because the SDK is started during that boot. A failed ASSERT in here leaves only this
    // helper, not the calling test.
    void Boot(bool fill_ = true) {
        GameOptions options;
        options.adsFill = fill_;
        SetUpGame(game->engine, options);
        game->Boot();
        ASSERT_TRUE(game->RunUntil([] {
            AppSceneManager* m = AppSceneManager::Instance();
            return m && !m->Moving() && AppSceneCommon::Instance() && m->CurrentScene() &&
                   m->CurrentScene()->sceneType == AppScene::SceneType::Home;
        }));
        // Home's own banner has the unit id of the banners under test: the title screen goes first.
        if (AppSceneHome* home = AppSceneHome::Instance(); home && home->Main())
            game->engine.Destroy(&home->Main()->gameObject());
        // One frame runs before the trace is cleared, so that what the title screen's removal
        // writes does not count in the tests.
        game->Frame();
        game->ClearTrace();
    }
    void TearDown() override {
        // The game goes before the settings are reset. Without the reset, a short refresh or a
        // no-fill message would carry over into the next test.
        game.reset();
        ads::MobileAds::SetSettings({});
    }
    // Steps 60 frames per second of game time, rounded to the nearest frame: 0.4 s is 24 frames,
    // 0.2 s is 12.
    void Seconds(double s_) { game->Frames(int(s_ * 60 + 0.5)); }
    // The ops of the `ad` events of one unit, in order.
    std::vector<std::string> OpsOf(const std::string& unit_) const {
        // Matches by unit id, not by object, so two units sharing an id would have their ops
        // mixed.
        std::vector<std::string> out;
        for (const auto& l : game->TraceLines())
            if (l.value("ev", "") == "ad" && l.value("unit", "") == unit_) out.push_back(l["op"]);
        return out;
    }
    // Gives the frame of the first match, or -1 when there is none. If both ops were missing,
    // their difference would be 0, which still fails the expected 30.
    long FrameOf(const std::string& unit_, const std::string& op_) const {
        for (const auto& l : game->TraceLines())
            if (l.value("ev", "") == "ad" && l.value("unit", "") == unit_ && l.value("op", "") == op_)
                return l["frame"].get<long>();
        return -1;
    }
    // Drawn here means that an object of that name exists in the engine; no pixels are looked at.
    bool Drawn(const std::string& name_) { return game->engine.Find(name_) != nullptr; }
};

using Ops = std::vector<std::string>;

}  // namespace

// Covers the defaults and their overrides: a plain banner starts as a smart banner at the top, a
// large one as a medium rectangle at the bottom, and a constructor argument replaces just the
// value it names.
TEST_F(AdUnits, EachKindHasItsSizePositionAndUnitId) {
    struct Case {
        std::unique_ptr<AdsMobBannerBase> unit;
        AdSize size;
        AdPosition position;
        std::string id;
    };
    Case cases[] = {
        {std::make_unique<AdsMobBanner>(), AdSize::SmartBanner(), AdPosition::Top, AdUnitIds::Banner},
        {std::make_unique<AdsMobBanner>(AdPosition::Bottom), AdSize::SmartBanner(), AdPosition::Bottom,
         AdUnitIds::Banner},
        {std::make_unique<AdsMobBannerInHouse>(AdSize::MediumRectangle()), AdSize::MediumRectangle(),
         AdPosition::Top, AdUnitIds::BannerInHouse},
        {std::make_unique<AdsMobBanner>(AdSize::MediumRectangle(), AdPosition::Bottom),
         AdSize::MediumRectangle(), AdPosition::Bottom, AdUnitIds::Banner},
        {std::make_unique<AdsMobBannerLarge>(), AdSize::MediumRectangle(), AdPosition::Bottom,
         AdUnitIds::BannerLarge},
        {std::make_unique<AdsMobBannerLarge>(AdPosition::Top), AdSize::MediumRectangle(), AdPosition::Top,
         AdUnitIds::BannerLarge},
    };
    // Taken by reference, since a Case owns its unit and cannot be copied.
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit->Size(), c.size) << c.id;
        EXPECT_EQ(c.unit->Position(), c.position) << c.id;
        EXPECT_EQ(c.unit->AdUnitId(), c.id);
    }
    EXPECT_EQ(AdsMobInterstitial().AdUnitId(), AdUnitIds::Interstitial);
}

TEST_F(AdUnits, BannerLoadDoesNothingAndSetupAloneRequestsAndShowsOnEveryLoaded) {
    Boot();
    // The current settings are read, changed and written back, so that the fields not touched here
    // keep their values.
    ads::Settings settings = ads::MobileAds::GetSettings();
    settings.bannerRefreshSeconds = 2;
    ads::MobileAds::SetSettings(settings);
    const std::string id = AdUnitIds::Banner;
    AdsMobBanner banner(AdPosition::Bottom);
    // Before Setup, Load neither creates a view nor reaches the SDK.
    banner.Load();
    Seconds(1);
    EXPECT_EQ(OpsOf(id), Ops{});
    EXPECT_EQ(banner.View(), nullptr);

    banner.Setup();
    EXPECT_EQ(OpsOf(id), (Ops{"setup", "load"}));
    // Setup has already sent the request. The answer must fall between 0.4 s and 0.6 s, which the
    // two waits bracket.
    Seconds(0.4);
    EXPECT_FALSE(Drawn("AdBanner")) << "drawn before its ad came";
    Seconds(0.2);
    EXPECT_EQ(OpsOf(id), (Ops{"setup", "load", "loaded", "show"}));
    const auto shown = ads::MobileAds::ShownBanners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].frame, (ads::AdRect{0, 0, 640, 90}));
    EXPECT_TRUE(Drawn("AdBanner"));

    // This wait ends 1.6 s after Setup, before the 2 s refresh can be due, so a fifth op could
    // only come from this Load.
    banner.Load();
    Seconds(1);
    EXPECT_EQ(OpsOf(id).size(), 4u) << "Load asked the SDK for another ad";
    // The SDK refreshes the banner 2 s after its ad came; the new ad shows it again.
    Seconds(1.5);
    // Setup is now 3.1 s back (0.4 + 0.2 + 1 + 1.5). The first ad came at 0.4 to 0.6 s, so one
    // refresh falls at 2.4 to 2.6 s and the next not before 4.4 s.
    EXPECT_EQ(OpsOf(id), (Ops{"setup", "load", "loaded", "show", "loaded", "show"}));
}

TEST_F(AdUnits, ReleaseTwiceOrBeforeSetupIsHarmlessAndStopsThePendingAnswer) {
    Boot();
    const std::string id = AdUnitIds::Banner;
    AdsMobBanner banner;
    banner.Release();
    banner.Show();
    banner.Setup();
    // Short of the answer, so the release lands while the request is still pending.
    Seconds(0.2);
    banner.Release();
    banner.Release();
    Seconds(1);
    // The early Release and Show leave no op, the second Release adds none, and the pending answer
    // never turns into `loaded`.
    EXPECT_EQ(OpsOf(id), (Ops{"setup", "load", "release"}));
    EXPECT_TRUE(ads::MobileAds::ShownBanners().empty());
    EXPECT_EQ(game->engine.mainThread().Pending(), 0u);
    EXPECT_FALSE(Drawn("AdBanner"));
}

TEST_F(AdUnits, NoFillLeavesBannersInvisibleAndFailsInterstitialsWithCodeOneWhateverTheReason) {
    Boot(false);
    // Only the message differs between the passes. The callback must get code 1 both times, while
    // the reason itself shows up in the log line.
    for (const std::string reason : {"No fill", "Request timed out"}) {
        ads::Settings settings = ads::MobileAds::GetSettings();
        settings.noFillMessage = reason;
        ads::MobileAds::SetSettings(settings);
        // Created anew in each pass, so the line found below belongs to this reason.
        test::LogLines logs;
        AdsMobBanner banner;
        AdsMobInterstitial ad;
        std::vector<int> codes;
        int loaded = 0;
        // The banner requests its ad in Setup, whereas the interstitial waits for Load, which
        // leaves time to set its callbacks first.
        banner.Setup();
        ad.Setup();
        ad.SetOnFailed([&](std::int32_t code_) { codes.push_back(code_); }).SetOnLoaded([&] { ++loaded; });
        ad.Load();
        Seconds(1);
        EXPECT_EQ(codes, std::vector<int>{1}) << reason;
        EXPECT_EQ(loaded, 0);
        const std::string line = "mob video failed load event received message:" + reason;
        const auto all = logs.All();
        if (mirabelto::build::DebugLog) {  // the line goes to the diagnostic log, compiled out of release
                                           // builds
            EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << reason;
        }
        EXPECT_TRUE(ads::MobileAds::ShownBanners().empty());
        ad.Show();  // nothing loaded: nothing shown
        EXPECT_FALSE(ads::MobileAds::ShownInterstitial());
    }
}

TEST_F(AdUnits, EventsReachTheUnitsOnTheSameFrameWhateverTheWorkerTakes) {
    std::vector<long> framesToLoaded;
    // 40 ms is longer than two frames of 1/60 s, yet the answer must arrive after the same number
    // of frames as with no latency.
    for (int latencyMs : {0, 40}) {
        // The old game is destroyed before the new one is made, so two never exist at once.
        game.reset();
        game = std::make_unique<test::GameHarness>();
        Boot();
        ads::Settings settings = ads::MobileAds::GetSettings();
        settings.workerLatency = std::chrono::milliseconds(latencyMs);
        ads::MobileAds::SetSettings(settings);
        AdsMobInterstitial ad;
        // A default id equals that of no running thread, so the check below also fails if the
        // callback never ran.
        std::thread::id loadedOn;
        ad.Setup();
        ad.SetOnLoaded([&] { loadedOn = std::this_thread::get_id(); });
        ad.Load();
        Seconds(1);
        EXPECT_TRUE(loadedOn == std::this_thread::get_id()) << "unit code ran off the frame loop";
        const std::string id = AdUnitIds::Interstitial;
        framesToLoaded.push_back(FrameOf(id, "loaded") - FrameOf(id, "load"));
    }
    // 0.5 s of game time at 1/60 s a frame.
    EXPECT_EQ(framesToLoaded, (std::vector<long>{30, 30}));
}

TEST_F(AdUnits, TheInterstitialTakesAllInputAndClosesWithItsButtonOrEscapeEvenWithTheGameLocked) {
    Boot();
    // A game button that covers the screen, with a key of its own.
    GameObject* canvas = NodeBuilder::Build(nlohmann::json::parse(R"({ "name": "GameCanvas", "rect": {},
        "components": [ { "type": "Canvas", "sortOrder": 50 }, { "type": "CanvasScaler" },
                        { "type": "GraphicRaycaster" },
                        { "type": "KeyBindings", "keys": { "Space": "GameButton" } } ],
        "children": [ { "name": "GameButton", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1] },
                        "components": [ { "type": "Image" }, { "type": "Button" } ] } ] })"),
                                            nullptr, "test");
    ASSERT_NE(canvas, nullptr);
    int gameClicks = 0;
    game->engine.Find("GameButton")->GetComponent<Button>()->AddListener([&] { ++gameClicks; });
    UiSystem& ui = *game->engine.GetSystem<UiSystem>();
    // Press and release are queued together and handled in one frame. The point is the centre of a
    // 640 x 1136 screen.
    auto tapCentre = [&] {
        game->engine.PushInput({InputEvent::Kind::PointerDown, {320, 568}, {}, {}});
        game->engine.PushInput({InputEvent::Kind::PointerUp, {320, 568}, {}, {}});
        game->Frame();
    };
    auto key = [&](const std::string& k_) {
        game->engine.PushInput({InputEvent::Kind::Key, {}, k_, {}});
        game->Frame();
    };

    AdsMobInterstitial ad;
    int closed = 0;
    ad.Setup();
    // Showing from the loaded callback means that each Load below ends with the ad on screen. Both
    // callbacks stay set for the second pass, so `closed` counts 1, then 2.
    ad.SetOnLoaded([&] { ad.Show(); }).SetOnClose([&] { ++closed; });
    for (const bool byEscape : {false, true}) {
        ad.Load();
        Seconds(1);
        ASSERT_TRUE(ads::MobileAds::ShownInterstitial());
        ASSERT_TRUE(Drawn(AdsOverlay::CLOSE_BUTTON));
        // The game's input is on, but the ad is over it: no press, tap or key reaches the game.
        EXPECT_FALSE(ui.PressObject("GameButton"));
        tapCentre();
        key("Space");
        EXPECT_EQ(gameClicks, 0);
        EXPECT_TRUE(ads::MobileAds::ShownInterstitial()) << "a tap on the ad's face closed it";

        // Locked only after the taps above, so that those were stopped by the ad and not by the
        // lock. The ad's own button and Escape must work regardless.
        AppSceneCommon::Instance()->CollisionAll(false);
        if (byEscape)
            key("Escape");
        else
            EXPECT_TRUE(ui.PressObject(AdsOverlay::CLOSE_BUTTON));
        EXPECT_EQ(closed, byEscape ? 2 : 1);
        EXPECT_FALSE(ads::MobileAds::ShownInterstitial());
        // The ad counts as closed at once, but its button is looked for only after another frame.
        game->Frame();
        EXPECT_FALSE(Drawn(AdsOverlay::CLOSE_BUTTON));
        AppSceneCommon::Instance()->CollisionAll(true);
    }
    EXPECT_EQ(OpsOf(AdUnitIds::Interstitial),
              (Ops{"setup", "load", "loaded", "show", "close", "load", "loaded", "show", "close"}));
    // With the ad gone the same press reaches the game again.
    EXPECT_TRUE(ui.PressObject("GameButton"));
    EXPECT_EQ(gameClicks, 1);
}

namespace {
// The four steps are empty, so what the test sees comes from the base class's own timing and
// flags.
struct TestVideo final : AdsVideoBase {
    void setup() override {}
    void release() override {}
    void load() override {}
    void show() override {}
};
}  // namespace

TEST_F(AdUnits, VideoTimesOutOnceOnTheTickThatReachesItsLimitAndNeverWithTheDefaultLimit) {
    struct Case {
        const char* name;
        float limit;
        bool loadedAfterTwoTicks;
        // Running totals, not events per tick: with limit 3 and 1 s ticks, {0, 0, 1, 1, 1} means
        // one time-out, on the third tick.
        std::vector<int> timeOutsAfterEachTick;
    };
    const Case cases[] = {
        {"limit 3", 3, false, {0, 0, 1, 1, 1}},
        {"default limit 0", 0, false, {0, 0, 0, 0, 0}},
        {"loaded before the limit", 3, true, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestVideo video;
        int timeOuts = 0;
        // For limit 0 the setter is not called, so the default itself is tested.
        if (c.limit > 0) video.SetTimeOutSeconds(c.limit);
        video.SetOnTimeOut([&] { ++timeOuts; });
        video.Load();
        std::vector<int> seen;
        for (int tick = 0; tick < 5; ++tick) {
            if (tick == 2 && c.loadedAfterTwoTicks) video.OnLoaded()();  // the bookkeeping slot
            video.TimeUpdate(1.0f);
            seen.push_back(timeOuts);
        }
        EXPECT_EQ(seen, c.timeOutsAfterEachTick) << c.name;
        EXPECT_EQ(video.IsLoaded(), c.loadedAfterTwoTicks) << c.name;
    }
    // A new load waits afresh; a release stops the ticking for good.
    TestVideo video;
    int timeOuts = 0;
    video.SetTimeOutSeconds(2).SetOnTimeOut([&] { ++timeOuts; });
    video.Load();
    // A single tick equal to the limit is enough to time out. The second Load starts the wait
    // again, which gives the second time-out.
    video.TimeUpdate(2);
    video.Load();
    video.TimeUpdate(2);
    EXPECT_EQ(timeOuts, 2);
    video.Load();
    video.Release();
    video.TimeUpdate(5);
    EXPECT_EQ(timeOuts, 2);
    EXPECT_TRUE(video.IsRelease());
    // After Release the unit reports itself loaded too, although no loaded event was raised here.
    EXPECT_TRUE(video.IsLoaded());
}

TEST_F(AdUnits, CreateVideoReturnsNothingAndTheManagerTicksAnEmptyList) {
    Boot();
    GameObject* o = game->engine.CreateObject("Ads");
    AppAdsManager* manager = o->AddComponent<AppAdsManager>();
    for (auto type :
         {AppAdsManager::VideoType::Stamina, AppAdsManager::VideoType::Glory, AppAdsManager::VideoType::Help})
        EXPECT_EQ(manager->CreateVideo(type), nullptr);
    // The manager runs for three frames with no videos to tick, and its list must stay empty.
    game->Frames(3);
    EXPECT_TRUE(manager->Videos().empty());
}
