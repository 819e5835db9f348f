/*
 * Feeds hand-built SDL events in and checks the InputEvents that come out: their kinds, order,
 * positions, key names and tilts. The fixture tests push through SDL's queue into a headless
 * window and collect the result with PollEvents; the SdlInputMapper tests call Map directly, so
 * they can choose the window geometry, the sensor id and the controller id. What was delivered
 * earlier matters, since a held pointer, held arrow, pause or stick position carries over to later
 * events. The order of steps within a test is therefore part of what it checks.
 */
#include <cmath>
#include <optional>
#include <string>

#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlInputMapper.h"
#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

using Kind = InputEvent::Kind;

SDL_Event WindowEvent(Uint8 what_) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what_;
    return e;
}

// A which_ of 0 stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks an event that SDL made up
// from a touch. Positions are in window points, which differ from drawable pixels on a high-DPI
// window.
SDL_Event MouseButton(Uint32 type_, int x_, int y_, Uint32 which_ = 0) {
    SDL_Event e{};
    e.type = type_;
    e.button.which = which_;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x_;
    e.button.y = y_;
    return e;
}

SDL_Event MouseMotion(int x_, int y_, Uint32 which_ = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which_;
    e.motion.x = x_;
    e.motion.y = y_;
    return e;
}

// Unlike the mouse, SDL gives finger positions as fractions of the window from 0 to 1, so the same
// event lands on different pixels in windows of different sizes.
SDL_Event Finger(Uint32 type_, float x_, float y_, SDL_FingerID id_ = 1) {
    SDL_Event e{};
    e.type = type_;
    e.tfinger.fingerId = id_;
    e.tfinger.x = x_;
    e.tfinger.y = y_;
    return e;
}

// A non-zero repeat_ marks the auto-repeat of a key that is already down.
SDL_Event Key(SDL_Keycode sym_, Uint8 repeat_, Uint32 type_ = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type_;
    e.key.repeat = repeat_;
    e.key.keysym.sym = sym_;
    return e;
}

// Keeps the order of the events but drops their contents, so positions, key names and tilts need
// checks of their own.
std::vector<Kind> Kinds(const std::vector<InputEvent>& events_) {
    std::vector<Kind> kinds;
    for (const InputEvent& e : events_) kinds.push_back(e.kind);
    return kinds;
}

// These go through SDL's own queue into a headless window, as the frame loop will see them.
class SdlWindowEventsTest : public ::testing::Test {
  protected:
    // Whatever the new window queued while opening is polled into a throwaway list; otherwise it
    // would turn up in the first Deliver of a test and upset its exact list of kinds.
    void SetUp() override {
        m_window = MakeHeadless({64, 128});
        ASSERT_TRUE(m_window);
        std::vector<InputEvent> startup;
        m_window->PollEvents(startup);
    }
    // Queues the whole batch before a single poll, so the events are handled together and in
    // order. The loop copies each event because SDL_PushEvent wants a non-const pointer and
    // initializer_list elements are const. It returns 1 for a queued event, 0 for a filtered one
    // and a negative value on error, hence the exact comparison.
    std::vector<InputEvent> Deliver(std::initializer_list<SDL_Event> events_) {
        for (SDL_Event e : events_) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        std::vector<InputEvent> out;
        m_window->PollEvents(out);
        return out;
    }
    std::unique_ptr<SdlWindow> m_window;
};

// One trip to the background can raise several window events, and only the first of each group may
// count. A second Pause or Resume here would mean the window had forgotten which state it was in.
TEST_F(SdlWindowEventsTest, BackgroundStayIsOnePauseThenOneResume) {
    EXPECT_EQ(Kinds(Deliver({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                             WindowEvent(SDL_WINDOWEVENT_HIDDEN)})),
              (std::vector<Kind>{Kind::Pause}));
    EXPECT_EQ(Kinds(Deliver({WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                             WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)})),
              (std::vector<Kind>{Kind::Resume}));
    // Focus coming back while already in the foreground changes nothing; a second stay pauses again.
    EXPECT_TRUE(Deliver({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}).empty());
    EXPECT_EQ(Kinds(Deliver({WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED)})),
              (std::vector<Kind>{Kind::Pause, Kind::Resume}));
}

