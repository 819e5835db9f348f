/*
 * Pins down the order in which a dialog shows itself, animates, runs its callback and gives input
 * back. In activates the panel and turns input off at once, then runs its callback before input
 * returns; Out hides the panel and turns input on before its callback. Whether input is on is read
 * from the active flag of the "EventSystem" root object, which all dialogs share, so one dialog's
 * completion can affect another that is still animating. The panels are small JSON templates
 * parented to the UI canvas.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/scene/TemplateAsset.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/ui/UIDialog.h"
#include "support/GameHarness.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
// A panel with a 0.3 s "In" and "Out" (the fade controller serves as its animation).
const char* DIALOG = R"({"name":"%s","rect":{"size":[400,300]},
    "components":[{"type":"Animator","controller":"Fade/FadeOn"},{"type":"UIDialog","m_anim":""}]})";

struct Dialogs : ::testing::Test {
    test::GameHarness game;
    void SetUp() override {
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] {
            return AppSceneManager::Instance() && !AppSceneManager::Instance()->Moving() &&
                   AppSceneManager::Instance()->CurrentScene()->sceneType == AppScene::SceneType::Home;
        }));
    }
    UIDialog* make(const std::string& name_) {
        char text[512];
        // DIALOG is a printf format with the name as its one argument. The filled-in text must fit
        // 512 bytes with its terminator; a longer name would be cut off and the JSON would no
        // longer parse.
        std::snprintf(text, sizeof text, DIALOG, name_.c_str());
        auto t = TemplateAsset::FromJson(nlohmann::json::parse(text), "Prefab/Test/" + name_);
        GameObject* obj = t->Instantiate();
        SceneObjectExtensions::SetParent(obj, AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::UI));
        return obj->GetComponent<UIDialog>();
    }
    // A missing root object counts as input off.
    bool inputOn() {
        GameObject* root = AppSceneCommon::Instance()->getRootObj("EventSystem");
        return root && root->activeSelf();
    }
};
}  // namespace

TEST_F(Dialogs, HiddenAtCreationThenInRunsItsCallbackWhileInputIsStillOff) {
    UIDialog* d = make("Settings");
    EXPECT_FALSE(d->gameObject().activeSelf());
    // Starts as true, so the expectation of false below holds only if the callback ran and saw
    // input off.
    bool called = false, inputAtCallback = true;
    d->In([&] {
        called = true;
        inputAtCallback = inputOn();
    });
    // Both effects are expected straight after In, before a frame has run.
    EXPECT_TRUE(d->gameObject().activeSelf());
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(game.RunUntil([&] { return called; }, 120));
    EXPECT_FALSE(inputAtCallback);
    EXPECT_TRUE(inputOn());
}

TEST_F(Dialogs, OutHidesThePanelAndTurnsInputOnBeforeItsCallback) {
    UIDialog* d = make("Help");
    d->In();
    // Lets the opening finish, so that Out starts from a fully open panel; cutting In short has a
    // test of its own below.
    game.Frames(40);
    bool called = false, panelHidden = false, inputAtCallback = false;
    // The states are sampled inside the callback because their order is the point: afterwards they
    // would look the same whichever came first.
    d->Out([&] {
        called = true;
        panelHidden = !d->gameObject().activeSelf();
        inputAtCallback = inputOn();
    });
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(game.RunUntil([&] { return called; }, 120));
    EXPECT_TRUE(panelHidden);
    EXPECT_TRUE(inputAtCallback);
}

TEST_F(Dialogs, ASecondDialogOpenedFromTheFirstsCallbackAnimatesWithInputLive) {
    UIDialog* first = make("First");
    UIDialog* second = make("Second");
    bool secondDone = false, inputWhileSecondAnimates = false;
    // The second In turns input off from within the first one's callback. The first then finishes
    // by switching input on, so the second animates with input live.
    first->In([&] { second->In([&] { secondDone = true; }); });
    ASSERT_TRUE(game.RunUntil([&] { return second->gameObject().activeSelf(); }, 120));
    game.Frames(2);
    inputWhileSecondAnimates = inputOn();  // the first completion switched input back on
    ASSERT_TRUE(game.RunUntil([&] { return secondDone; }, 120));
    EXPECT_TRUE(inputWhileSecondAnimates);
}

// However the layout leaves the panel (hidden itself, or under a hidden parent), In shows it, its
// callback runs and input comes back; Out then hides it again.
TEST_F(Dialogs, APanelHiddenInItsLayoutOpensAndClosesAllTheSame) {
    for (bool hiddenParent : {false, true}) {
        SCOPED_TRACE(hiddenParent ? "under a hidden parent" : "hidden itself");
        // With the hidden holder, activating the panel alone wouldn't show it: In has to activate
        // the parent as well, which is why activeInHierarchy is checked below.
        const char* layout = hiddenParent
                                 ? R"({"name":"Holder","rect":{"size":[400,300]},"active":false,"children":[
            {"name":"Panel","rect":{"size":[400,300]},"components":[
             {"type":"Animator","controller":"Fade/FadeOn"},{"type":"UIDialog","m_anim":"Panel"}]}]})"
                                 : R"({"name":"Panel","rect":{"size":[400,300]},"active":false,"components":[
             {"type":"Animator","controller":"Fade/FadeOn"},{"type":"UIDialog","m_anim":""}]})";
        auto t = TemplateAsset::FromJson(nlohmann::json::parse(layout), "Prefab/Test/Hidden");
        GameObject* obj = t->Instantiate();
        SceneObjectExtensions::SetParent(obj, AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::UI));
        // The argument true includes inactive objects; the panel is hidden at this point and would
        // otherwise not be found.
        UIDialog* d = obj->GetComponentInChildren<UIDialog>(true);
        ASSERT_TRUE(d);
        bool opened = false, closed = false;
        d->In([&] { opened = true; });
        EXPECT_TRUE(d->gameObject().activeInHierarchy());
        ASSERT_TRUE(game.RunUntil([&] { return opened; }, 120));
        game.Frames(1);
        EXPECT_TRUE(inputOn());
        EXPECT_TRUE(d->gameObject().activeInHierarchy());
        d->Out([&] { closed = true; });
        ASSERT_TRUE(game.RunUntil([&] { return closed; }, 120));
        // Here the panel's own flag counts, so hiding only its parent wouldn't do.
        EXPECT_FALSE(d->gameObject().activeSelf());
        EXPECT_TRUE(inputOn());
    }
}

// Out while In still plays: the cut-short In's callback runs, but input stays off for the whole
// close animation and comes on only when it ends.
TEST_F(Dialogs, OutDuringInKeepsInputOffUntilTheCloseAnimationEnds) {
    UIDialog* d = make("Cut");
    bool inCalled = false, outCalled = false;
    d->In([&] { inCalled = true; });
    // Three frames are well short of the 0.3 s opening, so Out arrives in the middle of it.
    game.Frames(3);
    d->Out([&] { outCalled = true; });
    // No frame has run since Out, so the interrupted callback must be run by Out itself.
    EXPECT_TRUE(inCalled);
    EXPECT_FALSE(inputOn());
    int framesWithInputOn = 0;
    // Steps frame by frame instead of using RunUntil, to look at input after each one. The frame
    // in which Out completes isn't counted, since input is rightly on by then.
    for (int i = 0; i < 120 && !outCalled; ++i) {
        game.Frames(1);
        if (!outCalled && inputOn()) ++framesWithInputOn;
    }
    ASSERT_TRUE(outCalled);
    EXPECT_EQ(framesWithInputOn, 0);
    EXPECT_FALSE(d->gameObject().activeSelf());
    EXPECT_TRUE(inputOn());
}
