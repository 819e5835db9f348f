#include <map>

#include "UiTestSupport.h"
#include "engine/core/InputEvent.h"
#include "engine/core/ReferenceSize.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"

using namespace mirabelto;
using namespace mirabelto::test;

namespace {

struct PointerInputTest : UiTest {
    std::map<std::string, int> clicks;
    void Count(GameObject* root_) {
        std::vector<Button*> buttons;
        root_->GetComponentsInChildren(buttons, true);
        for (Button* b : buttons) b->AddListener([this, name = b->gameObject().name()] { ++clicks[name]; });
    }
};

}  // namespace

// Three canvases stacked over the same spot: the highest sort order takes the tap; with its
// raycaster off the tap falls to the next one; a later-loaded tree wins a tie.
TEST_F(PointerInputTest, FrontCanvasTakesTheTapAndASwitchedOffRaycasterLetsItThrough) {
    AddEventSystem();
    GameObject* back = BuildCanvas("Back", 0, ButtonNode("BackBtn", 100, 100, 200, 200));
    GameObject* front = BuildCanvas("Front", 10, ButtonNode("FrontBtn", 150, 150, 200, 200));
    GameObject* tie = BuildCanvas("Tie", 0, ButtonNode("TieBtn", 100, 100, 50, 50));
    for (GameObject* c : {back, front, tie}) Count(c);

    Tap(Px(160, 160));  // over FrontBtn and BackBtn
    EXPECT_EQ(clicks["FrontBtn"], 1);
    EXPECT_EQ(clicks["BackBtn"], 0);

    front->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    Tap(Px(160, 160));
    EXPECT_EQ(clicks["FrontBtn"], 1);
    EXPECT_EQ(clicks["BackBtn"], 1);

    Tap(Px(120, 120));  // TieBtn and BackBtn overlap; Tie came later in hierarchy order
    EXPECT_EQ(clicks["TieBtn"], 1);
    EXPECT_EQ(clicks["BackBtn"], 1);

    front->GetComponent<GraphicRaycaster>()->SetEnabled(true);
    front->SetActive(false);  // an inactive canvas takes nothing either
    Tap(Px(160, 160));
    EXPECT_EQ(clicks["BackBtn"], 2);
}

// Inside a canvas the last graphic in hierarchy order is on top; the event goes up the hierarchy
// from the hit graphic to its button (a label on a button does not swallow the click), and a
// graphic with raycastTarget off is transparent to the pointer.
TEST_F(PointerInputTest, TopmostGraphicIsHitAndTheClickGoesUpToItsButton) {
    AddEventSystem();
    GameObject* c = BuildCanvas(
        "C", 0,
        ButtonNode("Under", 0, 0, 300, 300) + "," +
            ButtonNode("Over", 100, 100, 300, 300,
                       R"({ "name": "Label", "rect": { "size": [50, 50] },
                                                    "components": [ { "type": "Text", "text": "x" } ] })") +
            R"(, { "name": "Glass", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] },
                                          "components": [ { "type": "Image", "raycastTarget": false } ] })");
    Count(c);
    Tap(Px(150, 150));
    Tap(Px(250, 250));  // the label sits at the centre of Over
    Tap(Px(50, 50));
    EXPECT_EQ(clicks["Over"], 2);
    EXPECT_EQ(clicks["Under"], 1);
    auto hit = ui.HitTest(Px(250, 250));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Label");
    EXPECT_FALSE(ui.HitTest(Px(600, 1000)));  // only the glass is there
}

// Input is off while the EventSystem's object is inactive or the component disabled; the latest
// switch decides, and a press held while it goes off never clicks.
TEST_F(PointerInputTest, NoInputWhileTheEventSystemIsOff) {
    GameObject* es = AddEventSystem();
    Count(BuildCanvas("C", 0, ButtonNode("Btn", 0, 0, 200, 200)));
    const Vec2 p = Px(100, 100);

    es->SetActive(false);
    Tap(p);
    es->SetActive(true);
    es->SetActive(false);
    Tap(p);
    EXPECT_EQ(clicks["Btn"], 0);
    EXPECT_FALSE(ui.inputEnabled());

    es->SetActive(true);
    Tap(p);
    EXPECT_EQ(clicks["Btn"], 1);

    es->GetComponent<EventSystem>()->SetEnabled(false);
    Tap(p);
    EXPECT_EQ(clicks["Btn"], 1);
    es->GetComponent<EventSystem>()->SetEnabled(true);

    ui.PointerDown(p);
    es->SetActive(false);
    engine.Frame(1.0f / 60);  // the held press ends here
    EXPECT_FALSE(ui.pointerHeld());
    es->SetActive(true);
    ui.PointerUp(p);
    EXPECT_EQ(clicks["Btn"], 1);

    // Through the engine's event queue too.
    engine.PushInput({InputEvent::Kind::PointerDown, p, {}, {}});
    engine.PushInput({InputEvent::Kind::PointerUp, p, {}, {}});
    engine.Frame(1.0f / 60);
    EXPECT_EQ(clicks["Btn"], 2);
}

