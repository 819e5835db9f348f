// Whole rounds played by the autoplayer through the real UI, read back from the trace.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoundSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/run/AutoPlayer.h"
#include "support/RoundTrace.h"

using namespace mirabelto;
using namespace mirabelto::game;
using ST = AppScene::SceneType;

namespace {

// One round from entering it to the end-of-round scene, under the given mode.
struct Played {
    test::RoundReport round;
    std::vector<nlohmann::json> presses;
    int score = 0;
    double firstJudge = -1;
};

Played playRound(AutoPlayer::Mode mode_, std::uint64_t seed_) {
    Played out;
    test::RoundGame game;
    Random::Seed(seed_);
    EXPECT_TRUE(game.Boot());
    InstallAutoPlayer(game.engine(), mode_);
    game.harness().ClearTrace();
    EXPECT_TRUE(game.Enter());
    int last = 0;
    EXPECT_TRUE(game.harness().RunUntil(
        [&] {
            if (game.Main()) last = game.Main()->Score().MyScore();
            return game.Settled() && game.Current() == ST::InGameEnd;
        },
        60 * 40));
    out.score = last;
    const auto rounds = test::CheckRounds(game.harness().TraceLines());
    EXPECT_EQ(rounds.size(), 1u);
    if (!rounds.empty()) out.round = rounds[0];
    out.presses = game.Events("autoplay");
    const auto judges = game.Events("judge");
    if (!judges.empty()) out.firstJudge = judges.front()["t"].get<double>();
    return out;
}

std::string problems(const test::RoundReport& r_) {
    std::string all;
    for (const auto& p : r_.problems) all += p + "\n";
    return all;
}

}  // namespace

TEST(RoundAutoplay, EachModePlaysAWholeRoundThroughTheButtons) {
    struct Case {
        AutoPlayer::Mode mode;
        const char* name;
    };
    for (const Case c : {Case{AutoPlayer::Mode::Right, "right"}, Case{AutoPlayer::Mode::Wrong, "wrong"},
                         Case{AutoPlayer::Mode::Mixed, "mixed"}}) {
        SCOPED_TRACE(c.name);
        const Played p = playRound(c.mode, 17);
        EXPECT_TRUE(p.round.problems.empty()) << problems(p.round);
        EXPECT_TRUE(p.round.ended);
        EXPECT_TRUE(p.round.movedOn);
        EXPECT_EQ(p.score, p.round.rights);
        // Never two presses within a quarter of a second of game time.
        for (std::size_t i = 1; i < p.presses.size(); ++i)
            ASSERT_GE(p.presses[i]["t"].get<double>() - p.presses[i - 1]["t"].get<double>(), 0.25 - 1e-3)
                << i;
        // It presses all through the 3.3 s countdown, and nothing it does there is judged (the
        // checks above); on the round's screen it only ever presses the sorting buttons.
        int early = 0;
        for (const auto& press : p.presses) {
            EXPECT_TRUE(press["press"] == "BtnOji" || press["press"] == "BtnOba") << press.dump();
            early += press["t"].get<double>() < p.firstJudge;
        }
        EXPECT_GE(early, 12);
        switch (c.mode) {
            case AutoPlayer::Mode::Right:
                EXPECT_EQ(p.round.wrongs, 0);
                EXPECT_GE(p.round.rights, 115);  // 29 s of running at four presses a second
                break;
            case AutoPlayer::Mode::Wrong:
                EXPECT_EQ(p.round.rights, 0);
                // Each call costs its 2 s lock, and the press due as it lifts is heard: one call
                // every 2 s of the 29 s.
                EXPECT_GE(p.round.wrongs, 14);
                EXPECT_LE(p.round.wrongs, 15);
                break;
            case AutoPlayer::Mode::Mixed:
                EXPECT_GT(p.round.rights, 0);
                EXPECT_GT(p.round.wrongs, 0);
                break;
        }
    }
}

