#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiTestSupport.h"
#include "game/scenes/ingame/InGameCharacter.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "mirabelto/BuildConfig.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {

constexpr float Dt = 1.0f / 60.0f;

struct Row {
    int id, sex;
};

std::string table(const std::vector<Row>& rows_) {
    std::string out = R"({ "param": [)";
    for (std::size_t i = 0; i < rows_.size(); ++i)
        out += (i ? "," : "") + std::string(R"({ "charaid": )") + std::to_string(rows_[i].id) +
               R"(, "sex": )" + std::to_string(rows_[i].sex) + R"(, "voice": "Voice_Test" })";
    return out + "] }";
}

// A line over the real content, with Level_1 replaced by a fixture table when one is given.
struct Line : ::testing::Test {
    test::TempDir dir;
    std::unique_ptr<test::GameHarness> game;
    InGameCharacters* line = nullptr;

    bool Start(const std::string& level1_ = "", AppGame::Level level_ = AppGame::Level::Easy) {
        if (!level1_.empty()) dir.Write("ScriptableObject/Level_1.json", level1_);
        game = std::make_unique<test::GameHarness>(std::vector<std::string>{dir.str()});
        Random::Seed(11);
        GameObject* obj = game->engine.CreateObject("Line", nullptr, true);
        line = obj->AddComponent<InGameCharacters>();
        return line->SetUp(level_);
    }
    InGameCharacter* at(std::size_t i_) const { return line->Charas().at(i_).Get(); }
    std::vector<InGameCharacter*> queue() const {
        std::vector<InGameCharacter*> out;
        for (const auto& c : line->Charas()) out.push_back(c.Get());
        return out;
    }
    // One frame of the round: the line steps, then the engine runs (falls resume).
    void Frame() {
        line->DoUpdate(Dt);
        game->Frame();
    }
    static Vec3 Pos(const InGameCharacter* c_) { return c_->transform().localPosition(); }
    static float Scale(const InGameCharacter* c_) { return c_->transform().localScale().x; }
    static Vec3 Slot(int i_) { return InGameCharacter::SlotPosition(i_, 1040.0f); }
};

}  // namespace

// The slot table in single precision for the template's height, and the line standing in it
// from the real content: seven characters, slot i at scale s(i) and depth i - 10, belts shown.
TEST_F(Line, SevenCharactersStandInTheSlotTable) {
    const struct {
        float scale, yOverH, depth;
    } slots[] = {{0.35f, 0, -10},       {0.312f, 0.1225f, -9}, {0.274f, 0.2317f, -8}, {0.236f, 0.3276f, -7},
                 {0.198f, 0.4102f, -6}, {0.16f, 0.4795f, -5},  {0.122f, 0.5355f, -4}, {0.084f, 0.5782f, -3}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(InGameCharacter::SlotScale(i), slots[i].scale);
        const Vec3 p = InGameCharacter::SlotPosition(i, 1000.0f);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_NEAR(p.y / 1000.0f, slots[i].yOverH, 0.00006f);
        EXPECT_EQ(p.z, slots[i].depth);
    }

    ASSERT_TRUE(Start());
    EXPECT_TRUE(line->Ready());
    ASSERT_EQ(line->Charas().size(), std::size_t(InGameCharacters::Limit));
    ASSERT_EQ(line->CharasPool().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        InGameCharacter* c = at(std::size_t(i));
        ASSERT_TRUE(c);
        EXPECT_EQ(c, line->CharasPool()[std::size_t(i)].Get()) << "pool in creation order";
        EXPECT_EQ(c->Height(), 1040.0f);
        EXPECT_EQ(Pos(c), Slot(i));  // exactly, as the table gives it
        EXPECT_EQ(Scale(c), InGameCharacter::SlotScale(i));
        EXPECT_EQ(&c->gameObject().parent()->transform(), &line->transform());
        ASSERT_TRUE(c->CharaImg() && c->BeltImg());
        EXPECT_TRUE(c->CharaImg()->sprite()) << "picture normal_" << c->Param().CharaId();
        EXPECT_EQ(c->CharaImg()->sprite()->name(), "normal_" + std::to_string(c->Param().CharaId()));
        EXPECT_EQ(c->CharaImg()->sortingLayer(), "Main");
        EXPECT_TRUE(c->BeltImg()->enabled());
        EXPECT_EQ(c->BeltImg()->sortingLayer(), "Main");
    }
    // Everyone stands on the target already: a frame of stepping moves no one.
    Frame();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Pos(at(std::size_t(i))), Slot(i));
}

