// The round as a player meets it: over the real content and the real scene flow, entered as the
// pre-game screen enters it.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoundSupport.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/HierarchyDump.h"
#include "engine/ui/Text.h"
#include "game/scenes/ingame/InGameAngry.h"
#include "game/scenes/ingame/InGameCharacter.h"
#include "game/scenes/ingame/InGameUIMain.h"
#include "game/scenes/ingameend/AppSceneInGameEnd.h"
#include "game/services/AnimatorHelper.h"

using namespace mirabelto;
using namespace mirabelto::game;
using ST = AppScene::SceneType;

namespace {

struct Round : ::testing::Test {
    test::RoundGame game;

    void SetUp() override {
        Random::Seed(5);
        ASSERT_TRUE(game.Boot());
        game.harness().ClearTrace();
    }
    // Into the round and through its countdown; the trace starts afresh. A way in that fails ends
    // the test there, reported, instead of letting it run on into a round that is not there (a
    // null round dereferenced would take the whole binary down and hide every later result).
    void Play() {
        enter();
        if (HasFatalFailure()) throw std::runtime_error("no round to test: the way into it failed");
    }
    // The round under test, with the same guard.
    InGameMain& main() {
        InGameMain* round = game.Main();
        if (!round) throw std::runtime_error("no round to test");
        return *round;
    }
    void enter() {
        ASSERT_TRUE(game.Enter());
        ASSERT_TRUE(game.RunUntilPlaying());
        game.harness().ClearTrace();
    }
    int playCount() { return game.harness().prefs.GetInt("InGame_PlayCount", 0); }
    std::size_t judged() { return game.Events("judge").size(); }
};

}  // namespace

// Ten right calls: each is judged on the press, plays the voice of its sex, raises the score by one,
// and the list handed on holds the ten characters in the order sorted.
TEST_F(Round, RightCallsRaiseTheScoreAndKeepTheOrderSorted) {
    Play();
    std::vector<InGameCharacterParam> sorted;
    std::vector<std::string> voices;
    for (int i = 0; i < 10; ++i) {
        const InGameCharacterParam front = game.Front()->Param();
        sorted.push_back(front);
        voices.push_back(front.Sex() == 1 ? "Voice_Ojisan" : "Voice_Obasan");
        // The finger down alone is the judgement; lifting it adds nothing.
        GameObject* button = game.engine().Find(game.Button(true));
        const Vec2 at = *game.ui().ScreenPointOf(*button);
        game.ui().PointerDown(at);
        EXPECT_EQ(judged(), std::size_t(i + 1));
        game.ui().PointerUp(at);
        EXPECT_EQ(judged(), std::size_t(i + 1));
        game.Frames(5);
    }
    EXPECT_EQ(main().Score().MyScore(), 10);
    EXPECT_EQ(main().Score().ScoreParam(), sorted);
    EXPECT_EQ(game.Texts("Score"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    const auto judges = game.Events("judge");
    for (std::size_t i = 0; i < judges.size(); ++i) {
        EXPECT_TRUE(judges[i]["right"].get<bool>());
        EXPECT_EQ(judges[i]["chara"], sorted[i].CharaId());
        EXPECT_EQ(judges[i]["sex"], sorted[i].Sex());
        EXPECT_EQ(judges[i]["button"], sorted[i].Sex() == 1 ? "Oji" : "Oba");
    }
    std::vector<std::string> effects = game.Effects();
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [](const std::string& e_) { return e_.rfind("Voice_O", 0) != 0; }),
                  effects.end());
    EXPECT_EQ(effects, voices);
    EXPECT_TRUE(game.Events("input").empty()) << "no right call locks anything";
}

