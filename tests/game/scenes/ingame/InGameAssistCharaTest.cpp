#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoundPartsSupport.h"
#include "engine/core/Transform.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/scenes/ingame/InGameAssistChara.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
using AssistHand = test::RoundParts;

// 1/64 s is exact in binary, so the swing of 0.25 s is exactly 16 frames and no rounding blurs
// the frame on which a state is left.
constexpr float Dt = 1.0f / 64.0f;

enum class Call { Left, Right };
}  // namespace

TEST(AssistAngle, ReadsTheTurnAsASignedAngle) {
    EXPECT_EQ(InGameAssistChara::getAngle(0), 0);
    EXPECT_EQ(InGameAssistChara::getAngle(45), 45);
    EXPECT_EQ(InGameAssistChara::getAngle(180), 180);
    EXPECT_EQ(InGameAssistChara::getAngle(180.5f), -179.5f);
    EXPECT_EQ(InGameAssistChara::getAngle(315), -45);
}

TEST_F(AssistHand, SwingsOutAndBackFromEveryStartingState) {
    struct Case {
        const char* name;
        float startAngle;                 // the hand's stored rotation before the first call
        std::map<int, Call> calls;        // before frame n (1-based), this call
        std::map<int, float> angleAfter;  // after frame n, this angle
        int restAfter;                    // first frame after which the hand rests again
    };
    const Case cases[] = {
        // Oji from rest: one frame of quick return (already at 0), 16 frames out to -45, then
        // 0.15 s (10 frames, the last clamped) back.
        {"RightFromRest", 0, {{1, Call::Right}}, {{1, 0}, {9, -22.5f}, {17, -45}, {26, -2.8125f}}, 27},
        {"LeftFromRest", 0, {{1, Call::Left}}, {{1, 0}, {9, 22.5f}, {17, 45}, {26, 2.8125f}}, 27},
        // Oba 6 frames into a right swing (at -16.875): the quick return jumps onto its ramp from
        // -45, reaches 0 when its 0.1 s are up (frame 7 of it), then the swing left begins.
        {"LeftMidRightSwing",
         0,
         {{1, Call::Right}, {8, Call::Left}},
         {{7, -16.875f}, {8, -37.96875f}, {13, -2.8125f}, {14, 0}, {15, 0}, {23, 22.5f}, {31, 45}},
         41},
        // A second Oji call 4 frames into the first swing starts over at the quick return and the
        // hand still ends at rest.
        {"TwoQuickRights",
         0,
         {{1, Call::Right}, {6, Call::Right}},
         {{5, -11.25f}, {6, -37.96875f}, {12, 0}, {13, 0}, {21, -22.5f}, {29, -45}},
         39},
        // Tilted left (stored as 390 degrees, read as 30): the quick return from the left runs its
        // ramp down from 45, whatever the angle was.
        {"RightWhileTiltedLeft",
         390,
         {{1, Call::Right}},
         {{1, 37.96875f}, {6, 2.8125f}, {7, 0}, {8, 0}, {16, -22.5f}, {24, -45}},
         34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* obj = Create("InGame/InGameAssistChara");
        ASSERT_NE(obj, nullptr);
        auto* assist = obj->GetComponent<InGameAssistChara>();
        ASSERT_NE(assist, nullptr);
        GameObject* hand = SceneObjectExtensions::GetChildObject(obj, "Hand", true);
        ASSERT_NE(hand, nullptr);
        hand->transform().SetLocalRotation(c.startAngle);
        Frame(Dt);  // the new behaviour starts; nothing moves yet
        ASSERT_TRUE(assist->resting());

        int restedAfter = 0;
        for (int frame = 1; frame <= 80; ++frame) {
            if (auto it = c.calls.find(frame); it != c.calls.end())
                it->second == Call::Left ? assist->Left() : assist->Right();
            Frame(Dt);
            const float angle = assist->HandAngle();
            EXPECT_GE(angle, -45.0f) << "frame " << frame;
            EXPECT_LE(angle, 45.0f) << "frame " << frame;
            if (auto it = c.angleAfter.find(frame); it != c.angleAfter.end()) {
                EXPECT_NEAR(angle, it->second, 1e-4) << "frame " << frame;
            }
            if (!restedAfter && frame >= c.calls.rbegin()->first && assist->resting()) restedAfter = frame;
        }
        EXPECT_EQ(restedAfter, c.restAfter);
        EXPECT_EQ(assist->HandAngle(), 0);
        game.engine.Destroy(obj);
    }
}
