#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoundPartsSupport.h"
#include "engine/ui/Text.h"
#include "game/scenes/ingame/InGameScore.h"
#include "game/scenes/ingame/InGameTime.h"
#include "game/services/AppSound.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {

struct Clock : test::RoundParts {
    InGameTime time;
    Text* label = nullptr;

    void SetUp() override {
        RoundParts::SetUp();
        GameObject* obj = game.engine.CreateObject("Timer", nullptr, true);
        label = obj->AddComponent<Text>();
        time.SetLabel(label);
        time.Setup();
    }
    // One frame of the round: the engine steps, then the round shows the clock.
    void Tick(float dt_) {
        Frame(dt_);
        time.DispUpdate();
    }
    void Ticks(int n_, float dt_) {
        for (int i = 0; i < n_; ++i) Tick(dt_);
    }
};

// Frame times that are exact in binary, so "29.0 s" means exactly that.
constexpr float Quarter = 0.25f;

}  // namespace

TEST_F(Clock, ShowsWholeSecondsLeftAtTheEdges) {
    struct Case {
        const char* name;
        int quarters;  // frames of 0.25 s after Start
        float extra;   // one more frame of this length (0: none)
        const char* shown;
        bool limit;
    };
    const Case cases[] = {
        {"NothingRunYet", 0, 0, "30", false},
        {"After0_4s", 1, 0.15f, "29", false},
        {"At29sExactly", 116, 0, "1", false},
        {"At29_01s", 116, 0.01f, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        time.Setup();
        EXPECT_EQ(label->text(), "30");
        EXPECT_EQ(time.RemainTime(), 30);
        time.Start();
        Ticks(c.quarters, Quarter);
        if (c.extra > 0) Tick(c.extra);
        EXPECT_EQ(label->text(), c.shown);
        EXPECT_EQ(time.IsLimit(), c.limit);
        time.Stop();
    }
}

TEST_F(Clock, CountsDownEverySecondOnceAndEndsOnTheFirstFrameAfter29s) {
    const float dt = 1.0f / 60.0f;
    time.Start();
    const double started = game.engine.Time();
    int frames = 0;
    while (!time.IsLimit() && frames < 3000) {
        Tick(dt);
        ++frames;
    }
    const double ran = game.engine.Time() - started;
    EXPECT_GT(ran, 29.0);
    EXPECT_LE(ran, 29.0 + dt);
    // Setup's 30, then every value exactly once, in order.
    std::vector<std::string> want;
    for (int s = 30; s >= 0; --s) want.push_back(std::to_string(s));
    EXPECT_EQ(Texts("Timer"), want);
}

TEST_F(Clock, APauseDoesNotEatIntoTheRound) {
    const float dt = 1.0f / 64.0f;  // exact in binary: 800 frames are 12.5 s
    time.Start();
    Ticks(800, dt);
    time.Stop();
    EXPECT_EQ(label->text(), "17");
    Ticks(6000, dt);  // about a minute in the background: the stopped clock shows nothing new
    EXPECT_EQ(label->text(), "17");
    EXPECT_EQ(time.RemainTime(), 17);
    time.Start();
    const double resumed = game.engine.Time();
    Tick(dt);
    EXPECT_EQ(label->text(), "17");
    while (!time.IsLimit() && game.engine.Time() - resumed < 30) Tick(dt);
    const double further = game.engine.Time() - resumed;
    EXPECT_GT(further, 16.5);
    EXPECT_LE(further, 16.5 + dt);
    EXPECT_EQ(label->text(), "0");
}

TEST_F(Clock, StartingTwiceAndResetting) {
    time.Start();
    Ticks(4, Quarter);
    time.Start();  // already running: the elapsed second stays
    EXPECT_DOUBLE_EQ(time.Milliseconds(), 1000.0);
    EXPECT_FLOAT_EQ(time.Seconds(), 1.0f);
    time.Reset();
    EXPECT_FALSE(time.isStart());
    Ticks(4, Quarter);
    EXPECT_EQ(time.Milliseconds(), 0.0);
    EXPECT_EQ(time.RemainTime(), 30);
}

TEST_F(Clock, MusicSpeedsUpOneStepAFrameInOrder) {
    struct Case {
        const char* name;
        float silentSeconds;          // clock running without being shown (a long stall)
        std::vector<int> wantRemain;  // the clock's value on the frame of each step
    };
    const Case cases[] = {
        // Shown every frame: each step on the first frame at or under its threshold.
        {"EveryFrame", 0, {10, 5, 2}},
        // Shown again only at 0 s left: the three steps still come one frame after another.
        {"AfterAStall", 29.5f, {0, 0, 0}},
    };
    const float dt = 1.0f / 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.ClearTrace();
        time.Setup();
        time.Start();
        for (double start = game.engine.Time(); game.engine.Time() - start < c.silentSeconds;) Frame(dt);
        std::vector<long> stepFrames;
        std::vector<int> remains;
        int steps = 0;
        for (int i = 0; i < 2000 && steps < 3; ++i) {
            Tick(dt);
            if (time.speedCount() / 2 > steps) {
                steps = time.speedCount() / 2;
                stepFrames.push_back(game.engine.FrameCount());
                remains.push_back(time.RemainTime());
            }
        }
        EXPECT_EQ(remains, c.wantRemain);
        const auto pitches = Events("sound.pitch");
        ASSERT_EQ(pitches.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(pitches[k]["name"], AppSoundBGM::INGAME);
            EXPECT_NEAR(pitches[k]["pitch"].get<double>(), 1.0 + 2 * (k + 1) * AppSound::PITCH_STEP, 1e-6);
            EXPECT_EQ(pitches[k]["frame"].get<long>(), stepFrames[k]);
            if (k > 0) {
                EXPECT_GT(stepFrames[k], stepFrames[k - 1]);
            }
        }
        if (c.silentSeconds > 0) {
            EXPECT_EQ(stepFrames[1], stepFrames[0] + 1);
            EXPECT_EQ(stepFrames[2], stepFrames[1] + 1);
        }
        time.Stop();
    }
}

