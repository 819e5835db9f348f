/*
 * Checks the pieces that frame a round: the countdown that opens it, the shutter that covers the
 * screen, and a one-second delayed call. Each test creates a real object through the shared
 * fixture, starts an action with a callback, then steps frames by hand until the callback has run
 * or a frame cap is reached. The callbacks write into locals captured by reference, and the checks
 * compare those with what the fixture recorded.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoundPartsSupport.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/ingame/InGameStart.h"
#include "game/scenes/ingame/ShutterMain.h"
#include "game/scenes/ingame/Timer.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
using Countdown = test::RoundParts;
using Shutter = test::RoundParts;
using DelayedCall = test::RoundParts;
constexpr float Dt = 1.0f / 60.0f;
}  // namespace

TEST_F(Countdown, HooksRunInOrderWhileThePanelShowsAndTheEndComesAfter) {
    GameObject* obj = Create("InGame/InGameStart");
    ASSERT_NE(obj, nullptr);
    auto* start = obj->GetComponent<InGameStart>();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->frame(), nullptr);
    ASSERT_NE(start->number(), nullptr);
    start->Setup();
    EXPECT_FALSE(start->frame()->activeSelf());

    // What the player sees and hears at every change, frame by frame.
    struct Seen {
        std::string sound;
        std::string digit;
        bool panel;
    };
    std::vector<Seen> seen;
    int ends = 0;
    bool panelAtEnd = true;
    std::size_t soundsAtEnd = 0;
    // The state is copied inside the callback because later frames could change it; the checks
    // below need the panel and the sound count as they were at that moment.
    start->Play([&] {
        ++ends;
        panelAtEnd = start->frame()->activeSelf();
        soundsAtEnd = Effects().size();
    });
    // Index of the first sound not yet paired. Each frame handles only the new ones, so a sound is
    // stored with the digit and panel state at the end of its own frame. The 600-frame cap, 10 s
    // at this step, stops a countdown that never ends from hanging the test.
    std::size_t heard = 0;
    for (int i = 0; i < 600 && ends == 0; ++i) {
        Frame(Dt);
        const auto effects = Effects();
        for (; heard < effects.size(); ++heard)
            seen.push_back({effects[heard], start->number()->text(), start->frame()->activeSelf()});
    }
    ASSERT_EQ(ends, 1);
    ASSERT_EQ(seen.size(), 4u);
    const Seen want[] = {{"Voice_CountDown3", "3", true},
                         {"Voice_CountDown2", "2", true},
                         {"Voice_CountDown1", "1", true},
                         {"Voice_Start", "1", false}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].sound, want[k].sound);
        EXPECT_EQ(seen[k].digit, want[k].digit);
        EXPECT_EQ(seen[k].panel, want[k].panel);
    }
    EXPECT_EQ(soundsAtEnd, 4u) << "the end comes after the last hook";
    EXPECT_FALSE(panelAtEnd);
    EXPECT_EQ(Texts("Number"), (std::vector<std::string>{"2", "1"})) << "the template starts at 3";
    // Another second of frames would expose a repeated callback or a fifth sound.
    for (int i = 0; i < 60; ++i) Frame(Dt);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Effects().size(), 4u);
}

TEST_F(Shutter, ClosesOverTheScreenAndOpensAway) {
    GameObject* obj = Create("InGame/Shutter");
    ASSERT_NE(obj, nullptr);
    auto* shutter = obj->GetComponent<ShutterMain>();
    ASSERT_NE(shutter, nullptr);
    auto* ui = game.engine.GetSystem<UiSystem>();
    const Vec2 centre = ui->CanvasToScreen({320, 568});
    // True only when the topmost hit at the centre is the shutter object itself; no hit counts as
    // uncovered.
    auto covers = [&] {
        auto hit = ui->HitTest(centre);
        return hit && hit->object == obj;
    };
    auto y = [&] { return obj->rectTransform()->anchoredPosition().y; };

    shutter->Active(false);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_FALSE(covers());

    struct Case {
        const char* name;
        bool in;
        float startY, endY;
        bool coversAtEnd;
    };
    // The order matters: Out starts from y 0, where In left the shutter.
    const Case cases[] = {{"In", true, 1136, 0, true}, {"Out", false, 0, 1136, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int done = 0;
        if (c.in) {
            shutter->In([&] { ++done; });
        } else {
            shutter->Out([&] { ++done; });
        }
        EXPECT_TRUE(obj->activeSelf()) << "shown at once";
        Frame(Dt);
        EXPECT_NEAR(y(), c.startY, 120) << "the first pose is near the start";
        for (int i = 0; i < 300 && done == 0; ++i) Frame(Dt);
        EXPECT_EQ(done, 1);
        EXPECT_FLOAT_EQ(y(), c.endY);
        EXPECT_EQ(covers(), c.coversAtEnd);
        // Out moves the shutter away but leaves it active, so the lost cover comes from its
        // position alone.
        EXPECT_TRUE(obj->activeSelf());
    }
}

TEST_F(DelayedCall, CallsOnceOnTheFirstFrameAfterTheDelayUnlessItsOwnerGoesFirst) {
    struct Case {
        const char* name;
        float dt;
        int wantFrame;       // the frame of the call, counted from the start; 0: never
        int destroyAtFrame;  // the owner goes after this frame; 0: it stays
    };
    // Sixty-four steps of 1/64 s add up to exactly 1 s, so that case expects the call on the very
    // frame that reaches the delay.
    const Case cases[] = {
        {"SixtiethsOfASecond", 1.0f / 60.0f, 60, 0},
        {"SixtyFourths", 1.0f / 64.0f, 64, 0},
        {"OneLongFrame", 1.0f / 3.0f, 3, 0},
        {"OwnerDestroyedFirst", 1.0f / 60.0f, 0, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* owner = Create("InGame/Shutter");  // any behaviour may run it
        ASSERT_NE(owner, nullptr);
        int calls = 0, calledAt = 0, frame = 0;
        owner->GetComponent<ShutterMain>()->StartRoutine(Timer::Wait(1.0f, [&] {
            ++calls;
            calledAt = frame;
        }));
        // Runs on past the expected frame so that a second call, or one after the owner is gone,
        // would be counted.
        for (frame = 1; frame <= 120; ++frame) {
            Frame(c.dt);
            if (frame == c.destroyAtFrame) game.engine.Destroy(owner);
        }
        EXPECT_EQ(calls, c.wantFrame ? 1 : 0);
        EXPECT_EQ(calledAt, c.wantFrame);
        if (!c.destroyAtFrame) game.engine.Destroy(owner);
        Frame(c.dt);
    }
}
