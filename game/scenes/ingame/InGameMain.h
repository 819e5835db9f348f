// The round, on the play screen (template "InGame/InGameMain"): builds its parts, counts down, and
// for 30 seconds turns presses of Oji and Oba into judgements of the front character; when the
// clock runs out it closes the shutter and moves to the end-of-round scene with the level and the
// characters sorted right. Home and retry leave a round in progress and end it: its clock stops
// and its end (the music stopped, "Voice_Complete", the shutter) no longer comes.
//
// Life: Setup (once, from the scene controller's loading) -> OnStart (once the scene shows: the
// countdown) -> playing (buttons wired, clock running) -> closing (clock at 0: input removed,
// "Voice_Complete", shutter) -> the move. Presses are judged on pointer down. A wrong call shows
// the angry face, which locks all input for 2 s of running clock while the clock runs on; the
// score never goes down. Paused, the clock stands, and with it the lock and a countdown's start.
// Each frame the line steps and the clock is shown until the round has ended; the angry face is
// stepped always, so a reaction running at the end still finishes and gives input back.
//
// A level whose table is missing or empty cannot be played: Setup builds no line, counts no play
// and sets up no banner, and OnStart logs it and goes back to Home instead of starting a round.
//
// Every judgement emits the trace event `judge` {"button": "Oji"|"Oba", "right", "chara", "sex"},
// with the id and sex of the character judged.
//
// Template fields: "m_charas" (InGameCharacters), "m_assist" (InGameAssistChara), "m_angry"
// (InGameAngry), "m_btnOji" and "m_btnOba" (EventTrigger), "m_home" and "m_retry" (Button), and
// the clock's and score's labels "m_timer" and "m_score" (Text).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ads/AdsMobBanner.h"
#include "game/app/AppGame.h"
#include "game/scenes/ingame/InGameScore.h"
#include "game/scenes/ingame/InGameTime.h"

namespace mirabelto {
class Button;
class EventTrigger;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameAngry;
class InGameAssistChara;
class InGameCharacters;
class InGameUIMain;

class InGameMain final : public Behaviour {
    MIRABELTO_COMPONENT(InGameMain)
  public:
    // Builds the round in its first step (UI, line, clock at 30, score at 0, angry face, banner,
    // the play counted in the save store and analytics), then waits one frame.
    Routine Setup(AppGame::Level level_, InGameUIMain* ui_);
    // Starts the countdown; at its end the buttons are wired, the clock starts and the music plays.
    void OnStart();

    // Read-only views for the scene, tests and the autoplayer.
    AppGame::Level Level() const { return m_level; }
    // The line stands: the level can be played.
    bool Playable() const { return m_playable; }
    // The buttons are wired: presses are judged (until the round ends or a move begins).
    bool Playing() const { return m_playing; }
    // The clock has run out.
    bool IsEnd() const { return m_end; }
    const InGameCharacters* Charas() const { return m_charas.Get(); }
    const InGameTime& Time() const { return m_time; }
    const InGameScore& Score() const { return m_score; }
    const AdsMobBanner& Banner() const { return m_banner; }

    void Deserialize(FieldReader& fields_) override;

  protected:
    void Update() override;
    // Paused: the clock stops; resumed: it runs again only while the round is being played, so
    // the clock starts when the countdown has ended and the game is not paused, whichever is last.
    void OnApplicationPause(bool paused_) override;

  private:
    void countPlay();
    void btnEvent();
    void eventRemove();
    void ojiEvent();
    void obaEvent();
    void traceJudge(const char* button_, int charaId_, int sex_, bool right_) const;
    void end();
    void onEnd();
    void nextScene();
    // Home and retry end the round: the clock stops and the end can no longer come.
    void leave();
    void nextHome();
    void nextInGame();

    Ref<InGameCharacters> m_charas;
    Ref<InGameAssistChara> m_assist;
    InGameTime m_time;
    InGameScore m_score;
    Ref<InGameAngry> m_angry;
    Ref<EventTrigger> m_btnOji;
    Ref<EventTrigger> m_btnOba;
    Ref<Button> m_home;
    Ref<Button> m_retry;
    AppGame::Level m_level{};
    AdsMobBanner m_banner;
    Ref<InGameUIMain> m_ui;
    bool m_end = false;
    bool m_playable = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_leaving = false;
};

}  // namespace mirabelto::game
