#include "UiTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

using namespace mirabelto;
using namespace mirabelto::test;

namespace {

constexpr float Dt = 1.0f / 60;

// A 300 x 300 vertical scroll view at the bottom-left with 1200 units of content.
struct ScrollTest : UiTest {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    ScrollTest() {
        AddEventSystem();
        GameObject* c = BuildCanvas("C", 0, R"(
            { "name": "Scroll", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0], "pos": [0,0], "size": [300,300] },
              "components": [ { "type": "ScrollRect", "content": "Scroll/View/Content", "viewport": "Scroll/View", "horizontal": false } ],
              "children": [ { "name": "View", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] },
                "children": [ { "name": "Content", "rect": { "anchorMin": [0,1], "anchorMax": [0,1], "pivot": [0,1], "size": [300,1200] },
                  "components": [ { "type": "Image" } ] } ] } ] })");
        scroll = c->child(0)->GetComponent<ScrollRect>();
        content = scroll->content()->rectTransform();
    }
    float Y() const { return content->anchoredPosition().y; }
};

}  // namespace

// A fling keeps going after the release, slows down and stops; the content never leaves its
// limits; StopMovement ends the motion at once.
TEST_F(ScrollTest, FlingCoastsToAStopWithinLimitsAndStopMovementZeroesVelocity) {
    ASSERT_TRUE(scroll && content);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1);  // at the top

    ui.PointerDown(Px(150, 100));
    for (int i = 1; i <= 6; ++i) {
        ui.PointerMove(Px(150, 100 + 20.0f * i));
        engine.Frame(Dt);
    }
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(Y(), 120, 1e-3);  // follows the finger
    ui.PointerUp(Px(150, 220));
    EXPECT_FALSE(scroll->dragging());
    const float atRelease = Y();
    EXPECT_GT(scroll->velocity().y, 300);  // 20 units a frame is 1200 a second

    int frames = 0;
    float last = Y();
    bool monotonic = true;
    while (scroll->velocity().y != 0 && frames < 1000) {
        engine.Frame(Dt);
        monotonic = monotonic && Y() >= last;
        last = Y();
        ++frames;
    }
    EXPECT_LT(frames, 1000) << "never stopped";
    EXPECT_TRUE(monotonic);
    EXPECT_GT(Y(), atRelease + 50);
    EXPECT_LE(Y(), 900);

    // A hard fling runs into the bottom limit and stops there.
    scroll->SetVelocity({0, 50000});
    engine.Frame(Dt);
    engine.Frame(Dt);
    EXPECT_FLOAT_EQ(Y(), 900);
    EXPECT_EQ(scroll->velocity().y, 0);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4);

    scroll->SetVelocity({0, -2000});
    engine.Frame(Dt);
    scroll->StopMovement();
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
    const float stopped = Y();
    engine.Frame(Dt);
    EXPECT_FLOAT_EQ(Y(), stopped);

    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(Y(), 450, 1e-3);
}

// Without inertia the content stops where the finger leaves it.
TEST_F(ScrollTest, NoInertiaStopsAtRelease) {
    scroll->SetInertia(false);
    ui.PointerDown(Px(150, 100));
    for (int i = 1; i <= 3; ++i) {
        ui.PointerMove(Px(150, 100 + 30.0f * i));
        engine.Frame(Dt);
    }
    ui.PointerUp(Px(150, 190));
    engine.Frame(Dt);
    EXPECT_NEAR(Y(), 90, 1e-3);
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
}

// Pressing and dragging along a slider's track sets its value; the listener hears each change once.
TEST_F(UiTest, SliderFollowsThePointerAlongItsTrack) {
    AddEventSystem();
    GameObject* c = BuildCanvas("C", 0, R"(
        { "name": "Volume", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0], "pos": [100,100], "size": [200,40] },
          "components": [ { "type": "Image" }, { "type": "Slider", "value": 0.25, "fillRect": "Volume/Fill" } ],
          "children": [ { "name": "Fill", "rect": { "anchorMin": [0,0], "anchorMax": [0,1], "size": [0,0] } } ] })");
    Slider* s = c->child(0)->GetComponent<Slider>();
    RectTransform* fill = c->child(0)->child(0)->rectTransform();
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
    std::vector<float> heard;
    s->onValueChanged = [&](float v_) { heard.push_back(v_); };

    ui.PointerDown(Px(250, 120));  // three quarters along
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    ui.PointerMove(Px(150, 120));
    ui.PointerMove(Px(50, 120));  // past the start: clamped
    ui.PointerUp(Px(50, 120));
    EXPECT_FLOAT_EQ(s->value(), 0);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0);
    EXPECT_EQ(heard, (std::vector<float>{0.75f, 0.25f, 0}));

    s->SetValueWithoutNotify(0.5f);
    s->SetValue(0.5f);
    EXPECT_EQ(heard.size(), 3u);
}
