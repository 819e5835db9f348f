// Plays the game by itself (--autoplay right|wrong|mixed) through the real UI, as a player would:
// every press is a pointer down and up at the centre of a button, through the same hit-testing as
// a tap, so whatever blocks a player's tap (the countdown, the angry lock, a scene move, a cover)
// blocks its press too. It presses at most once every PRESS_INTERVAL seconds of game time (the
// round's pace).
//
// On the round's screen it sorts the front character, choosing by what it sees: Right always
// presses the right button (Oji for a man, Oba for anyone else), Wrong always the other one, Mixed
// the right one four times in five, drawn from the shared seeded generator. It presses there from
// the moment the screen stands until the clock runs out (presses before the countdown ends do
// nothing, as they do for a player) and never presses the round's home or retry.
// On every other screen it presses the first of WAY_ON that is active and that a tap at its centre
// would hit: closing an interstitial, the end of round's next, the result's retry, the start
// buttons of Home and of the pre-game screen. A screen with none of them waits. A way-on button
// that has just become reachable is first looked at for LOOK_TIME seconds of game time, so that
// every screen and every interstitial is seen before it is left; the look starts again whenever
// the button stops being the one to press (hidden, covered, input off, another screen) and after
// each press, so a button that stays is pressed again only after another look.
//
// Each press emits the trace event `autoplay` {"press": object name, "reached": whether the tap
// reached the button}.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace mirabelto {
class GameObject;
class UiSystem;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameCharacter;

class AutoPlayer final : public EngineSystem {
  public:
    enum class Mode { Right, Wrong, Mixed };

    static constexpr double PRESS_INTERVAL = 0.25;
    static constexpr double LOOK_TIME = 1.0;
    static constexpr const char* WAY_ON[] = {"BtnAdClose", "BtnNext", "BtnRetry", "BtnStart"};

    // "right", "wrong", "mixed"; nothing for anything else.
    static std::optional<Mode> ParseMode(const std::string& name_);

    explicit AutoPlayer(Mode mode_) : m_mode(mode_) {}

    Mode mode() const { return m_mode; }
    // Once a frame, after the frame's updates: at most one press.
    void OnLateFrame() override;

  private:
    // Nothing away from the round's screen; on it, the front character, or nullptr when there is
    // nothing to sort (no one in line, the clock has run out).
    std::optional<const InGameCharacter*> roundFront() const;
    // The button this mode presses for that character.
    std::string sortButton(const InGameCharacter& front_) const;
    std::string wayOn(UiSystem& ui_) const;
    void press(UiSystem& ui_, const std::string& name_);

    Mode m_mode;
    std::optional<double> m_lastPress;
    // The way-on button being looked at, and since when; empty while there is none.
    std::string m_looking;
    double m_lookingSince = 0;
};

// Adds the autoplayer to the engine (after InstallUi); later calls return the one installed.
AutoPlayer& InstallAutoPlayer(Engine& engine_, AutoPlayer::Mode mode_);

}  // namespace mirabelto::game
