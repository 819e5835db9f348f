/*
 * Checks how curves are sampled and how clips are built from JSON. The curve test fills its keys
 * by hand and so needs no parsing, while the clip test compares given fields with those filled in
 * by FromJson.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/AnimationClip.h"

using namespace mirabelto;

TEST(AnimationCurve, IsLinearBetweenKeysAndConstantOutside) {
    AnimationCurve curve;
    // A rise, a step at 0.4 (two keys at one time) and a fall.
    curve.keys = {{0.2f, 10}, {0.4f, 30}, {0.4f, 50}, {1.0f, 20}};
    // At 0.39 the time is 0.95 of the way from 0.2 to 0.4, so 10 + 0.95 * 20 = 29. At exactly 0.4
    // the later of the two keys wins, giving 50.
    const std::pair<float, float> cases[] = {
        {-1.0f, 10}, {0.0f, 10}, {0.2f, 10}, {0.3f, 20}, {0.39f, 29},
        {0.4f, 50},  {0.7f, 35}, {1.0f, 20}, {5.0f, 20},
    };
    for (auto [t, v] : cases) EXPECT_NEAR(curve.Sample(t), v, 1e-4f) << "t=" << t;

    AnimationCurve single;
    single.keys = {{0.5f, 7}};
    for (float t : {-1.0f, 0.5f, 3.0f}) EXPECT_EQ(single.Sample(t), 7);
}

TEST(AnimationClip, FillsDefaultsAndSortsEventsStably) {
    const auto doc = nlohmann::json::parse(R"({
        "curves": [{"property": "scale.x", "keys": [[0, 1], [0.75, 2]]}],
        "events": [{"time": 0.5, "function": "B"}, {"time": 0.1, "function": "A"},
                   {"time": 0.5, "function": "C"}]})");
    auto clip = AnimationClip::FromJson(doc, "Animator/Fade/FadeOn_In");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "FadeOn_In");
    EXPECT_FLOAT_EQ(clip->length(), 0.75f);  // the latest key
    ASSERT_EQ(clip->curves().size(), 1u);
    EXPECT_EQ(clip->curves()[0].path, "");
    EXPECT_EQ(clip->curves()[0].property, AnimatedProperty::ScaleX);
    // B and C share the time 0.5 and must keep their order in the file.
    std::string order;
    for (auto& e : clip->events()) order += e.function;
    EXPECT_EQ(order, "ABC");

    auto named =
        AnimationClip::FromJson(nlohmann::json::parse(R"({"name": "In", "length": 2})"), "Animator/X");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), "In");
    EXPECT_FLOAT_EQ(named->length(), 2);
}
