/*
 * Checks that JSON templates and scenes become object trees with their fields read, references
 * resolved and nested templates copied, and that malformed, cyclic or oversized input is cut or
 * skipped with a log line. Each test starts from a fresh Engine with Widget registered, feeds JSON
 * through TemplateAsset::FromJson, the asset store or NodeBuilder::BuildScene, then walks the
 * resulting tree and compares the Widgets on it. Faults are observed through stderr, so a
 * CaptureStderr has to exist before the step whose log lines are checked. The copy tests read
 * fixture files from disk, while the tests of the depth and node limits generate their own input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/NodeBuilder.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/TemplateAsset.h"
#include "support/CaptureStderr.h"
#include "support/TempDir.h"

using namespace mirabelto;

namespace {
// Records what it read and whether its references were there when it woke.
struct Widget : Behaviour {
    MIRABELTO_COMPONENT(Widget)
    float speed = 1;
    // Together with speed this covers plain values. The initial values matter: a field that is
    // absent or has the wrong type keeps them, and the tests compare against them.
    std::string label;
    // A reference to a node, written in JSON as a path from the root of the template, such as
    // "Panel/Button".
    Ref<GameObject> target;
    // A reference to a component, also written as a node path. It stays empty when the node exists
    // but carries no Widget.
    Ref<Widget> peer;
    // Starts false, so a true value proves both that Awake ran and that a reference was already in
    // place at that moment.
    bool peerSeenInAwake = false;
    // A key in the JSON that is not asked for here is logged as unknown, as "colour" is below, so
    // a new field needs its own line here before a test document can use it.
    void Deserialize(FieldReader& f_) override {
        f_.Read("speed", speed);
        f_.Read("label", label);
        f_.Reference("target", target);
        f_.Reference("peer", peer);
    }
    // Either reference is enough, so a Widget that sets just one of the two can still be checked.
    void Awake() override { peerSeenInAwake = bool(peer) || bool(target); }
};

struct NodeBuilderTest : ::testing::Test {
    Engine engine;
    // Without this, "Widget" would be an unknown type, logged and skipped like "NoSuchThing", and
    // the GetComponent<Widget>() calls would find nothing.
    void SetUp() override { engine.registry().Register<Widget>(); }
};
}  // namespace

TEST_F(NodeBuilderTest, BuildsTheTreeReadsFieldsAndResolvesReferencesBeforeAnythingWakes) {
    // The root's Widget points at Panel and Panel/Button, which appear later in the document than
    // the component naming them. Such forward references can only be resolved once the whole tree
    // stands.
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
    // The inactive Button was still found by its path, so the active flag does not hide a node
    // from references.
    EXPECT_FALSE(w->target->activeSelf());
    ASSERT_TRUE(w->peer);
    EXPECT_EQ(&w->peer->gameObject(), root->child(0));
    EXPECT_TRUE(w->peerSeenInAwake);
    Widget* inner = root->child(0)->GetComponent<Widget>();
    // The Widget sits on Panel, yet its empty path leads to Screen: paths count from the
    // template's root and not from the node that holds the component.
    EXPECT_EQ(inner->peer.Get(), w);  // "" names the template's root
    ASSERT_NE(root->child(0)->rectTransform(), nullptr);
    EXPECT_EQ(root->child(0)->rectTransform()->anchoredPosition(), Vec2(10, 20));
}

TEST_F(NodeBuilderTest, UnknownTypesFieldsAndBrokenReferencesAreSkippedWithALogLine) {
    test::CaptureStderr err;
    // One fault of each kind: an unregistered type, a string where a float is read, a key nobody
    // reads, a path to no node, a path to a node without the wanted component, and a child that is
    // a number.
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
    // The child 42 is dropped without leaving an empty node behind, and "Plain" beside it is kept.
    EXPECT_EQ(root->childCount(), 1u);
    // Each needle is a word that points to one of the faults, so the exact wording of the messages
    // stays free to change. "JSON object" stands for the child 42, which has no name to look for.
    for (const char* needle : {"NoSuchThing", "colour", "speed", "Missing", "Plain", "JSON object"})
        EXPECT_NE(log.find(needle), std::string::npos) << needle << " in:\n" << log;
}

// A line of characters copies one template again and again: its faults are said by the first copy,
// while a fault of another template, or of another node of the same one, still gets its own line.
TEST_F(NodeBuilderTest, ATemplateCopiedAgainDoesNotRepeatItsFaults) {
    auto count = [](const std::string& text_, const std::string& needle_) {
        std::size_t n = 0;
        // Moves on by one character after a hit, so the search ends when find returns npos. An
        // empty needle would be counted at every position.
        for (std::size_t at = text_.find(needle_); at != std::string::npos; at = text_.find(needle_, at + 1))
            ++n;
        return n;
    };
    // Both templates are parsed from this same text, so their node paths and faults are identical
    // and only the asset name can tell their log lines apart.
    const char* doc = R"({ "name": "Chara",
        "components": [ { "type": "Widget", "speed": "fast" } ],
        "children": [ { "name": "Belt", "components": [ { "type": "Widget", "speed": "slow" } ] } ] })";
    auto a = TemplateAsset::FromJson(nlohmann::json::parse(doc), "Prefab/A");
    auto b = TemplateAsset::FromJson(nlohmann::json::parse(doc), "Prefab/B");
    ASSERT_TRUE(a && b);
    test::CaptureStderr err;
    for (int i = 0; i < 5; ++i) ASSERT_NE(a->Instantiate(), nullptr);
    ASSERT_NE(b->Instantiate(), nullptr);
    const std::string log = err.Text();
    // The colon after Chara keeps this needle from matching the "Chara/Belt:" lines. Five copies
    // with two faulty nodes each meet ten faults, and just two lines are expected for A.
    EXPECT_EQ(count(log, "Prefab/A: Chara:"), 1u) << log;
    EXPECT_EQ(count(log, "Prefab/A: Chara/Belt:"), 1u) << log;
    EXPECT_EQ(count(log, "Prefab/B: Chara:"), 1u) << log;
    EXPECT_EQ(count(log, "Prefab/B: Chara/Belt:"), 1u) << log;
}

TEST_F(NodeBuilderTest, ATemplateWithoutANameIsRefused) {
    test::CaptureStderr err;
    // An array has no place for a name at all, while the second document is a proper object that
    // lacks one. Both give a null asset instead of a template.
    EXPECT_EQ(TemplateAsset::FromJson(nlohmann::json::parse(R"([1,2])"), "Prefab/X"), nullptr);
    EXPECT_EQ(TemplateAsset::FromJson(nlohmann::json::parse(R"({"children":[]})"), "Prefab/Y"), nullptr);
    EXPECT_NE(err.Text().find("Prefab/Y"), std::string::npos);
}

namespace {
struct TemplateCopyTest : NodeBuilderTest {
    void SetUp() override {
        // This override replaces the base version, so without the call Widget would stay
        // unregistered and the fixture templates would lose their components.
        NodeBuilderTest::SetUp();
        engine.assets().SetRoots({std::string(MIRABELTO_TEST_FIXTURES) + "/assets"});
        UseSceneFiles(engine);
    }
    // Gives null both when the asset does not load and when it loads but builds nothing. The
    // caller has to check the result before using it.
    GameObject* Make(const std::string& path_) {
        auto t = engine.assets().Load<TemplateAsset>(path_);
        return t ? t->Instantiate() : nullptr;
    }
    // Walks down from from_ by one child name per step and gives null at the first name that is
    // missing. An empty list gives from_ itself, which must not be null. The inner loop does not
    // stop at a hit, so among children of the same name the last one is taken.
    static GameObject* At(GameObject* from_, std::initializer_list<const char*> names_) {
        for (const char* n : names_) {
            GameObject* next = nullptr;
            for (auto& c : from_->children())
                if (c->name() == n) next = c.get();
            if (!next) return nullptr;
            from_ = next;
        }
        return from_;
    }
};
}  // namespace

TEST_F(TemplateCopyTest, CopiesTakeTheirOwnNamePlacementFlagsAndOverridesAndResolveInsideThemselves) {
    test::CaptureStderr err;
    GameObject* hand = Make("Prefab/Nest/Hand");
    const std::string log = err.Text();
    ASSERT_NE(hand, nullptr);
    // Nested copies with overrides are ordinary input, so a correct build must not log a single
    // line.
    EXPECT_EQ(log, "");
    GameObject* left = At(hand, {"Left"});
    GameObject* right = At(hand, {"Right"});
    ASSERT_TRUE(left && right);
    EXPECT_EQ(hand->childCount(), 2u);

    // Placement: the copy's "pos" replaces the template's; the rest of the rect stays the template's.
    ASSERT_NE(left->rectTransform(), nullptr);
    EXPECT_EQ(left->rectTransform()->anchoredPosition(), Vec2(-100, 0));
    EXPECT_EQ(left->rectTransform()->sizeDelta(), Vec2(80, 120));
    EXPECT_EQ(left->rectTransform()->anchorMin(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(right->rectTransform()->anchoredPosition(), Vec2(5, 6));
    EXPECT_TRUE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
    EXPECT_EQ(right->layer(), 7);

    // Overrides by type on the root and by path below it; the other copy keeps the template's values.
    Widget* leftCard = left->GetComponent<Widget>();
    Widget* rightCard = right->GetComponent<Widget>();
    EXPECT_FLOAT_EQ(leftCard->speed, 3);
    EXPECT_EQ(leftCard->label, "card");  // fields the override does not name stay
    EXPECT_FLOAT_EQ(rightCard->speed, 2);
    EXPECT_EQ(At(left, {"Face", "Label"})->GetComponent<Widget>()->label, "left");
    EXPECT_EQ(At(right, {"Face", "Label"})->GetComponent<Widget>()->label, "plain");

    // References inside each copy point into that copy, "" at its own root.
    EXPECT_EQ(leftCard->target.Get(), At(left, {"Face", "Label"}));
    // Both copies come from the same template text, so comparing each target with its own Label
    // catches a reference that was bound to the other copy's node.
    EXPECT_EQ(rightCard->target.Get(), At(right, {"Face", "Label"}));
    EXPECT_EQ(At(right, {"Face"})->GetComponent<Widget>()->peer.Get(), rightCard);
    // ...and the outer template reaches into them by the copies' names.
    Widget* handWidget = hand->GetComponent<Widget>();
    EXPECT_EQ(handWidget->target.Get(), At(right, {"Face", "Label"}));
    EXPECT_EQ(handWidget->peer.Get(), leftCard);
    EXPECT_TRUE(leftCard->peerSeenInAwake);  // resolved before anything woke
}

TEST_F(TemplateCopyTest, AnOuterCopyOverridesFieldsInsideTheCopiesItHolds) {
    GameObject* table = Make("Prefab/Nest/Table");
    ASSERT_NE(table, nullptr);
    GameObject* label = At(table, {"Hand", "Left", "Face", "Label"});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Widget>()->label, "from the table");
    // The override's path runs through Left, so the same label inside Right must keep the
    // template's text.
    EXPECT_EQ(At(table, {"Hand", "Right", "Face", "Label"})->GetComponent<Widget>()->label, "plain");

    // A template that is a copy of another (a variant), copied once more: each layer's settings
    // apply, the outermost last.
    GameObject* mine = At(table, {"Mine"});
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->rectTransform()->anchoredPosition(), Vec2(1, 2));
    EXPECT_EQ(mine->rectTransform()->sizeDelta(), Vec2(90, 130));
    EXPECT_FLOAT_EQ(mine->GetComponent<Widget>()->speed, 9);
    EXPECT_EQ(At(mine, {"Face", "Label"})->GetComponent<Widget>()->label, "red");
    GameObject* alone = Make("Prefab/Nest/RedCard");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->name(), "RedCard");
    // RedCard is built here after the table, from the same asset store, so a speed of 2 also shows
    // that overrides made by the table's copies were not written back into the template.
    EXPECT_FLOAT_EQ(alone->GetComponent<Widget>()->speed, 2);
}

TEST_F(TemplateCopyTest, AGroupTemplatePutsItsTreesSideBySideAtTheSceneRoot) {
    test::CaptureStderr err;
    Scene& scene = engine.scenes().LoadScene("Nest");
    EXPECT_EQ(err.Text(), "");
    const auto roots = scene.GetRootGameObjects();
    // Three roots mean that the group adds no node of its own: its two trees stand directly beside
    // "Outside".
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name(), "First");
    EXPECT_EQ(roots[1]->name(), "Second");
    EXPECT_EQ(roots[2]->name(), "Outside");
    Widget* first = roots[0]->GetComponent<Widget>();
    Widget* second = roots[1]->GetComponent<Widget>();
    EXPECT_EQ(second->label, "changed");
    EXPECT_EQ(first->label, "first");
    // The two trees of the group refer to each other although no node contains both, and "Outside"
    // reaches into them as well. That works only if resolution waits until all the roots exist.
    EXPECT_EQ(first->peer.Get(), second);
    EXPECT_EQ(second->target.Get(), roots[0]);
    EXPECT_EQ(roots[2]->GetComponent<Widget>()->target.Get(), roots[1]);
    EXPECT_EQ(roots[2]->GetComponent<Widget>()->peer.Get(), first);
}

TEST_F(TemplateCopyTest, BadCopiesAreRefusedWithALogLineAndTheRestIsBuilt) {
    // node is the JSON of one bad child, and logged holds the pieces of text that must all occur
    // in the log it causes.
    struct Case {
        const char* node;
        std::vector<const char*> logged;
    };
    // The cyclic cases expect the whole chain in the message, for example LoopA -> LoopB -> LoopA,
    // so that the reader can see which file closes the circle.
    const std::vector<Case> cases = {
        {R"({ "template": "Nest/Missing" })", {"no template \"Prefab/Nest/Missing\""}},
        {R"({ "template": 3 })", {"\"template\" must name a template"}},
        {R"({ "template": "Nest/Loop" })", {"includes itself", "Prefab/Nest/Loop -> Prefab/Nest/Loop"}},
        {R"({ "template": "Nest/LoopA" })",
         {"includes itself", "Prefab/Nest/LoopA -> Prefab/Nest/LoopB -> Prefab/Nest/LoopA"}},
        {R"({ "template": "Nest/Card", "overrides": { "Image": {}, "Nowhere:Widget": {} } })",
         {"override \"Image\" matches no component", "override \"Nowhere:Widget\" matches no component"}},
        {R"({ "template": "Nest/Card", "children": [], "components": [] })",
         {"\"children\" does not apply to a template copy", "\"components\" does not apply"}},
        {R"({ "template": "Nest/Pair", "name": "Renamed" })",
         {"\"name\" does not apply to a copy of the group"}},
    };
    for (const Case& c : cases) {
        test::CaptureStderr err;
        auto t = TemplateAsset::FromJson(
            nlohmann::json::parse(std::string(R"({ "name": "Holder", "children": [ )") + c.node +
                                  R"(, { "name": "After" } ] })"),
            "Prefab/Holder");
        GameObject* holder = t->Instantiate();
        const std::string log = err.Text();
        ASSERT_NE(holder, nullptr) << c.node;
        // "After" follows the bad child in the list, so it would be missing if the builder gave up
        // at the first fault.
        EXPECT_NE(At(holder, {"After"}), nullptr) << c.node;
        for (const char* needle : c.logged)
            EXPECT_NE(log.find(needle), std::string::npos) << needle << " in:\n" << log;
    }
}

TEST_F(TemplateCopyTest, ASelfIncludingTemplateInstantiatedDirectlyStopsAtItsFirstRepeat) {
    test::CaptureStderr err;
    GameObject* loop = Make("Prefab/Nest/Loop");
    const std::string log = err.Text();
    ASSERT_NE(loop, nullptr);
    GameObject* inside = At(loop, {"Inside"});
    // The first pass through the template is kept, so "Inside" exists, and nothing is built
    // beneath it. The template being instantiated thus already counts as the first entry of the
    // chain.
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->childCount(), 0u);
    EXPECT_NE(log.find("includes itself"), std::string::npos) << log;
}

TEST_F(NodeBuilderTest, NestingBeyondTheLimitIsCutWithOneLogLineEvenTenThousandDeep) {
    // Depths around the limit, and far past it (this used to overflow the stack).
    for (int levels : {NodeBuilder::MAX_DEPTH, NodeBuilder::MAX_DEPTH + 1, 10000}) {
        // Builds a chain of single children. For levels = 2 the text is two openings followed by
        // "]}" twice, the first written on its own and the rest by the second loop, which
        // therefore starts at 1. The innermost node has an empty list.
        std::string text;
        for (int i = 0; i < levels; ++i) text += R"({"name":"N","children":[)";
        text += "]}";
        for (int i = 1; i < levels; ++i) text += "]}";
        for (const bool asScene : {false, true}) {
            test::CaptureStderr err;
            GameObject* root = nullptr;
            if (asScene) {
                Scene& scene = engine.scenes().SceneForNewObjects();
                // The engine lives through all the passes and roots pile up in the scene, so the
                // check compares with the count before the build and takes the newest root from
                // the back.
                const std::size_t before = scene.GetRootGameObjects().size();
                NodeBuilder::BuildScene(nlohmann::json::parse(R"({"name":"Deep","objects":[)" + text + "]}"),
                                        scene, "Scenes/Deep");
                ASSERT_EQ(scene.GetRootGameObjects().size(), before + 1);
                root = scene.GetRootGameObjects().back();
            } else {
                root = TemplateAsset::FromJson(nlohmann::json::parse(text), "Prefab/Deep")->Instantiate();
            }
            const std::string log = err.Text();
            ASSERT_NE(root, nullptr);
            int depth = 1;
            // Following child(0) is enough because each node has at most one child. The root
            // counts as level 1.
            for (GameObject* o = root; o->childCount() > 0; o = o->child(0)) ++depth;
            EXPECT_EQ(depth, std::min(levels, NodeBuilder::MAX_DEPTH)) << levels;
            const bool cut = levels > NodeBuilder::MAX_DEPTH;
            // The needle spells out 64 while the depths come from MAX_DEPTH, so the two have to be
            // kept in step.
            EXPECT_EQ(log.find("nested deeper than 64 levels") != std::string::npos, cut) << levels << log;
            EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
    }
}

TEST_F(NodeBuilderTest, AChainOfVariantsLongerThanTheLimitIsRefused) {
    // Each template is a copy of the next: no nodes are added, only copies within copies.
    test::TempDir content;
    // V0 to V(chain-1) are copies and V(chain) is the real node. Starting at V0 passes through
    // MAX_DEPTH + 10 copies, which is too many.
    const int chain = NodeBuilder::MAX_DEPTH + 10;
    for (int i = 0; i < chain; ++i)
        content.Write(
            "Prefab/V" + std::to_string(i) + ".json",
            R"({"template": "V)" + std::to_string(i + 1) + R"(", "name": "V)" + std::to_string(i) + "\"}");
    content.Write("Prefab/V" + std::to_string(chain) + ".json", R"({"name": "Base"})");
    engine.assets().SetRoots({content.str()});
    // The second start, chain - 10, leaves ten copies before Base, so it must build. It shows that
    // the refusal depends on the length of the chain and not on the files themselves.
    for (const auto& [first, builds] : {std::pair{0, false}, std::pair{chain - 10, true}}) {
        test::CaptureStderr err;
        auto t = engine.assets().Load<TemplateAsset>("Prefab/V" + std::to_string(first));
        ASSERT_TRUE(t);
        GameObject* root = t->Instantiate();
        const std::string log = err.Text();
        // When refused, the result is null rather than a shortened tree, since the root itself is
        // the copy that could not be completed.
        EXPECT_EQ(root != nullptr, builds) << first;
        if (root) {
            // The outermost copy's name wins over those of the copies inside it and over "Base".
            EXPECT_EQ(root->name(), "V" + std::to_string(first));
        }
        EXPECT_EQ(log.find("templates nested deeper than 64 levels") != std::string::npos, !builds) << log;
    }
}

// Eighteen small templates, each holding two copies of the next: no cycle, but a quarter of a
// million nodes. The build stops at its cap with one line naming the template it was copying.
TEST_F(NodeBuilderTest, OneBuildCreatesAtMostMaxNodes) {
    test::TempDir content;
    // Level i would hold 2^i nodes, so the leaves alone would number 2^18 = 262,144, far above the
    // cap. Eighteen levels stay well below the depth limit, so it is the node cap that ends this
    // build.
    const int levels = 18;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "F" + std::to_string(i + 1);
        content.Write("Prefab/F" + std::to_string(i) + ".json",
                      R"({"name": "F)" + std::to_string(i) + R"(", "children": [{"template": ")" + next +
                          R"("}, {"template": ")" + next + R"("}]})");
    }
    content.Write("Prefab/F" + std::to_string(levels) + ".json", R"({"name": "Leaf"})");
    engine.assets().SetRoots({content.str()});
    auto t = engine.assets().Load<TemplateAsset>("Prefab/F0");
    ASSERT_TRUE(t);
    test::CaptureStderr err;
    GameObject* root = t->Instantiate();
    const std::string log = err.Text();
    ASSERT_NE(root, nullptr);
    int nodes = 0;
    // Counts with an explicit stack of nodes still to visit. Each node is pushed once by its
    // parent, and the root is counted too, so the total can be compared directly with MAX_NODES.
    std::vector<GameObject*> open{root};
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        ++nodes;
        for (std::size_t i = 0; i < o->childCount(); ++i) open.push_back(o->child(i));
    }
    EXPECT_EQ(nodes, NodeBuilder::MAX_NODES);
    EXPECT_NE(log.find("more than 100000 nodes"), std::string::npos) << log;
    // Only the common start of the names is checked, which leaves open at which of the templates
    // the cap is reached.
    EXPECT_NE(log.find("Prefab/F"), std::string::npos) << log;
    // Many copies are still pending when the cap is hit, and they must not each add a line of
    // their own.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}