TEST(Score, CountsRightCallsAndKeepsTheirRecordsInOrder) {
    InGameScore score;
    score.Setup();  // no label bound: nothing to show, nothing breaks
    EXPECT_EQ(score.MyScore(), 0);
    EXPECT_TRUE(score.ScoreParam().empty());
    const std::vector<InGameCharacterParam> sorted = {
        {3, 1, "Voice_Ojisan"}, {7, 2, "Voice_Obasan"}, {3, 1, "Voice_Ojisan"}};
    for (const auto& p : sorted) score.Add(p);
    EXPECT_EQ(score.MyScore(), 3);
    EXPECT_EQ(score.ScoreParam(), sorted);
    score.Setup();
    EXPECT_EQ(score.MyScore(), 0);
    EXPECT_TRUE(score.ScoreParam().empty());
}

TEST_F(Clock, ScoreLabelShowsThePlainCount) {
    GameObject* obj = game.engine.CreateObject("Score", nullptr, true);
    InGameScore score;
    score.SetLabel(obj->AddComponent<Text>());
    score.Setup();
    for (int i = 0; i < 10; ++i) score.Add({1, 1, "Voice_Ojisan"});
    const std::vector<std::string> want = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_EQ(Texts("Score"), want);
}

// The label turns red on the frame of the first music step (10 s left) and stays red; before it
// keeps the colour it was given.
TEST_F(Clock, TheSecondsTurnRedWithTheFirstMusicStep) {
    const Color given{0.2f, 0.1f, 0.1f, 1.0f};
    label->SetColor(given);
    const float dt = 1.0f / 60.0f;
    time.Start();
    while (time.speedCount() == 0 && !time.IsLimit()) {
        EXPECT_EQ(label->color(), given) << "at " << label->text();
        Tick(dt);
    }
    EXPECT_EQ(label->text(), "10");
    const Color red = label->color();
    EXPECT_NE(red, given);
    EXPECT_GT(red.r, 0.8f);
    EXPECT_LT(red.g, 0.3f);
    while (!time.IsLimit()) Tick(dt);
    EXPECT_EQ(label->color(), red);
}