// A wrong call: the character vanishes, the line steps on, the angry face of that character's sex
// shows, and for exactly 2 s no button, key, home or retry does anything while the clock runs on.
TEST_F(Round, AWrongCallLocksAllInputForTwoSeconds) {
    Play();
    const InGameCharacter* before = game.Front();
    const InGameCharacterParam judgedParam = before->Param();
    const bool man = before->IsOjisan();
    const double msBefore = main().Time().Milliseconds();
    ASSERT_TRUE(game.Press(game.Button(false)));
    const auto judges = game.Events("judge");
    ASSERT_EQ(judges.size(), 1u);
    EXPECT_FALSE(judges[0]["right"].get<bool>());
    EXPECT_EQ(judges[0]["chara"], judgedParam.CharaId());
    EXPECT_EQ(judges[0]["sex"], judgedParam.Sex());
    EXPECT_EQ(game.Effects().back(), man ? "Voice_AngryOjisan01" : "Voice_AngryObasan01");
    EXPECT_FALSE(before->IsAlive()) << "the character vanished at once";
    EXPECT_NE(game.Front(), before);
    EXPECT_EQ(main().Score().MyScore(), 0);
    EXPECT_EQ(game.harness().Events({"input"}), std::vector<std::string>{"input:off"});

    const double lockedAt = game.engine().Time();
    int frames = 0;
    while (game.harness().Events({"input"}).size() < 2) {
        for (const char* name : {"BtnOji", "BtnOba", "BtnHome", "BtnRetry"})
            EXPECT_FALSE(game.Press(name)) << name << " after " << frames << " frames";
        game.Key(frames % 2 ? "Left" : "Right");
        game.Frame();
        ASSERT_LT(++frames, 200);
    }
    EXPECT_NEAR(game.engine().Time() - lockedAt, 2.0, 1e-6);
    EXPECT_EQ(judged(), 1u);
    EXPECT_EQ(game.Current(), ST::InGame);
    EXPECT_FALSE(game.manager()->Moving());
    EXPECT_NEAR(main().Time().Milliseconds() - msBefore, 2000.0, 1000.0 / 60 + 1e-3) << "the clock ran on";
    EXPECT_EQ(main().Score().MyScore(), 0) << "the score is never lowered";
    EXPECT_TRUE(game.Press(game.Button(true)));
    EXPECT_EQ(judged(), 2u);
}

// Before the countdown has played through, nothing a player does counts: the buttons are not
// wired, the clock stands at 30 and the round's music has not started.
TEST_F(Round, PressesDuringTheCountdownDoNothing) {
    ASSERT_TRUE(game.Enter());
    auto music = [&] {
        for (const auto& e : game.Events("sound"))
            if (e["name"] == "BGM_InGame01") return true;
        return false;
    };
    int frames = 0;
    while (!main().Playing()) {
        if (frames % 10 == 0) {
            for (const char* name : {"BtnOji", "BtnOba", "BtnHome", "BtnRetry"}) game.Press(name);
            game.Key(frames % 20 ? "Left" : "Right");
            EXPECT_FALSE(music()) << "after " << frames << " frames";
        }
        game.Frame();
        ASSERT_LT(++frames, 400);
    }
    EXPECT_GT(frames, 180) << "the countdown lasts over 3 s";
    EXPECT_EQ(judged(), 0u);
    EXPECT_EQ(game.Current(), ST::InGame);
    EXPECT_FALSE(game.manager()->Moving());
    EXPECT_TRUE(game.Texts("Timer").empty()) << "still showing 30";
    EXPECT_EQ(main().Time().Milliseconds(), 0.0);
    // Once it is over the music begins and the same press is judged.
    EXPECT_TRUE(music());
    EXPECT_TRUE(game.Press(game.Button(true)));
    EXPECT_EQ(judged(), 1u);
}

