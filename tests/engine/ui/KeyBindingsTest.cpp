#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/InputEvent.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyBindings.h"

using namespace mirabelto;

namespace {
struct KeyBindingsTest : test::UiTest {
    int clicks = 0, otherClicks = 0;
    GameObject* eventSystem = nullptr;
    void SetUp() override {
        eventSystem = AddEventSystem();
        BuildCanvas("Canvas", 0,
                    test::ButtonNode("BtnStart", 100, 100, 200, 100) + "," +
                        test::ButtonNode("BtnOther", 100, 400, 200, 100));
        engine.Find("BtnStart")->GetComponent<Button>()->AddListener([this] { ++clicks; });
        engine.Find("BtnOther")->GetComponent<Button>()->AddListener([this] { ++otherClicks; });
    }
    void key(const char* name_) {
        InputEvent ev;
        ev.kind = InputEvent::Kind::Key;
        ev.key = name_;
        engine.PushInput(ev);
        engine.Frame(1 / 60.f);
    }
};
}  // namespace

TEST_F(KeyBindingsTest, AKeyPressesItsButtonThroughTheSameInputLockAsATap) {
    Build(
        R"({"name":"Keys","components":[{"type":"KeyBindings","keys":{"Space":"BtnStart","Return":"BtnStart"}}]})");
    key("Space");
    key("Return");
    key("Left");  // not bound: nothing
    EXPECT_EQ(clicks, 2);
    eventSystem->SetActive(false);  // input off: keys are off too
    key("Space");
    EXPECT_EQ(clicks, 2);
}

TEST_F(KeyBindingsTest, TheBindingsEnabledLastWinAndQuitNeedsInput) {
    Build(
        R"({"name":"Under","components":[{"type":"KeyBindings","keys":{"Space":"BtnStart","Escape":"@quit"}}]})");
    GameObject* over =
        Build(R"({"name":"Over","components":[{"type":"KeyBindings","keys":{"Space":"BtnOther"}}]})");
    key("Space");
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(clicks, 0);
    over->SetActive(false);
    key("Space");
    EXPECT_EQ(clicks, 1);
    eventSystem->SetActive(false);
    key("Escape");
    EXPECT_FALSE(engine.quitRequested());
    eventSystem->SetActive(true);
    key("Escape");
    EXPECT_TRUE(engine.quitRequested());
}

// A controller drives the screens through their key bindings: each button takes the target of the
// key it stands for, through the same input lock, and never quits unless a screen says so by name.
TEST_F(KeyBindingsTest, ControllerButtonsPressWhatTheirKeysPress) {
    GameObject* keys = Build(
        R"({"name":"Keys","components":[{"type":"KeyBindings","keys":{"Return":"BtnStart","Right":"BtnOther","Escape":"@quit"}}]})");
    key("PadA");
    key("PadStart");
    EXPECT_EQ(clicks, 2);
    key("PadRightShoulder");
    key("PadRight");
    EXPECT_EQ(otherClicks, 2);
    key("PadLeft");  // "Left" is not bound here
    key("PadX");     // no role
    key("PadB");     // back, not quit
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(otherClicks, 2);
    EXPECT_FALSE(engine.quitRequested());

    eventSystem->SetActive(false);  // the input lock holds for controllers too
    key("PadA");
    EXPECT_EQ(clicks, 2);
    eventSystem->SetActive(true);

    // A screen's own binding of a button wins over the key it stands for.
    keys->SetActive(false);
    Build(
        R"({"name":"PadKeys","components":[{"type":"KeyBindings","keys":{"Space":"BtnStart","PadA":"BtnOther","PadB":"@quit"}}]})");
    key("PadA");
    EXPECT_EQ(otherClicks, 3);
    EXPECT_EQ(clicks, 2);
    key("PadStart");  // Return unbound here: Space, the second choice
    EXPECT_EQ(clicks, 3);
    key("PadB");
    EXPECT_TRUE(engine.quitRequested());
}

// A key bound in code to an action: it runs only while input is on, a controller's stand-in
// reaches it (B for Escape), and a screen enabled later that binds the key by name takes it.
TEST_F(KeyBindingsTest, AnActionBoundInCodeRunsLikeAPressWouldAndYieldsToTheScreenOnTop) {
    int asked = 0;
    GameObject* home =
        Build(R"({"name":"Home","components":[{"type":"KeyBindings","keys":{"Space":"BtnStart"}}]})");
    home->GetComponent<KeyBindings>()->BindAction("Escape", [&] { ++asked; });
    key("Escape");
    key("PadB");
    EXPECT_EQ(asked, 2);
    key("Space");  // the names still bound beside it
    EXPECT_EQ(clicks, 1);
    eventSystem->SetActive(false);
    key("Escape");
    EXPECT_EQ(asked, 2) << "the action ran with input off";
    eventSystem->SetActive(true);

    GameObject* dialog =
        Build(R"({"name":"Dialog","components":[{"type":"KeyBindings","keys":{"Escape":"BtnOther"}}]})");
    key("Escape");
    key("PadB");
    EXPECT_EQ(otherClicks, 2);
    EXPECT_EQ(asked, 2);
    dialog->SetActive(false);
    key("Escape");
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(engine.quitRequested());
}
