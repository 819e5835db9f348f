/*
 * Checks the angry face of a round: the poses it alternates, the voice it plays and how long it
 * keeps input locked. Each test starts a face with Ojisan or Obasan, then pairs DoUpdate with a
 * frame of the same step until running() turns false. The lock is read from the UI system and, for
 * its switches, from the traced input events.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoundPartsSupport.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/core/AssetStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/ingame/InGameAngry.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
struct AngryFace : test::RoundParts {
    InGameAngry* angry = nullptr;
    std::shared_ptr<SpriteAtlas> atlas;

    void SetUp() override {
        // This override replaces the base's set-up, which would not run at all without the call.
        RoundParts::SetUp();
        GameObject* obj = Create("InGame/InGameAngry");
        ASSERT_NE(obj, nullptr);
        angry = obj->GetComponent<InGameAngry>();
        ASSERT_NE(angry, nullptr);
        ASSERT_NE(angry->renderer(), nullptr);
        angry->Setup();
        atlas = game.engine.assets().Load<SpriteAtlas>(InGameAngry::ATLAS);
        ASSERT_NE(atlas, nullptr);
    }
    bool inputOn() const { return game.engine.GetSystem<UiSystem>()->inputEnabled(); }
    bool faceShown() const { return angry->renderer()->gameObject().activeInHierarchy(); }
    // The pose the face shows, by its name in the atlas ("" for none or another sprite).
    std::string pose() const {
        // Sprites are compared with ==, so a name is found only when the face shows the very
        // sprite the atlas gives for it.
        for (const auto& name : atlas->SpriteNames())
            if (angry->renderer()->sprite() == atlas->GetSprite(name)) return name;
        return "";
    }
};
}  // namespace

TEST_F(AngryFace, EachFaceAlternatesItsPosesEveryThreeFramesAndSpeaks) {
    struct Case {
        const char* name;
        bool ojisan;
        const char* voice;
        std::string a, b;
    };
    const Case cases[] = {
        {"Ojisan", true, "Voice_AngryOjisan01", "ojisanAngry_1a", "ojisanAngry_1b"},
        {"Obasan", false, "Voice_AngryObasan01", "obasanAngry_1a", "obasanAngry_1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.ClearTrace();
        // In the second case this also shows that the first face has gone, since each case ends by
        // updating until the face stops running.
        EXPECT_FALSE(faceShown());
        c.ojisan ? angry->Ojisan() : angry->Obasan();
        // Checked before any update, so the voice and the shown face come from the starting call
        // itself.
        EXPECT_EQ(Effects(), std::vector<std::string>{c.voice});
        EXPECT_TRUE(faceShown());
        std::vector<std::string> poses;
        for (int i = 0; i < 13; ++i) {
            angry->DoUpdate(1.0f / 60.0f);
            Frame(1.0f / 60.0f);
            poses.push_back(pose());
        }
        // Thirteen updates cover two full rounds of six and the first step of a third. The first
        // entry is read after one update, so the opening pose still has to last three entries.
        const std::vector<std::string> want = {c.a, c.a, c.a, c.b, c.b, c.b, c.a,
                                               c.a, c.a, c.b, c.b, c.b, c.a};
        EXPECT_EQ(poses, want);
        while (angry->running()) angry->DoUpdate(1.0f / 60.0f);
    }
}

TEST_F(AngryFace, LocksAllInputForExactlyTwoSecondsOfFrames) {
    struct Case {
        const char* name;
        float dt;
        int frames;  // frames of dt that make 2.0 s
    };
    // Each count is the smallest whose steps add up to at least 2.0 s: six steps of 0.3 make 1.8,
    // so it takes a seventh. Steps such as 0.1 and 0.02 are not exact in binary, and their
    // rounding must not cost or add a frame.
    const Case cases[] = {
        {"Sixtieths", 1.0f / 60.0f, 120}, {"Thirtieths", 1.0f / 30.0f, 60},
        {"Fiftieths", 0.02f, 100},        {"Tenths", 0.1f, 20},
        {"Quarters", 0.25f, 8},           {"Uneven", 0.3f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(inputOn());
        game.ClearTrace();
        Frame(c.dt);
        angry->Ojisan();
        int updates = 0;
        bool lockHeld = true;
        // The bound ends the loop if the face never stops; the count then comes out as 400 and
        // fails against every case.
        while (angry->running() && updates < 400) {
            // Read before the update, because the last update gives input back and a check after
            // it would see the lock already gone.
            lockHeld = lockHeld && !inputOn();
            // As the round does: the face's update inside the frame.
            angry->DoUpdate(c.dt);
            Frame(c.dt);
            ++updates;
        }
        EXPECT_EQ(updates, c.frames);
        EXPECT_TRUE(lockHeld);
        EXPECT_TRUE(inputOn());
        EXPECT_FALSE(faceShown());
        EXPECT_FALSE(angry->running());
        // Exactly one switch off and one back on, nothing else.
        std::vector<bool> switches;
        for (auto& l : Events("input")) switches.push_back(l["enabled"].get<bool>());
        EXPECT_EQ(switches, (std::vector<bool>{false, true}));
        // Idle again: more updates change nothing.
        angry->DoUpdate(c.dt);
        EXPECT_TRUE(inputOn());
    }
}

TEST_F(AngryFace, WithoutItsAtlasTheFaceStaysBlankButTheLockHolds) {
    // A second face beside the fixture's own, which is never started here, so the lock seen below
    // belongs to this one.
    GameObject* obj = Create("InGame/InGameAngry");
    ASSERT_NE(obj, nullptr);
    auto* bare = obj->GetComponent<InGameAngry>();  // never set up: no atlas
    bare->Obasan();
    int updates = 0;
    while (bare->running() && updates < 400) {
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(bare->renderer()->enabled()) << "an image without a sprite would show a filled box";
        bare->DoUpdate(1.0f / 60.0f);
        Frame(1.0f / 60.0f);
        ++updates;
    }
    // The same 120 steps of a sixtieth as for a face with its atlas: the time does not depend on
    // having poses to show.
    EXPECT_EQ(updates, 120);
    EXPECT_TRUE(inputOn());
}