// The arrow keys press the sorting buttons through the same hit-testing: Left is Oba, Right is Oji.
TEST_F(Round, ArrowKeysPressTheSortingButtons) {
    Play();
    std::vector<std::string> keys;
    while (keys.size() < 20) {
        const bool man = game.Front()->IsOjisan();
        keys.push_back(man ? "Right" : "Left");
        game.Key(keys.back());
        game.Frames(3);
    }
    const auto judges = game.Events("judge");
    ASSERT_EQ(judges.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(judges[i]["button"], keys[i] == "Left" ? "Oba" : "Oji") << i;
        EXPECT_TRUE(judges[i]["right"].get<bool>()) << i;
    }
    EXPECT_NE(std::count(keys.begin(), keys.end(), "Left"), 0);
    EXPECT_NE(std::count(keys.begin(), keys.end(), "Right"), 0);
}

// The round ends on the first frame with more than 29 s run: presses stop, the music stops,
// "Voice_Complete" plays and the shutter closes; a second after it has closed the end-of-round
// scene is asked for with the level and the characters sorted right.
TEST_F(Round, TheRoundEndsAfter29sAndMovesOnASecondAfterTheShutterCloses) {
    Play();
    game.Press(game.Button(true));
    game.Press(game.Button(true));
    const std::vector<InGameCharacterParam> sorted = main().Score().ScoreParam();
    ASSERT_EQ(sorted.size(), 2u);
    double previous = main().Time().Milliseconds();
    while (!main().IsEnd()) {
        previous = main().Time().Milliseconds();
        game.Frame();
        ASSERT_LT(previous, 31000.0);
    }
    EXPECT_LE(previous, 29000.0);
    EXPECT_GT(main().Time().Milliseconds(), 29000.0);
    EXPECT_EQ(game.Effects().back(), "Voice_Complete");
    EXPECT_EQ(game.Texts("Timer").back(), "0");
    const auto stops = game.Events("sound.stop");
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back()["name"], "BGM_InGame01");
    EXPECT_EQ(stops.back()["frame"], game.Events("sound").back()["frame"]);
    // The clock stands from here on; the buttons take taps but nothing is judged and nobody leaves.
    const double stopped = main().Time().Milliseconds();
    for (const char* name : {"BtnOji", "BtnOba", "BtnHome", "BtnRetry"}) game.Press(name);
    game.Frame();
    EXPECT_EQ(judged(), 2u);
    EXPECT_FALSE(game.manager()->Moving());

    InGameUIMain* ui = game.engine().Find("InGameUIMain")->GetComponent<InGameUIMain>();
    AnimatorHelper* shutter = AnimatorHelper::Get(&ui->Shutter()->gameObject());
    ASSERT_TRUE(game.harness().RunUntil([&] { return shutter->normalizedTime() >= 1.0f; }, 120));
    const double closed = game.engine().Time();
    ASSERT_TRUE(game.harness().RunUntil([&] { return game.manager()->Moving(); }, 200));
    // The shutter's callback comes the frame after its closed pose; the wait is 1.0 s from there.
    EXPECT_GE(game.engine().Time() - closed, 1.0 - 1e-6);
    EXPECT_LE(game.engine().Time() - closed, 1.0 + 1.0 / 60 + 1e-6);
    EXPECT_EQ(main().Time().Milliseconds(), stopped);

    ASSERT_TRUE(game.harness().RunUntil([&] { return game.Settled(); }));
    ASSERT_EQ(game.Current(), ST::InGameEnd);
    ASSERT_NE(AppSceneInGameEnd::Instance(), nullptr);
    EXPECT_EQ(AppSceneInGameEnd::Instance()->Level(), AppGame::Level::Easy);
    EXPECT_EQ(AppSceneInGameEnd::Instance()->ScoreParams(), sorted);
}