TEST_F(SdlWindowEventsTest, PointerHeldWhenPausedIsReleasedOutsideTheViewport) {
    const auto out =
        Deliver({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                 MouseButton(SDL_MOUSEBUTTONUP, 10, 10)});
    // The PointerUp comes before the Pause, so the press is finished by the time the game pauses.
    // The real button release that follows adds nothing, because the pointer is no longer held.
    ASSERT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerUp, Kind::Pause}));
    EXPECT_EQ(out[1].pos, (Vec2{-1, -1}));
}

TEST_F(SdlWindowEventsTest, MouseAndTouchAreOnePointerInViewportPixels) {
    // SDL's mouse copies of touches are dropped: the finger events already carry them.
    EXPECT_TRUE(Deliver({MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID),
                         MouseMotion(6, 6, SDL_TOUCH_MOUSEID),
                         MouseButton(SDL_MOUSEBUTTONUP, 6, 6, SDL_TOUCH_MOUSEID)})
                    .empty());

    // The first finger owns the pointer until it lifts: the second finger (id 2) and the mouse
    // press arrive in between and leave no event, so five inputs give three outputs.
    auto out = Deliver({Finger(SDL_FINGERDOWN, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2),
                        MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), Finger(SDL_FINGERMOTION, 0.75f, 0.5f),
                        Finger(SDL_FINGERUP, 0.75f, 0.5f)});
    ASSERT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerMove, Kind::PointerUp}));
    // The viewport is 64 × 128, so 0.5 × 64 = 32 and 0.25 × 128 = 32.
    EXPECT_EQ(out[0].pos, (Vec2{32, 32}));
    // Likewise 0.75 × 64 = 48 and 0.5 × 128 = 64.
    EXPECT_EQ(out[2].pos, (Vec2{48, 64}));

    // The first motion comes with no button held and is dropped; only a motion between press and
    // release is a PointerMove.
    out = Deliver({MouseMotion(3, 3), MouseButton(SDL_MOUSEBUTTONDOWN, 20, 30), MouseMotion(21, 31),
                   MouseButton(SDL_MOUSEBUTTONUP, 22, 32)});
    ASSERT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerMove, Kind::PointerUp}));
    EXPECT_EQ(out[0].pos, (Vec2{20, 30}));
    EXPECT_EQ(out[2].pos, (Vec2{22, 32}));
}

TEST_F(SdlWindowEventsTest, KeysArePressedOnceAndNamedLikeSdl) {
    const auto out =
        Deliver({Key(SDLK_LEFT, 0), Key(SDLK_LEFT, 1), Key(SDLK_LEFT, 1), Key(SDLK_LEFT, 0, SDL_KEYUP),
                 Key(SDLK_RIGHT, 0), Key(SDLK_SPACE, 0), Key(SDLK_RETURN, 0), Key(SDLK_ESCAPE, 0)});
    std::vector<std::string> names;
    for (const InputEvent& e : out)  // the arrows tilt as well (below)
        if (e.kind == Kind::Key) names.push_back(e.key);
    // Left appears once although it had four events: a press, two repeats and a release.
    EXPECT_EQ(names, (std::vector<std::string>{"Left", "Right", "Space", "Return", "Escape"}));
}

// Works on its own copy of the event and writes its key part, so it only makes sense around Key().
SDL_Event WithMod(SDL_Event e_, Uint16 mod_) {
    e_.key.keysym.mod = mod_;
    return e_;
}

