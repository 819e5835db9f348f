#include <gtest/gtest.h>

#include "engine/scene/FieldReader.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/Text.h"

#include "engine/core/Transform.h"
#include "engine/input/Gyroscope.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/scenes/ingameend/InGameEndCharacter.h"
#include "game/scenes/ingameend/InGameEndCharacters.h"
#include "game/scenes/ingameend/InGameEndScore.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"
#include "support/GameHarness.h"

namespace mirabelto::game {
namespace {

// The real templates and pictures, with the services the pile uses.
class InGameEndPileTest : public testing::Test {
  protected:
    InGameEndPileTest() {
        GameObject* statics = h.engine.CreateObject("Statics");
        statics->AddComponent<AppResourceManager>();
        statics->AddComponent<AppSaveManager>();
        h.engine.CreateObject("Sound")->AddComponent<AppSoundManager>();
        GameObject* obj = AppResourceManager::CreatePrefab("InGameEnd/InGameEndCharacters");
        pile = obj ? obj->GetComponent<InGameEndCharacters>() : nullptr;
    }
    void Build(int count_) {
        std::vector<InGameCharacterParam> params;
        for (int i = 0; i < count_; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
        pile->Setup(params, [this] { ends.push_back(frame); });
        h.ClearTrace();
    }
    // One frame of the drop step, as the screen's per-frame call runs it.
    bool DropFrame() {
        ++frame;
        h.Frame();
        return pile->Pop(h.engine.DeltaTime());
    }
    int FallSounds() const {
        int n = 0;
        for (const auto& l : h.TraceLines())
            if (l.value("ev", "") == "sound" && l.value("name", "") == "SE_Fall01") ++n;
        return n;
    }
    PhysicsWorld& world() { return InstallPhysics(h.engine); }

    test::GameHarness h;
    InGameEndCharacters* pile = nullptr;
    int frame = 0;
    std::vector<int> ends;
    static constexpr int WALLS = 3;  // floor and two walls
};

// Five records: drops on frames 1, 3, 5, 7 and 9, each with its sound, the end on frame 11 and
// never again. Characters not yet dropped wait outside the world.
TEST_F(InGameEndPileTest, FiveDropOnOddFramesAndEndOnTheEleventh) {
    ASSERT_NE(pile, nullptr);
    Build(5);
    ASSERT_EQ(pile->charas().size(), 5u);
    for (const auto& c : pile->charas()) {
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->gameObject().activeSelf());
        EXPECT_NE(c->charaImg()->sprite(), nullptr);
        EXPECT_EQ(c->charaImg()->sortingLayer(), "Main");
    }
    EXPECT_EQ(world().SimulatedBodyCount(), WALLS);

