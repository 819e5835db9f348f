// The two ad unit bases nothing in the game derives from yet: each public operation of AdsBase runs
// its own protected step and no other, AdsMobRewardBase's do nothing, and both keep the callbacks
// they are given, chaining each setter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ads/AdsBase.h"
#include "game/ads/AdsMobRewardBase.h"

using namespace mirabelto::game;

namespace {

class RecordingUnit final : public AdsBase {
  public:
    std::vector<std::string> steps;

  protected:
    void setup() override { steps.push_back("setup"); }
    void release() override { steps.push_back("release"); }
    void load() override { steps.push_back("load"); }
    void show() override { steps.push_back("show"); }
};

class RewardUnit final : public AdsMobRewardBase {
  public:
    std::string AdUnitId() const override { return "reward-test"; }
};

}  // namespace

TEST(AdBaseClasses, EachOperationRunsItsOwnStepOnly) {
    RecordingUnit unit;
    IAds& ads = unit;
    ads.Show();
    ads.Setup();
    ads.Load();
    ads.Release();
    EXPECT_EQ(unit.steps, (std::vector<std::string>{"show", "setup", "load", "release"}));
}

TEST(AdBaseClasses, BothKeepTheirCallbacksAndChainTheSetters) {
    std::vector<std::string> raised;
    RecordingUnit unit;
    EXPECT_EQ(
        &unit.SetOnClose([&] { raised.push_back("close"); })
             .SetOnComplete([&] { raised.push_back("complete"); })
             .SetOnLoaded([&] { raised.push_back("loaded"); })
             .SetOnStop([&] { raised.push_back("stop"); })
             .SetOnFailed([&](std::int32_t code_) { raised.push_back("failed " + std::to_string(code_)); }),
        &unit);
    unit.OnClose()();
    unit.OnComplete()();
    unit.OnLoaded()();
    unit.OnStop()();
    unit.OnFailed()(3);
    EXPECT_EQ(raised, (std::vector<std::string>{"close", "complete", "loaded", "stop", "failed 3"}));
    EXPECT_TRUE(unit.steps.empty());

    raised.clear();
    RewardUnit reward;
    IAdsEvent& events = reward;
    EXPECT_FALSE(events.OnClose());  // an empty slot until one is given
    EXPECT_EQ(&events.SetOnClose([&] { raised.push_back("close"); }).SetOnFailed([&](std::int32_t code_) {
        raised.push_back("failed " + std::to_string(code_));
    }),
              &events);
    IAds& ads = reward;
    ads.Setup();  // none of the four does anything, so no callback is raised
    ads.Load();
    ads.Show();
    ads.Release();
    EXPECT_TRUE(raised.empty());
    reward.OnClose()();
    reward.OnFailed()(-1);
    EXPECT_FALSE(reward.OnLoaded());
    EXPECT_EQ(raised, (std::vector<std::string>{"close", "failed -1"}));
    EXPECT_EQ(reward.AdUnitId(), "reward-test");
}