// A click is a press and a release on the same button: pressing one and releasing on another, or
// pressing outside and releasing inside, clicks nothing; a second pointer while one is held is
// ignored.
TEST_F(PointerInputTest, ClickNeedsPressAndReleaseOnTheSameButtonAndOnePointerAtATime) {
    AddEventSystem();
    Count(BuildCanvas("C", 0, ButtonNode("A", 0, 0, 100, 100) + "," + ButtonNode("B", 200, 0, 100, 100)));
    const Vec2 a = Px(50, 50), b = Px(250, 50), outside = Px(500, 500);

    ui.PointerDown(a);
    ui.PointerUp(b);
    ui.PointerDown(outside);
    ui.PointerUp(a);
    EXPECT_EQ(clicks["A"], 0);
    EXPECT_EQ(clicks["B"], 0);

    ui.PointerDown(a);
    EXPECT_FALSE(ui.PointerDown(b));  // second pointer: ignored
    ui.PointerUp(a);
    ui.PointerUp(b);  // nothing held any more
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_EQ(clicks["B"], 0);

    // Sliding off and back on before the release still clicks (no drag handler takes it).
    ui.PointerDown(a);
    ui.PointerMove(b);
    ui.PointerMove(a);
    ui.PointerUp(a);
    EXPECT_EQ(clicks["A"], 2);

    Button* btn = Engine::Get().Find("A")->GetComponent<Button>();
    btn->SetInteractable(false);
    Tap(a);
    EXPECT_EQ(clicks["A"], 2);
}

// Event triggers get down / up / click in that order; a drag past the threshold goes to the
// nearest drag handler and cancels the click of a button inside it. The end of a drag carries the
// whole movement and the movement of its last step (a flick's speed), whether or not the release
// moved the pointer once more.
TEST_F(PointerInputTest, TriggerSequenceAndDragThreshold) {
    AddEventSystem();
    GameObject* c =
        BuildCanvas("C", 0,
                    R"({ "name": "Pad", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0],
        "pos": [0,0], "size": [400,400] }, "components": [ { "type": "Image" }, { "type": "EventTrigger" } ],
        "children": [ )" +
                        ButtonNode("Btn", 0, 0, 100, 100) + "] }");
    Count(c);
    std::vector<std::string> log;
    EventTrigger* t = Engine::Get().Find("Pad")->GetComponent<EventTrigger>();
    for (auto [kind, name] :
         std::vector<std::pair<PointerEventKind, std::string>>{{PointerEventKind::PointerDown, "down"},
                                                               {PointerEventKind::PointerUp, "up"},
                                                               {PointerEventKind::PointerClick, "click"},
                                                               {PointerEventKind::BeginDrag, "begin"},
                                                               {PointerEventKind::Drag, "drag"},
                                                               {PointerEventKind::EndDrag, "end"}})
        t->AddEntry(kind, [&log, name](PointerEventData& d_) {
            log.push_back(name + (name == "end" ? "@" + std::to_string(int(d_.TotalDelta().x)) + "/" +
                                                      std::to_string(int(d_.delta.x))
                                                : ""));
        });

    Tap(Px(300, 300));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));

    log.clear();
    ui.PointerDown(Px(300, 300));
    ui.PointerMove(Px(305, 300));  // under the threshold
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));
    ui.PointerMove(Px(330, 300));
    ui.PointerUp(Px(340, 300));  // released a step further on
    EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "click", "end@40/10"}));

    // Dragging away from the button: the trigger takes the drag, the button gets no click.
    log.clear();
    ui.PointerDown(Px(50, 50));
    ui.PointerMove(Px(80, 50));
    ui.PointerMove(Px(50, 50));
    ui.PointerUp(Px(50, 50));
    EXPECT_EQ(clicks["Btn"], 0);
    EXPECT_EQ(log.front(), "down");
    EXPECT_EQ(log.back(), "end@0/-30") << "released where the last step ended";

    t->Clear();
    Tap(Px(50, 50));
    EXPECT_EQ(clicks["Btn"], 1);
}