    std::vector<int> drops;
    for (int i = 0; i < 14; ++i) {
        if (DropFrame()) drops.push_back(frame);
        EXPECT_EQ(FallSounds(), int(drops.size())) << "frame " << frame;
        EXPECT_EQ(world().SimulatedBodyCount(), WALLS + int(drops.size())) << "frame " << frame;
    }
    EXPECT_EQ(drops, (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(ends, (std::vector<int>{11}));
    EXPECT_EQ(pile->now(), 5);
    // They start above the screen and fall.
    h.Frames(30);
    for (const auto& c : pile->charas())
        EXPECT_LT(c->transform().localPosition().y, InGameEndCharacter::START_HEIGHT - 100);
}

TEST_F(InGameEndPileTest, NothingDropsForAScoreOfZero) {
    ASSERT_NE(pile, nullptr);
    Build(0);
    EXPECT_FALSE(DropFrame());
    EXPECT_EQ(ends, (std::vector<int>{1}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(DropFrame());
    EXPECT_EQ(ends, (std::vector<int>{1}));
    EXPECT_EQ(FallSounds(), 0);
    EXPECT_EQ(world().SimulatedBodyCount(), WALLS);
}

// A pile settles inside the box; the tilt then pulls it sideways through the gyroscope, a body
// pushed out below the world is hidden for good, and the button's Gravity(false) levels it again.
TEST_F(InGameEndPileTest, PileSettlesInsideTheScreenAndFollowsTheTilt) {
    ASSERT_NE(pile, nullptr);
    Build(12);
    while (ends.empty() && frame < 100) DropFrame();
    h.Frames(300);
    for (const auto& c : pile->charas()) {
        const Vec3 p = c->transform().Position();
        EXPECT_GT(p.y, 0.0f) << c->gameObject().name() << " fell through the floor";
        EXPECT_LT(p.y, 1136.0f) << "should rest on screen";
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 640.0f);
    }

    pile->Gravity(true);
    InputEvent tilt;
    tilt.kind = InputEvent::Kind::Tilt;
    tilt.tilt = {-1, 0, 0};
    h.engine.PushInput(tilt);
    std::vector<float> before;
    for (const auto& c : pile->charas()) before.push_back(c->transform().Position().x);
    for (int i = 0; i < 60; ++i) {
        h.Frame();
        pile->DoUpdate();
    }
    EXPECT_NEAR(world().Gravity().x, -9.81f, 1e-5);
    EXPECT_NEAR(world().Gravity().y, 0.0f, 1e-5);
    float slid = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        slid = std::max(slid, before[i] - pile->charas()[i]->transform().Position().x);
    EXPECT_GT(slid, 50.0f) << "the pile did not follow the tilt";

    InGameEndCharacter& gone = *pile->charas()[0];
    gone.transform().SetLocalPosition({0, -3001, 0});
    pile->DoUpdate();
    EXPECT_TRUE(gone.lost());
    EXPECT_FALSE(gone.gameObject().activeSelf());
    EXPECT_FALSE(gone.gameObject().GetComponent<Rigidbody2D>()->simulated());
    gone.Active();
    EXPECT_FALSE(gone.gameObject().activeSelf()) << "a lost character came back";
    EXPECT_EQ(world().SimulatedBodyCount(), WALLS + 11);

    pile->Gravity(false);
    EXPECT_FALSE(InstallGyroscope(h.engine).enabled());
    EXPECT_EQ(world().Gravity(), (Vec2{0, -9.81f}));
}

// More characters than the box holds: the ones that spill over the walls fall away below the
// world and are hidden for good, and what stays in the box comes to rest, all of it on screen.
TEST_F(InGameEndPileTest, AnOverfullPileSpillsOverTheWallsAndTheRestComesToRest) {
    ASSERT_NE(pile, nullptr);
    constexpr int COUNT = 300;
    Build(COUNT);
    while (ends.empty() && frame < 2 * COUNT + 10) DropFrame();
    ASSERT_EQ(ends.size(), 1u);
    pile->Gravity(true);
    int rested = -1;
    for (int i = 0; i < 60 * 60 && rested < 0; ++i) {
        h.Frame();
        pile->DoUpdate();
        if (world().AwakeBodyCount() == 0) rested = i;
    }
    ASSERT_GE(rested, 0) << world().AwakeBodyCount() << " bodies still awake a minute after the drops";
    int shown = 0, lost = 0;
    for (const auto& c : pile->charas()) {
        if (c->lost()) {
            ++lost;
            continue;
        }
        ++shown;
        const Vec3 p = c->transform().Position();
        EXPECT_GT(p.y, 0.0f) << c->gameObject().name() << " fell through the floor";
        EXPECT_GT(p.x, 0.0f) << c->gameObject().name() << " rests outside the screen";
        EXPECT_LT(p.x, 640.0f) << c->gameObject().name() << " rests outside the screen";
    }
    EXPECT_EQ(shown + lost, COUNT);
    EXPECT_GT(lost, 0) << "the box held them all";
    EXPECT_GT(shown, 80) << "the box should be full";
    EXPECT_EQ(world().SimulatedBodyCount(), WALLS + shown);
}

}  // namespace
}  // namespace mirabelto::game

namespace mirabelto::game {
namespace {

// Stands for the overlay: the counter is embedded in its owner and bound from the owner's fields.
struct CounterOwner final : Component {
    MIRABELTO_COMPONENT(CounterOwner)
    InGameEndScore score;
    void Deserialize(FieldReader& fields_) override { score.Deserialize(fields_, "m_score"); }
};

TEST(InGameEndScore, CountsUpOnItsLabel) {
    test::GameHarness h;
    h.engine.registry().Register<CounterOwner>();
    auto t = TemplateAsset::FromJson(nlohmann::json::parse(R"({
        "name": "Overlay", "components": [ { "type": "CounterOwner", "m_score": "EndScore" } ],
        "children": [ { "name": "EndScore", "rect": {}, "components": [ { "type": "Text", "text": "99" } ] } ] })"),
                                     "Prefab/Overlay");
    ASSERT_TRUE(t);
    GameObject* root = t->Instantiate();
    InGameEndScore& score = root->GetComponent<CounterOwner>()->score;
    Text* label = root->child(0)->GetComponent<Text>();
    score.Setup();
    EXPECT_EQ(label->text(), "0");
    score.Add(1);
    score.Add(1);
    score.Add(3);
    EXPECT_EQ(score.score(), 5);
    EXPECT_EQ(label->text(), "5");
    std::vector<std::string> shown;
    for (const auto& l : h.TraceLines())
        if (l.value("ev", "") == "text" && l.value("object", "") == "EndScore") shown.push_back(l["text"]);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "5"}));
}

}  // namespace
}  // namespace mirabelto::game