// Every round counts its play when it is built, retried rounds too; home leaves without saving
// anything more.
TEST_F(Round, RetryCountsAnotherPlayAndHomeLeavesWithNoArguments) {
    Play();
    EXPECT_EQ(playCount(), 1);
    ASSERT_TRUE(game.Press("BtnRetry"));
    ASSERT_TRUE(game.harness().RunUntil([&] { return game.Settled(); }));
    EXPECT_EQ(game.Current(), ST::InGame);
    EXPECT_EQ(playCount(), 2);
    EXPECT_EQ(AppSceneInGame::Instance()->Level(), AppGame::Level::Easy);
    // Analytics hears of each play: the play-count event, and the milestone of the new count.
    int playEvents = 0;
    std::vector<int> milestones;
    for (const auto& a : game.Events("analytics")) {
        playEvents += a["name"] == "user_layer_play_count";
        if (a["name"] == "CustomEvents") milestones.push_back(a["value"]);
    }
    EXPECT_EQ(playEvents, 1) << "the first round's was before the trace began";
    EXPECT_EQ(milestones, std::vector<int>{2});
    // The new round counts down again before anything is judged.
    EXPECT_FALSE(main().Playing());
    ASSERT_TRUE(game.RunUntilPlaying());

    ASSERT_TRUE(game.Press("BtnHome"));
    ASSERT_TRUE(game.harness().RunUntil([&] { return game.Settled(); }));
    EXPECT_EQ(game.Current(), ST::Home);
    EXPECT_EQ(game.manager()->Entry(ST::Home)->args, nullptr);
    EXPECT_EQ(playCount(), 2);
    EXPECT_EQ(AppSceneInGame::Instance(), nullptr);
}

// Home pressed in the last frames ends the round there: its clock stops, its end never comes
// during the move (no "Voice_Complete", the title music left playing), and the game lands on Home
// with nothing broken and no end-of-round.
TEST_F(Round, HomeAtTheBellEndsTheRoundAndBreaksNothing) {
    Play();
    ASSERT_TRUE(game.harness().RunUntil(
        [&] { return main().Time().Milliseconds() > 29000.0 - 3 * 1000.0 / 60; }, 2000));
    ASSERT_TRUE(game.Press("BtnHome"));
    ASSERT_TRUE(game.manager()->Moving());
    ASSERT_TRUE(game.harness().RunUntil([&] { return game.Settled(); }));
    game.Frames(180);
    EXPECT_EQ(game.Current(), ST::Home);
    std::vector<std::string> effects = game.Effects();
    EXPECT_EQ(std::find(effects.begin(), effects.end(), "Voice_Complete"), effects.end())
        << "the round ended during the move";
    for (const auto& s : game.Events("sound.stop")) EXPECT_NE(s["name"], "BGM_Title01") << "Home is silent";
    for (const auto& s : game.Events("scene.loaded")) EXPECT_NE(s["name"], "InGameEnd");
    EXPECT_EQ(AppSceneInGameEnd::Instance(), nullptr);
    EXPECT_EQ(game.Errors(), std::vector<std::string>{});
    EXPECT_EQ(playCount(), 1);
}

// A minute in the background in mid-round leaves the time left as it was.
TEST_F(Round, PausingForAMinuteLeavesTheRemainingTime) {
    Play();
    game.Frames(12 * 60);
    const double ms = main().Time().Milliseconds();
    const int remain = main().Time().RemainTime();
    game.engine().SendApplicationPause(true);
    game.Frames(60 * 60);
    EXPECT_EQ(main().Time().Milliseconds(), ms);
    EXPECT_EQ(main().Time().RemainTime(), remain);
    EXPECT_FALSE(main().IsEnd());
    game.engine().SendApplicationPause(false);
    game.Frames(60);
    EXPECT_NEAR(main().Time().Milliseconds() - ms, 1000.0, 1e-3);
}