// The fullscreen keys belong to the window: with Alt, Enter is not Enter for the game (on Home it
// would press START), and F11 is nothing to it either; Enter alone is still Enter.
TEST_F(SdlWindowEventsTest, FullscreenKeysNeverReachTheGame) {
    const auto out = Deliver(
        {WithMod(Key(SDLK_RETURN, 0), KMOD_LALT), WithMod(Key(SDLK_RETURN, 1), KMOD_LALT),
         WithMod(Key(SDLK_KP_ENTER, 0), KMOD_RALT), Key(SDLK_F11, 0), WithMod(Key(SDLK_F11, 0), KMOD_LSHIFT),
         WithMod(Key(SDLK_RETURN, 0), KMOD_LSHIFT), Key(SDLK_RETURN, 0)});
    std::vector<std::string> names;
    // The kind is not filtered here, so a stray event of another kind would add an entry and fail
    // the comparison. Of the seven events only Shift+Return and the bare Return may remain; the
    // repeat of Alt+Return is swallowed too.
    for (const InputEvent& e : out) names.push_back(e.key);
    EXPECT_EQ(names, (std::vector<std::string>{"Return", "Return"}));
}

// Without an accelerometer held arrows tilt the device toward them and released ones level it;
// the key presses still go out as keys, first.
TEST_F(SdlWindowEventsTest, HeldArrowKeysTiltAndReleasedOnesLevel) {
    struct Step {
        const char* name;
        SDL_Event event;
        std::vector<Kind> kinds;
        Vec3 tilt;  // of the tilt among them
    };
    // Two arrows at right angles give a diagonal of length 1: d ≈ 0.7071, and d² + d² = 1.
    const float d = std::sqrt(0.5f);
    // The steps are one continuous sequence and cannot be reordered, as each expects the keys left
    // held by those before it. With left, up and right down, -1 and +1 cancel and leave (0, 1, 0);
    // letting go of left leaves right and up, so (d, d, 0). With nothing held the tilt is level,
    // (0, -1, 0), the same as with down held.
    const Step steps[] = {
        {"left down", Key(SDLK_LEFT, 0), {Kind::Key, Kind::Tilt}, {-1, 0, 0}},
        {"left repeat", Key(SDLK_LEFT, 1), {}, {}},
        {"up too", Key(SDLK_UP, 0), {Kind::Key, Kind::Tilt}, {-d, d, 0}},
        {"right cancels left", Key(SDLK_RIGHT, 0), {Kind::Key, Kind::Tilt}, {0, 1, 0}},
        {"left up", Key(SDLK_LEFT, 0, SDL_KEYUP), {Kind::Tilt}, {d, d, 0}},
        {"space is no tilt", Key(SDLK_SPACE, 0), {Kind::Key}, {}},
        {"space up", Key(SDLK_SPACE, 0, SDL_KEYUP), {}, {}},
        {"up up", Key(SDLK_UP, 0, SDL_KEYUP), {Kind::Tilt}, {1, 0, 0}},
        {"right up: level", Key(SDLK_RIGHT, 0, SDL_KEYUP), {Kind::Tilt}, {0, -1, 0}},
        {"a stray release", Key(SDLK_DOWN, 0, SDL_KEYUP), {}, {}},
        {"down held", Key(SDLK_DOWN, 0), {Kind::Key, Kind::Tilt}, {0, -1, 0}},
        // Focus lost with an arrow held: the release may never come, so it is let go now.
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {Kind::Tilt, Kind::Pause}, {0, -1, 0}},
        {"down up after", Key(SDLK_DOWN, 0, SDL_KEYUP), {}, {}},
    };
    for (const Step& step : steps) {
        const auto out = Deliver({step.event});
        EXPECT_EQ(Kinds(out), step.kinds) << step.name;
        for (const InputEvent& e : out) {
            if (e.kind != Kind::Tilt) continue;
            EXPECT_NEAR(e.tilt.x, step.tilt.x, 1e-6) << step.name;
            EXPECT_NEAR(e.tilt.y, step.tilt.y, 1e-6) << step.name;
            EXPECT_EQ(e.tilt.z, 0) << step.name;
        }
    }
}

// SDL may follow the closing of the last window with its own SDL_QUIT, so both can arrive in one
// poll.
TEST_F(SdlWindowEventsTest, CloseAndQuitAreOneQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Kinds(Deliver({WindowEvent(SDL_WINDOWEVENT_CLOSE), quit})), (std::vector<Kind>{Kind::Quit}));
}

