#include <gtest/gtest.h>

#include "engine/assets/TemplateAsset.h"
#include "engine/core/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "support/CaptureStderr.h"

using namespace mirabelto;

namespace {
// Records what it read and whether its references were there when it woke.
struct Widget : Behaviour {
    MIRABELTO_COMPONENT(Widget)
    float speed = 1;
    std::string label;
    Ref<GameObject> target;
    Ref<Widget> peer;
    bool peerSeenInAwake = false;
    void Deserialize(FieldReader& f_) override {
        f_.Read("speed", speed);
        f_.Read("label", label);
        f_.Reference("target", target);
        f_.Reference("peer", peer);
    }
    void Awake() override { peerSeenInAwake = bool(peer) || bool(target); }
};

struct NodeBuilderTest : ::testing::Test {
    Engine engine;
    void SetUp() override { engine.registry().Register<Widget>(); }
};
}  // namespace

TEST_F(NodeBuilderTest, BuildsTheTreeReadsFieldsAndResolvesReferencesBeforeAnythingWakes) {
    auto t = TemplateAsset::FromJson(nlohmann::json::parse(R"({
        "name": "Screen", "layer": 5,
        "components": [ { "type": "Widget", "speed": 2.5, "label": "ok", "target": "Panel/Button", "peer": "Panel" } ],
        "children": [
            { "name": "Panel", "rect": { "pos": [10, 20], "size": [300, 100] },
              "components": [ { "type": "Widget", "peer": "" } ],
              "children": [ { "name": "Button", "active": false } ] } ] })"),
                                     "Prefab/Screen");
    ASSERT_TRUE(t);
    GameObject* root = t->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Screen");
    EXPECT_EQ(root->layer(), 5);
    Widget* w = root->GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->label, "ok");
    ASSERT_TRUE(w->target);
    EXPECT_EQ(w->target->name(), "Button");
    EXPECT_FALSE(w->target->activeSelf());
    ASSERT_TRUE(w->peer);
    EXPECT_EQ(&w->peer->gameObject(), root->child(0));
    EXPECT_TRUE(w->peerSeenInAwake);
    Widget* inner = root->child(0)->GetComponent<Widget>();
    EXPECT_EQ(inner->peer.Get(), w);  // "" names the template's root
    ASSERT_NE(root->child(0)->rectTransform(), nullptr);
    EXPECT_EQ(root->child(0)->rectTransform()->anchoredPosition(), Vec2(10, 20));
}

TEST_F(NodeBuilderTest, UnknownTypesFieldsAndBrokenReferencesAreSkippedWithALogLine) {
    test::CaptureStderr err;
    auto t = TemplateAsset::FromJson(nlohmann::json::parse(R"({
        "name": "Odd",
        "components": [ { "type": "NoSuchThing" },
                        { "type": "Widget", "speed": "fast", "colour": 3, "target": "Missing", "peer": "Plain" } ],
        "children": [ { "name": "Plain" }, 42 ] })"),
                                     "Prefab/Odd");
    GameObject* root = t->Instantiate();
    const std::string log = err.Text();
    ASSERT_NE(root, nullptr);
    Widget* w = root->GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->speed, 1.0f);  // a value of the wrong type leaves the default
    EXPECT_FALSE(w->target);
    EXPECT_FALSE(w->peer);  // "Plain" exists but carries no Widget
    EXPECT_EQ(root->childCount(), 1u);
    for (const char* needle : {"NoSuchThing", "colour", "speed", "Missing", "Plain", "JSON object"})
        EXPECT_NE(log.find(needle), std::string::npos) << needle << " in:\n" << log;
}

TEST_F(NodeBuilderTest, ATemplateWithoutANameIsRefused) {
    test::CaptureStderr err;
    EXPECT_EQ(TemplateAsset::FromJson(nlohmann::json::parse(R"([1,2])"), "Prefab/X"), nullptr);
    EXPECT_EQ(TemplateAsset::FromJson(nlohmann::json::parse(R"({"children":[]})"), "Prefab/Y"), nullptr);
    EXPECT_NE(err.Text().find("Prefab/Y"), std::string::npos);
}