// The play screen's line stands where its slot table says, as the dump writes it back.
TEST_F(Round, TheDumpReadsBackTheLinesSlotTable) {
    Play();
    const GameObject& container = main().Charas()->gameObject();
    const auto dump = DumpObject(container);
    ASSERT_EQ(dump["children"].size(), container.children().size());
    int slot = 0;
    for (const auto& chara : main().Charas()->Charas()) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        std::size_t k = 0;
        while (k < container.children().size() && container.child(k) != &chara->gameObject()) ++k;
        ASSERT_LT(k, container.children().size());
        const auto& node = dump["children"][k];
        const Vec3 want = InGameCharacter::SlotPosition(slot, chara->Height());
        EXPECT_EQ(node["transform"]["pos"].get<std::vector<float>>(),
                  (std::vector<float>{want.x, want.y, want.z}));
        const float s = InGameCharacter::SlotScale(slot);
        EXPECT_EQ(node["transform"]["scale"].get<std::vector<float>>(), (std::vector<float>{s, s, 1}));
        EXPECT_EQ(node["rect"]["rectSize"].get<std::vector<float>>(), (std::vector<float>{800, 1040}));
        ++slot;
    }
    EXPECT_EQ(slot, InGameCharacters::Limit);
}

// A level without characters cannot be played: it is said clearly, no play is counted, no banner
// comes, and the game goes back to Home instead of starting a round. An empty table, and a move
// that carries no level at all (there is no table for level 0).
TEST(RoundWithoutCharacters, GoesBackHomeSayingSo) {
    struct Case {
        const char* name;
        const char* level1;
        std::optional<AppGame::Level> level;
        const char* table;
    };
    for (const Case& c : {Case{"EmptyTable", R"({ "param": [] })", AppGame::Level::Easy, "Level_1"},
                          Case{"NoLevelGiven", nullptr, std::nullopt, "Level_0"}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.level1) dir.Write("ScriptableObject/Level_1.json", c.level1);
        test::RoundGame game({dir.str()});
        ASSERT_TRUE(game.Boot());
        game.harness().ClearTrace();
        SceneArgsPtr args;
        if (c.level) args = std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, *c.level));
        game.manager()->Next(ST::InGame, args);
        ASSERT_TRUE(game.harness().RunUntil([&] { return game.Settled() && game.Current() == ST::Home; }));
        game.Frames(300);
        EXPECT_EQ(game.Current(), ST::Home);
        EXPECT_EQ(game.harness().Events({"scene.start"}),
                  (std::vector<std::string>{"scene.start:InGame", "scene.start:Home"}));
        const auto errors = game.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.table), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("back to Home"), std::string::npos) << errors[0];
        EXPECT_EQ(game.harness().prefs.GetInt("InGame_PlayCount", 0), 0);
        EXPECT_TRUE(game.Events("judge").empty());
        // The round set up no banner (Home, back again, may set up its own).
        long started = -1;
        for (const auto& l : game.Events("scene.start"))
            if (l["name"] == "InGame") started = l["frame"];
        for (const auto& a : game.Events("ad")) {
            if (a["frame"].get<long>() <= started) {
                EXPECT_NE(a["op"], "setup") << a.dump();
            }
        }
    }
}

// Characters whose pictures the atlas lacks stand in line without a picture; the round goes on
// and judges them like any other.
TEST(RoundWithUnknownCharacters, GoesOnWithoutTheirPictures) {
    test::TempDir dir;
    dir.Write("ScriptableObject/Level_1.json",
              R"({ "param": [ { "charaid": 98, "sex": 1, "voice": "Voice_Ojisan" },
                              { "charaid": 99, "sex": 2, "voice": "Voice_Obasan" } ] })");
    test::RoundGame game({dir.str()});
    ASSERT_TRUE(game.Boot());
    ASSERT_TRUE(game.Enter());
    ASSERT_TRUE(game.RunUntilPlaying());
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(game.Press(game.Button(true)));
        game.Frames(3);
    }
    EXPECT_EQ(game.Main()->Score().MyScore(), 6);
    for (const auto& j : game.Events("judge")) {
        EXPECT_TRUE(j["right"].get<bool>());
        EXPECT_EQ(j["chara"].get<int>(), j["sex"].get<int>() == 1 ? 98 : 99);
    }
    EXPECT_EQ(game.Front()->CharaImg()->sprite(), nullptr);
}