// Sprite displays draw back to front: slot 6 first, the front last, each belt just behind its own
// character's ground shadow and the shadow just behind the character, a leaving character (without
// belt or shadow) in front of them all.
TEST_F(Line, DepthOrdersTheDrawingBackToFront) {
    ASSERT_TRUE(Start(table({{1, 1}})));
    test::RecordingRenderDevice device;
    game->engine.SetService<RenderDevice>(&device);
    auto bottoms = [&](const std::string& texture_) {
        std::vector<float> out;
        for (const auto& d : device.drawn)
            if (d.texture.find(texture_) != std::string::npos)
                out.push_back(std::max(
                    {d.quad.corners[0].y, d.quad.corners[1].y, d.quad.corners[2].y, d.quad.corners[3].y}));
        return out;
    };
    game->Frame();
    ASSERT_EQ(device.drawn.size(), 21u);
    // From whichever set each slot's size takes (the front one is shown larger than 1x).
    const char* const perSlot[] = {"Img/InGame/Belt", "Common/GroundShadow", "SpriteAtlas/InGame"};
    for (std::size_t k = 0; k < 21; ++k)
        EXPECT_NE(device.drawn[k].texture.find(perSlot[k % 3]), std::string::npos) << k;
    const std::vector<float> pictures = bottoms("SpriteAtlas/InGame");
    ASSERT_EQ(pictures.size(), 7u);
    for (std::size_t k = 1; k < 7; ++k) EXPECT_GT(pictures[k], pictures[k - 1]) << "further down the screen";

    InGameCharacter* leaving = line->JudgeOji();
    ASSERT_TRUE(leaving);
    game->Frame();
    ASSERT_GE(device.drawn.size(), 1u);
    EXPECT_NE(device.drawn.back().texture.find("SpriteAtlas/InGame"), std::string::npos);
    EXPECT_EQ(device.drawn.size(), 22u)
        << "seven in line with belts and shadows, and the leaving one without";
    game->engine.SetService<RenderDevice>(&game->renderer);
}

// A judgement refills the line before the verdict and everyone steps one slot forward, linearly
// over 0.1 s; a press during a step first puts every stepping character on its previous target.
TEST_F(Line, JudgingStepsTheLineAndAPressMidStepJumpsToThePreviousTarget) {
    ASSERT_TRUE(Start(table({{1, 1}})));
    const std::vector<InGameCharacter*> before = queue();
    InGameCharacter* judged = line->JudgeOji();
    ASSERT_EQ(judged, before[0]);
    std::vector<InGameCharacter*> now = queue();
    ASSERT_EQ(now.size(), 7u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(now[std::size_t(i)], before[std::size_t(i + 1)]);
    InGameCharacter* newcomer = now[6];
    EXPECT_EQ(line->CharasPool().size(), 8u) << "the judged one was still active: an eighth object";
    EXPECT_EQ(newcomer, line->CharasPool()[7].Get());
    EXPECT_EQ(Pos(newcomer), (Vec3{Slot(7).x, Slot(7).y, Slot(6).z})) << "behind the line, at its new depth";
    EXPECT_EQ(Scale(newcomer), InGameCharacter::SlotScale(7));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pos(now[std::size_t(i)]), (Vec3{0, Slot(i + 1).y, Slot(i).z})) << i;

    // Linear in frame time: halfway after three frames, on the slot after six (0.1 s).
    const struct {
        int frames;
        float t;
    } steps[] = {{1, 1.0f / 6.0f}, {2, 2.0f / 6.0f}, {3, 0.5f}, {6, 1.0f}};
    int done = 0;
    for (const auto& s : steps) {
        while (done < s.frames) {
            line->DoUpdate(Dt);
            ++done;
        }
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << s.frames << " slot " << i);
            const float from = Slot(i + 1).y, to = Slot(i).y;
            const float sFrom = InGameCharacter::SlotScale(i + 1), sTo = InGameCharacter::SlotScale(i);
            EXPECT_NEAR(Pos(now[std::size_t(i)]).y, from + (to - from) * s.t, 0.01f);
            EXPECT_NEAR(Scale(now[std::size_t(i)]), sFrom + (sTo - sFrom) * s.t, 1e-5f);
            if (s.t == 1.0f) {
                EXPECT_EQ(Pos(now[std::size_t(i)]), Slot(i));
            }
        }
        if (s.frames == 3) {
            // Pressed mid-step: the new front is the one that was second, even while it moves.
            const std::vector<InGameCharacter*> mid = queue();
            EXPECT_EQ(line->JudgeOji(), mid[0]);
            now = queue();
            for (int i = 0; i < 6; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(now[std::size_t(i)], mid[std::size_t(i + 1)]);
                EXPECT_EQ(Pos(now[std::size_t(i)]), (Vec3{0, Slot(i + 1).y, Slot(i).z}));
                EXPECT_EQ(Scale(now[std::size_t(i)]), InGameCharacter::SlotScale(i + 1));
            }
            EXPECT_EQ(Pos(now[6]), (Vec3{0, Slot(7).y, Slot(6).z}));
            done = 0;  // a fresh step from here
        }
    }
}