// Letterbox and high-DPI: the mapper alone, with the geometry of a window that SDL cannot fake.
TEST(SdlInputMapper, PressOnTheBarsBelongsToNobody) {
    SdlInputMapper mapper;
    // A square game in a 2× high-DPI window of 200 × 100 points: bars 100 pixels wide either side.
    const SDL_Rect viewport = LetterboxViewport({400, 200}, {1, 1});
    // The window size is in points, the drawable size and viewport in pixels; here one point is
    // two pixels.
    mapper.SetGeometry({200, 100}, {400, 200}, viewport);
    std::vector<InputEvent> out;
    // The mouse press at 20 points is pixel 40, left of the picture's edge at 100; the finger at
    // 0.95 × 400 = 380 is right of its other edge at 300. The later motion and releases are inside
    // the picture, yet stay silent because the press was never taken.
    for (SDL_Event e : {MouseButton(SDL_MOUSEBUTTONDOWN, 20, 50), MouseMotion(100, 50),
                        MouseButton(SDL_MOUSEBUTTONUP, 100, 50), Finger(SDL_FINGERDOWN, 0.95f, 0.5f),
                        Finger(SDL_FINGERUP, 0.5f, 0.5f)})
        mapper.Map(e, out);
    EXPECT_TRUE(out.empty());

    mapper.Map(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), out);
    mapper.Map(MouseMotion(190, 50), out);  // a drag may leave the picture
    mapper.Map(MouseButton(SDL_MOUSEBUTTONUP, 190, 50), out);
    ASSERT_EQ(Kinds(out), (std::vector<Kind>{Kind::PointerDown, Kind::PointerMove, Kind::PointerUp}));
    // 100 points are pixel 200, less the 100 of the bar gives 100; vertically 50 × 2 = 100 with no
    // bar.
    EXPECT_EQ(out[0].pos, (Vec2{100, 100}));
    // 190 × 2 - 100 = 280, past the picture's width of 200: a drag is not clamped to the viewport.
    EXPECT_EQ(out[2].pos, (Vec2{280, 100}));
}

TEST(SdlInputMapper, AccelerometerReadingBecomesGravityTilt) {
    SdlInputMapper mapper;
    SDL_Event e{};
    e.type = SDL_SENSORUPDATE;
    e.sensor.which = 7;
    e.sensor.data[1] = SDL_STANDARD_GRAVITY;  // held upright: the device is pushed up
    std::vector<InputEvent> out;
    mapper.Map(e, out);
    EXPECT_TRUE(out.empty()) << "no accelerometer was opened";
    // The reading carries sensor id 7, so it must be ignored until the accelerometer is set to
    // that same id.
    mapper.SetAccelerometer(3);
    mapper.Map(e, out);
    EXPECT_TRUE(out.empty()) << "another sensor";
    mapper.SetAccelerometer(7);
    mapper.Map(e, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Tilt);
    EXPECT_NEAR(out[0].tilt.x, 0, 1e-6);
    // The sensor reports the push against gravity, so the sign is turned: +1 g along y becomes a
    // tilt of -1.
    EXPECT_NEAR(out[0].tilt.y, -1, 1e-6);
    // With an accelerometer the arrow keys are only keys.
    out.clear();
    mapper.Map(Key(SDLK_UP, 0), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Key);
}

SDL_Event PadButton(Uint8 button_, Uint32 type_ = SDL_CONTROLLERBUTTONDOWN, SDL_JoystickID which_ = 1) {
    SDL_Event e{};
    e.type = type_;
    e.cbutton.which = which_;
    e.cbutton.button = button_;
    e.cbutton.state = type_ == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Sint16 reaches one step further below zero than above, so each sign has its own scale: -1 gives
// -32768 and 1 gives 32767. Values beyond ±1 would not fit.
SDL_Event PadAxis(Uint8 axis_, float value_, SDL_JoystickID which_ = 1) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which_;
    e.caxis.axis = axis_;
    e.caxis.value = Sint16(std::lround(value_ * (value_ < 0 ? 32768.0f : 32767.0f)));
    return e;
}