// PressObject taps the centre of the named object through normal hit-testing: a full-screen
// blocker in a front canvas takes it instead, and an inactive object cannot be pressed.
TEST_F(PointerInputTest, PressObjectGoesThroughHitTesting) {
    AddEventSystem();
    Count(BuildCanvas("C", 0, ButtonNode("BtnStart", 200, 300, 240, 100)));
    EXPECT_TRUE(ui.PressObject("BtnStart"));
    EXPECT_EQ(clicks["BtnStart"], 1);
    auto centre = ui.ScreenPointOf(*Engine::Get().Find("BtnStart"));
    ASSERT_TRUE(centre);
    EXPECT_FLOAT_EQ(centre->x, 320);
    EXPECT_FLOAT_EQ(centre->y, REFERENCE_CANVAS.y - 350);

    GameObject* lock = BuildCanvas("Lock", 100, R"({ "name": "Blocker",
        "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] }, "components": [ { "type": "Image" } ] })");
    EXPECT_FALSE(ui.PressObject("BtnStart"));
    EXPECT_EQ(clicks["BtnStart"], 1);
    lock->SetActive(false);
    EXPECT_TRUE(ui.PressObject("BtnStart"));
    EXPECT_EQ(clicks["BtnStart"], 2);

    Engine::Get().Find("BtnStart")->SetActive(false);
    EXPECT_FALSE(ui.PressObject("BtnStart"));
    EXPECT_FALSE(ui.PressObject("NoSuchObject"));
}

// Pointer positions reach handlers in canvas units of a scaled canvas: a 1080 x 2160 screen with
// match 0 is a 640 x 1280 canvas.
TEST_F(PointerInputTest, HandlersGetCanvasUnitsOfAScaledScreen) {
    screen.size = {1080, 2160};
    AddEventSystem();
    BuildCanvas("C", 0, R"({ "name": "Pad", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] },
        "components": [ { "type": "Image" }, { "type": "EventTrigger" } ] })");
    Vec2 got;
    Engine::Get().Find("Pad")->GetComponent<EventTrigger>()->AddEntry(
        PointerEventKind::PointerDown, [&](PointerEventData& d_) { got = d_.position; });
    ui.PointerDown({540, 2160 - 337.5f});  // 1.6875 pixels per unit
    EXPECT_NEAR(got.x, 320, 1e-3);
    EXPECT_NEAR(got.y, 200, 1e-3);
    ui.PointerUp({540, 2160 - 337.5f});
    const Vec2 back = ui.CanvasToScreen({320, 200});
    EXPECT_NEAR(back.x, 540, 1e-3);
    EXPECT_NEAR(back.y, 2160 - 337.5f, 1e-3);
}

// Overlay canvases sit in front of every game canvas whatever the sort orders and keep taking
// taps while the game's input is locked (no EventSystem); a modal one also shuts the game out,
// and a game press in progress when it comes up gets no click.
TEST_F(PointerInputTest, OverlaysIgnoreTheInputLockAndAModalOneShutsTheGameOut) {
    GameObject* events = AddEventSystem();
    GameObject* game = BuildCanvas("Game", 100, ButtonNode("GameBtn", 0, 0, 640, 1136));
    GameObject* overlay = Build(R"({ "name": "Overlay", "rect": {}, "components": [
        { "type": "Canvas", "sortOrder": -5, "overlay": true }, { "type": "CanvasScaler" },
        { "type": "GraphicRaycaster" } ], "children": [ )" +
                                ButtonNode("OverlayBtn", 0, 0, 100, 100) + " ] }");
    for (GameObject* c : {game, overlay}) Count(c);

    Tap(Px(50, 50));    // both cover it: the overlay is in front despite its sort order
    Tap(Px(300, 300));  // only the game there: a plain overlay does not block what it does not cover
    EXPECT_EQ(clicks["OverlayBtn"], 1);
    EXPECT_EQ(clicks["GameBtn"], 1);

    events->SetActive(false);  // the game's input lock
    Tap(Px(50, 50));
    Tap(Px(300, 300));
    EXPECT_EQ(clicks["OverlayBtn"], 2);
    EXPECT_EQ(clicks["GameBtn"], 1);
    events->SetActive(true);

    ui.PointerDown(Px(300, 300));  // a game press under way when a modal overlay comes up
    overlay->GetComponent<Canvas>()->SetOverlay(true, true);
    ui.PointerUp(Px(300, 300));
    Tap(Px(300, 300));
    EXPECT_FALSE(ui.PressObject("GameBtn"));
    EXPECT_EQ(clicks["GameBtn"], 1);
    EXPECT_TRUE(ui.PressObject("OverlayBtn"));
    EXPECT_EQ(clicks["OverlayBtn"], 3);

    overlay->SetActive(false);
    EXPECT_TRUE(ui.PressObject("GameBtn"));
    EXPECT_EQ(clicks["GameBtn"], 2);
}