// Oji is right for a man and Oba for anyone else (sex 2, and any value but 1). A right call
// returns the character and lets it fall; a wrong one returns nothing and it vanishes at once.
TEST_F(Line, TheVerdictByButtonAndSex) {
    const struct {
        int sex;
        bool oji, right;
    } cases[] = {{1, true, true},  {1, false, false}, {2, false, true}, {2, true, false},
                 {3, false, true}, {3, true, false},  {0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sex " << c.sex << (c.oji ? " Oji" : " Oba"));
        ASSERT_TRUE(Start(table({{4, c.sex}})));
        EXPECT_EQ(line->IsOjisanNext(), c.sex == 1);
        InGameCharacter* front = at(0);
        EXPECT_EQ(line->Front(), front);
        EXPECT_EQ(line->Charas().size(), 7u) << "IsOjisanNext takes no one out";
        InGameCharacter* got = c.oji ? line->JudgeOji() : line->JudgeOba();
        EXPECT_EQ(got, c.right ? front : nullptr);
        EXPECT_EQ(line->Charas().size(), 7u);
        EXPECT_NE(at(0), front);
        EXPECT_FALSE(front->BeltImg()->enabled());
        EXPECT_EQ(front->IsAlive(), c.right);
        if (c.right) {
            EXPECT_EQ(Pos(front).z, InGameCharacter::DEPTH_LEAVING);
            EXPECT_EQ(front->Param(), InGameCharacterParam(4, c.sex, "Voice_Test"));
        }
        game.reset();
    }
}

// The fall: nothing moves in the frame of the call; from the next one the character drifts 7
// units a frame (right for a man, left for anyone else, sex 3 too) and drops 60 T + 0.5 g (2T)^2 a frame, T
// the frame time summed since the fall began; the first frame that finds it at or below -1000
// deactivates it. From slot 0 that is 42 moves and the deactivation on the 43rd frame.
TEST_F(Line, AFallDriftsSidewaysEachFrameAndDropsFasterAndFaster) {
    for (int sex : {1, 2, 3}) {
        SCOPED_TRACE(sex);
        ASSERT_TRUE(Start(table({{6, sex}})));
        InGameCharacter* c = at(0);
        ASSERT_EQ(sex == 1 ? line->JudgeOji() : line->JudgeOba(), c);
        const float side = sex == 1 ? 7.0f : -7.0f;
        EXPECT_EQ(Pos(c), (Vec3{0, 0, -20}));
        const float drops[] = {1.0054478f, 2.0217911f, 3.0490300f};  // 60T + 19.612 T^2, T = k / 60
        float lastDrop = 0;
        for (int k = 1; k <= 42; ++k) {
            SCOPED_TRACE(k);
            const float before = Pos(c).y;
            game->Frame();
            ASSERT_TRUE(c->IsAlive());
            EXPECT_FLOAT_EQ(Pos(c).x, side * float(k));
            EXPECT_EQ(Pos(c).z, -20.0f);
            const float drop = before - Pos(c).y;
            if (k <= 3) {
                EXPECT_NEAR(drop, drops[k - 1], 1e-4f);
            }
            EXPECT_GT(drop, lastDrop) << "each drop is larger";
            lastDrop = drop;
        }
        EXPECT_LT(Pos(c).y, -1000.0f);
        game->Frame();
        EXPECT_FALSE(c->IsAlive());
        game.reset();
    }
}

// Five quick right calls: each finds every object in line or falling, so the pool grows by one a
// call; once the falls are over the next call reuses the earliest-created free object.
TEST_F(Line, FiveQuickRightCallsGrowThePoolAndALaterCallReusesTheEarliest) {
    ASSERT_TRUE(Start(table({{2, 1}})));
    std::vector<InGameCharacter*> judged;
    for (int k = 1; k <= 5; ++k) {
        judged.push_back(line->JudgeOji());
        ASSERT_TRUE(judged.back());
        EXPECT_EQ(line->CharasPool().size(), std::size_t(7 + k));
        Frame();
    }
    EXPECT_TRUE(game->RunUntil(
        [&] {
            for (auto* j : judged)
                if (j->IsAlive()) return false;
            return true;
        },
        60));
    InGameCharacter* original = line->CharasPool()[0].Get();
    EXPECT_EQ(judged[0], original);
    EXPECT_NE(line->JudgeOji(), nullptr);
    EXPECT_EQ(line->CharasPool().size(), 12u);
    EXPECT_EQ(line->Charas().back().Get(), original) << "the earliest-created free object";
    EXPECT_TRUE(original->IsAlive());
    EXPECT_TRUE(original->BeltImg()->enabled());
    EXPECT_EQ(Pos(original), (Vec3{0, Slot(7).y, Slot(6).z})) << "reborn behind the line";
}

// Wrong calls only: each vanished character is free again by the next call, so the pool stays at
// the eight objects of the first judgement.
TEST_F(Line, WrongCallsOnlyKeepThePoolAtEight) {
    ASSERT_TRUE(Start(table({{2, 1}})));
    for (int k = 0; k < 12; ++k) {
        InGameCharacter* front = at(0);
        EXPECT_EQ(line->JudgeOba(), nullptr);
        EXPECT_FALSE(front->IsAlive());
        EXPECT_EQ(line->CharasPool().size(), 8u) << k;
        if (k % 2) Frame();
    }
    int alive = 0;
    for (const auto& c : line->CharasPool()) alive += c->IsAlive();
    EXPECT_EQ(alive, 7);
}

// The tutorial's call: the front leaves as a right call would, whatever its sex, and the line is
// refilled. A table of one row fills the line with that one character, now and later.
TEST_F(Line, TutorialPerformanceSendsTheFrontOffAsIfSortedRight) {
    ASSERT_TRUE(Start(table({{9, 2}})));
    for (int k = 0; k < 3; ++k) {
        InGameCharacter* front = at(0);
        line->TutorialPerformance();
        EXPECT_TRUE(front->IsAlive());
        EXPECT_FALSE(front->BeltImg()->enabled());
        EXPECT_EQ(Pos(front).z, -20.0f);
        EXPECT_EQ(line->Charas().size(), 7u);
        Frame();
        EXPECT_EQ(Pos(front).x, -7.0f) << "a woman falls to the left";
    }
    for (const auto& c : line->CharasPool()) EXPECT_EQ(c->Param(), InGameCharacterParam(9, 2, "Voice_Test"));
}

// Every row can be drawn, the last one too, and the draw follows the shared seed.
TEST_F(Line, DrawsReachEveryRowAndFollowTheSeed) {
    const std::string rows = table({{1, 1}, {6, 2}, {3, 1}});
    auto draws = [&] {
        EXPECT_TRUE(Start(rows));
        std::vector<int> ids;
        for (int k = 0; k < 40; ++k) {
            ids.push_back(line->Charas().back()->Param().CharaId());
            line->JudgeOba();
        }
        game.reset();
        return ids;
    };
    const std::vector<int> first = draws();
    for (int id : {1, 6, 3}) EXPECT_NE(std::find(first.begin(), first.end(), id), first.end()) << id;
    EXPECT_EQ(draws(), first);
}

// A level whose table is missing or has no rows leaves the line empty and says so; nothing made,
// and every call on the empty line is harmless.
TEST_F(Line, AMissingOrEmptyTableIsReportedAndTheEmptyLineIsHarmless) {
    const struct {
        const char* level1;
        AppGame::Level level;
    } cases[] = {{R"({ "param": [] })", AppGame::Level::Easy},
                 {R"({ "rows": [ { "charaid": 1, "sex": 1, "voice": "" } ] })", AppGame::Level::Easy},
                 {R"({ "param": [ { "charaid": "x" } ] })", AppGame::Level::Easy},
                 {"", AppGame::Level(3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level1);
        EXPECT_FALSE(Start(c.level1, c.level));
        EXPECT_FALSE(line->Ready());
        EXPECT_TRUE(line->Charas().empty());
        EXPECT_TRUE(line->CharasPool().empty());
        EXPECT_EQ(line->JudgeOji(), nullptr);
        EXPECT_EQ(line->JudgeOba(), nullptr);
        EXPECT_FALSE(line->IsOjisanNext());
        EXPECT_EQ(line->Front(), nullptr);
        line->TutorialPerformance();
        Frame();
        EXPECT_TRUE(line->CharasPool().empty());
        game.reset();
    }
}

// A character whose picture is not in the atlas stands in line with its belt and no picture,
// with one log line each time one is set up; the line goes on.
TEST_F(Line, AnUnknownCharacterHasNoPictureAndALogLine) {
    test::LogLines enableLog;  // the harness keeps the trace, where the log lines go
    ASSERT_TRUE(Start(table({{99, 1}})));
    auto lines = [&] {
        int n = 0;
        for (const auto& l : game->TraceLines())
            n += l.value("ev", "") == "log" && l.value("text", "").find("normal_99") != std::string::npos;
        return n;
    };
    // The lines go to the diagnostic log, compiled out of release builds.
    const int perSetup = mirabelto::build::DebugLog ? 1 : 0;
    EXPECT_EQ(lines(), 7 * perSetup);
    for (const auto& c : line->Charas()) {
        EXPECT_FALSE(c->CharaImg()->sprite());
        EXPECT_TRUE(c->BeltImg()->enabled());
    }
    EXPECT_TRUE(line->JudgeOji());
    EXPECT_EQ(lines(), 8 * perSetup);
    EXPECT_EQ(line->Charas().size(), 7u);
}