// For a removal, SDL puts the instance id in which, the same id that button and axis events carry.
SDL_Event PadRemoved(SDL_JoystickID which_) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = which_;
    return e;
}

TEST(SdlInputMapper, ControllerButtonsArePadKeysOnThePress) {
    SdlInputMapper mapper;
    std::vector<InputEvent> out;
    for (Uint8 b :
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START,
          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
          SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_GUIDE}) {
        mapper.Map(PadButton(b), out);
        mapper.Map(PadButton(b, SDL_CONTROLLERBUTTONUP), out);  // releases say nothing
    }
    std::vector<std::string> keys;
    for (const InputEvent& e : out) {
        EXPECT_EQ(e.kind, Kind::Key);
        keys.push_back(e.key);
    }
    // The guide button belongs to the system's own menu.
    EXPECT_EQ(keys, (std::vector<std::string>{"PadA", "PadB", "PadStart", "PadLeftShoulder",
                                              "PadRightShoulder", "PadLeft", "PadRight"}));
}

TEST(SdlInputMapper, TheLeftStickTiltsFromLevelAndBackWhenReleasedOrUnplugged) {
    SdlInputMapper mapper;
    std::vector<InputEvent> out;
    // Returns nothing when the event produced no output. The mapper is shared by the calls, so the
    // stick position of one call is still there in the next.
    auto tiltAfter = [&](const SDL_Event& e_) -> std::optional<Vec3> {
        out.clear();
        mapper.Map(e_, out);
        if (out.empty()) return std::nullopt;
        EXPECT_EQ(out.size(), 1u);
        EXPECT_EQ(out.back().kind, Kind::Tilt);
        return out.back().tilt;
    };
    // The ASSERT leaves only this lambda, not the test. The last check holds each tilt to unit
    // length.
    auto expectTilt = [](std::optional<Vec3> got_, Vec3 want_, const char* what_) {
        ASSERT_TRUE(got_) << what_;
        EXPECT_NEAR(got_->x, want_.x, 1e-3) << what_;
        EXPECT_NEAR(got_->y, want_.y, 1e-3) << what_;
        EXPECT_NEAR(got_->z, want_.z, 1e-3) << what_;
        EXPECT_NEAR(std::sqrt(got_->x * got_->x + got_->y * got_->y + got_->z * got_->z), 1, 1e-3) << what_;
    };
    // Halfway between the edge of the dead zone and full deflection, which should count as 0.5
    // once the dead zone is taken out.
    const float half = SdlInputMapper::StickDeadZone + 0.5f * (1 - SdlInputMapper::StickDeadZone);

    EXPECT_FALSE(tiltAfter(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f))) << "inside the dead zone: still level";
    expectTilt(tiltAfter(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1)), {1, 0, 0}, "all the way right");
    // The length stays 1: 0.25 + 0.25 + 0.5. The tolerance of 1e-3 absorbs the rounding to Sint16.
    expectTilt(tiltAfter(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, half)), {0.5f, -0.5f, -std::sqrt(0.5f)},
               "half right");
    expectTilt(tiltAfter(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0)), {0, -1, 0}, "let go");
    // SDL's stick y axis grows downwards, so -1 is up and the tilt's y is +1.
    expectTilt(tiltAfter(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -1)), {0, 1, 0}, "all the way up");
    EXPECT_FALSE(tiltAfter(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 1))) << "the right stick does not tilt";
    EXPECT_FALSE(tiltAfter(PadRemoved(2))) << "another controller went away";
    // The stick was still pushed up when its controller went, so the removal itself has to bring
    // the tilt back to level.
    expectTilt(tiltAfter(PadRemoved(1)), {0, -1, 0}, "its controller went away");
    // Another controller's stick starts from its own centre.
    expectTilt(tiltAfter(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -1, 2)), {-1, 0, 0}, "second controller left");
}

}  // namespace
}  // namespace mirabelto::test