// Mixed play over many calls is right about four times in five, and a seed repeats its round.
TEST(RoundAutoplay, MixedIsRightFourTimesInFiveAndRepeatsWithItsSeed) {
    int rights = 0, wrongs = 0;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const Played p = playRound(AutoPlayer::Mode::Mixed, seed);
        rights += p.round.rights;
        wrongs += p.round.wrongs;
    }
    // Counted per call, not per round: a wrong call takes eight presses' time away.
    const double share = double(rights) / double(rights + wrongs);
    EXPECT_GT(share, 0.72) << rights << " right, " << wrongs << " wrong";
    EXPECT_LT(share, 0.88) << rights << " right, " << wrongs << " wrong";
    const Played a = playRound(AutoPlayer::Mode::Mixed, 9), b = playRound(AutoPlayer::Mode::Mixed, 9);
    EXPECT_EQ(a.round.rights, b.round.rights);
    EXPECT_EQ(a.round.wrongs, b.round.wrongs);
    EXPECT_EQ(a.presses, b.presses);
}

TEST(RoundAutoplay, ModesByName) {
    EXPECT_EQ(AutoPlayer::ParseMode("right"), AutoPlayer::Mode::Right);
    EXPECT_EQ(AutoPlayer::ParseMode("wrong"), AutoPlayer::Mode::Wrong);
    EXPECT_EQ(AutoPlayer::ParseMode("mixed"), AutoPlayer::Mode::Mixed);
    EXPECT_EQ(AutoPlayer::ParseMode("Mixed"), std::nullopt);
    EXPECT_EQ(AutoPlayer::ParseMode(""), std::nullopt);
}

// Away from the round it presses the way on: the first of its buttons that is showing and that a
// tap would reach, after a second's look at it (and another look before each further press); a
// button under a cover is passed over, and one that comes back into view is looked at afresh.
TEST(RoundAutoplay, OnOtherScreensItPressesTheFirstReachableWayOnAfterALook) {
    test::RoundGame game;
    ASSERT_TRUE(game.Boot());
    GameObject* canvas = AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::Main, ST::Home);
    ASSERT_NE(canvas, nullptr);
    std::map<std::string, int> clicks;
    auto button = [&](const std::string& name_, Vec2 pos_) {
        GameObject* b = game.engine().CreateObject(name_, nullptr, true);
        b->SetParent(canvas, false);
        b->rectTransform()->SetAnchoredPosition(pos_).SetSizeDelta({200, 100});
        b->AddComponent<Image>();
        b->AddComponent<Button>()->AddListener([&clicks, name_] { ++clicks[name_]; });
        return b;
    };
    button("BtnStart", {0, -200});
    GameObject* next = button("BtnNext", {0, 200});
    InstallAutoPlayer(game.engine(), AutoPlayer::Mode::Right);
    using Clicks = std::map<std::string, int>;
    // 50 frames are less than the look, 130 hold two looks and a bit: presses come on frames 61
    // and 121 after a button is first seen.
    game.Frames(50);
    EXPECT_EQ(clicks, Clicks{}) << "pressed before it had been looked at";
    game.Frames(80);
    EXPECT_EQ(clicks, (Clicks{{"BtnNext", 2}})) << "BtnNext comes before BtnStart";

    // A picture over BtnNext: a tap there would not reach it, so BtnStart is the way on, looked at
    // from now.
    GameObject* cover = game.engine().CreateObject("Cover", nullptr, true);
    cover->SetParent(canvas, false);
    cover->rectTransform()->SetAnchoredPosition({0, 200}).SetSizeDelta({300, 200});
    cover->AddComponent<Image>();
    game.Frames(50);
    EXPECT_EQ(clicks, (Clicks{{"BtnNext", 2}}));
    game.Frames(80);
    EXPECT_EQ(clicks, (Clicks{{"BtnNext", 2}, {"BtnStart", 2}}));
    // Uncovered, BtnNext is first again, and new to the eye.
    cover->SetActive(false);
    game.Frames(50);
    EXPECT_EQ(clicks, (Clicks{{"BtnNext", 2}, {"BtnStart", 2}}));
    game.Frames(80);
    EXPECT_EQ(clicks, (Clicks{{"BtnNext", 4}, {"BtnStart", 2}}));
    next->SetActive(false);
    game.Frames(130);
    EXPECT_EQ(clicks, (Clicks{{"BtnNext", 4}, {"BtnStart", 4}}));
    for (const auto& p : game.Events("autoplay")) EXPECT_TRUE(p["reached"].get<bool>()) << p.dump();
}
