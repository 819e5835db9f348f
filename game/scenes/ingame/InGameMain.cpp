/*
 * Runs one round as a chain of callbacks: Setup builds the parts, OnStart starts the countdown,
 * whose end wires the buttons and starts the clock, and Update watches that clock until it reads
 * 0. From there end, the shutter, a wait and nextScene follow one another. Four flags steer this:
 * m_playing lets a resume restart the clock, m_paused holds back its first start, m_end stops both
 * the line and the clock check, and m_leaving stops the clock check alone.
 */
#include "game/scenes/ingame/InGameMain.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingame/AppSceneInGame.h"
#include "game/scenes/ingame/InGameAngry.h"
#include "game/scenes/ingame/InGameAssistChara.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingame/InGameUIMain.h"
#include "game/scenes/ingame/Timer.h"
#include "game/services/AppFirebaseManager.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSound.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {
namespace {
void playSE(const char* name_) {
    if (AppSoundManager* sound = AppSoundManager::Instance())
        if (auto se = sound->GetSE(name_)) se->Play(1.0f);
}

std::shared_ptr<AppSoundBGM> sceneBGM() {
    AppSceneInGame* scene = AppSceneInGame::Instance();
    return scene ? scene->BGM() : nullptr;
}

void next(AppScene::SceneType type_, SceneArgsPtr args_ = nullptr) {
    if (AppSceneManager* scenes = AppSceneManager::Instance()) scenes->Next(type_, std::move(args_));
}
}  // namespace

void InGameMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_charas", m_charas);
    fields_.Reference("m_assist", m_assist);
    fields_.Reference("m_angry", m_angry);
    fields_.Reference("m_btnOji", m_btnOji);
    fields_.Reference("m_btnOba", m_btnOba);
    fields_.Reference("m_home", m_home);
    fields_.Reference("m_retry", m_retry);
    m_time.Deserialize(fields_);
    m_score.Deserialize(fields_);
}

// The level is stored first because OnStart, a retry and the move to the end scene read it later.
// Without a line object m_playable is false, just as with an empty table.
Routine InGameMain::Setup(AppGame::Level level_, InGameUIMain* ui_) {
    m_level = level_;
    m_ui = Ref<InGameUIMain>(ui_);
    if (InGameUIMain* ui = m_ui.Get()) ui->Setup();
    m_playable = m_charas && m_charas->SetUp(m_level);
    m_time.Setup();
    m_score.Setup();
    if (InGameAngry* angry = m_angry.Get()) angry->Setup();
    // A round that cannot be played goes straight back Home: it shows no banner and is no play.
    if (m_playable) {
        m_banner.Setup();
        countPlay();
    }
    co_await NextFrame();
}

// Analytics receives the count that the save store returns, so without a store nothing is counted
// or sent.
void InGameMain::countPlay() {
    AppSaveManager* save = AppSaveManager::Instance();
    if (!save) return;
    const int count = save->InGame().AddPlayCount();
    if (AppFirebaseManager* analytics = AppFirebaseManager::Instance()) {
        analytics->AddPlayCount(count);
        analytics->AddAchievement(count);
    }
}

void InGameMain::OnStart() {
    if (!m_playable) {
        const std::string level = std::to_string(int(m_level));
        Log::Error("the round cannot start: level " + level + " has no characters (" +
                   InGameCharacters::TableName(m_level) + " is missing or empty); back to Home");
        eventRemove();
        next(AppScene::SceneType::Home);
        return;
    }
    auto begin = [this] {
        // Wiring sets m_playing before the pause check, so a resume after a countdown that ended
        // in the background finds it true and starts the clock.
        btnEvent();
        // A countdown that ended in the background starts the clock on resume, not now.
        if (!m_paused) m_time.Start();
        if (auto bgm = sceneBGM()) bgm->Play(1.0f);
    };
    // Without a countdown in the UI the round begins at once.
    if (InGameStart* start = m_ui ? m_ui->Start() : nullptr)
        start->Play(std::move(begin));
    else
        begin();
}

// Entries are added, not replaced, so a second call without eventRemove between would judge twice
// per press.
void InGameMain::btnEvent() {
    if (EventTrigger* oji = m_btnOji.Get())
        oji->AddEntry(PointerEventKind::PointerDown, [this](PointerEventData&) { ojiEvent(); });
    if (EventTrigger* oba = m_btnOba.Get())
        oba->AddEntry(PointerEventKind::PointerDown, [this](PointerEventData&) { obaEvent(); });
    if (Button* home = m_home.Get()) home->AddListener([this] { nextHome(); });
    if (Button* retry = m_retry.Get()) retry->AddListener([this] { nextInGame(); });
    m_playing = true;
}

// Can run twice in a round, from end and again from nextScene. Clearing m_playing also keeps a
// later resume from restarting the clock.
void InGameMain::eventRemove() {
    m_playing = false;
    m_banner.Release();
    if (EventTrigger* oji = m_btnOji.Get()) oji->Clear();
    if (EventTrigger* oba = m_btnOba.Get()) oba->Clear();
    if (Button* home = m_home.Get()) home->RemoveAllListeners();
    if (Button* retry = m_retry.Get()) retry->RemoveAllListeners();
}

void InGameMain::traceJudge(const char* button_, int charaId_, int sex_, bool right_) const {
    if (!Trace::Enabled()) return;
    Trace::Emit("judge", {{"button", button_}, {"right", right_}, {"chara", charaId_}, {"sex", sex_}});
}

void InGameMain::ojiEvent() {
    InGameCharacters* charas = m_charas.Get();
    const InGameCharacter* front = charas ? charas->Front() : nullptr;
    if (!front) return;
    // The judged character leaves the queue during the call: remember who it was.
    const InGameCharacterParam judged = front->Param();
    InGameCharacter* j = charas->JudgeOji();
    traceJudge("Oji", judged.CharaId(), judged.Sex(), j != nullptr);
    if (!j) {
        // A wrong Oji call means the front was no man, so Obasan reacts: the face follows the
        // character, not the button.
        if (InGameAngry* angry = m_angry.Get()) angry->Obasan();
        return;
    }
    playSE(AppSoundSE::INGAME_GOOD_OJISAN);
    if (InGameAssistChara* assist = m_assist.Get()) assist->Right();
    // The record is still that of the judged character: it is falling and so active, and the pool
    // gives only inactive objects a new one.
    m_score.Add(j->Param());
}

// Mirror of ojiEvent. With sex 1 in front JudgeOba returns nullptr, so Ojisan reacts and the score
// stays; with sex 2 it returns the character, whose record is added.
void InGameMain::obaEvent() {
    InGameCharacters* charas = m_charas.Get();
    const InGameCharacter* front = charas ? charas->Front() : nullptr;
    if (!front) return;
    const InGameCharacterParam judged = front->Param();
    InGameCharacter* j = charas->JudgeOba();
    traceJudge("Oba", judged.CharaId(), judged.Sex(), j != nullptr);
    if (!j) {
        if (InGameAngry* angry = m_angry.Get()) angry->Ojisan();
        return;
    }
    playSE(AppSoundSE::INGAME_GOOD_OBASAN);
    if (InGameAssistChara* assist = m_assist.Get()) assist->Left();
    m_score.Add(j->Param());
}

void InGameMain::Update() {
    const float dt = Engine::Get().DeltaTime();
    if (!m_end) {
        if (InGameCharacters* charas = m_charas.Get()) charas->DoUpdate(dt);
        // Home or retry ended the round: a clock read past 29 s on the way out ends nothing.
        if (!m_leaving) {
            m_time.DispUpdate();
            // Reading 0 runs the end once, as end() sets m_end and so closes this whole branch.
            if (m_time.RemainTime() == 0) end();
        }
    }
    // The lock is served in round time, so time in the background does not pay it off; once the
    // clock has run out it runs on frame time, so that it still ends and gives input back.
    const bool lockRuns = m_time.isStart() || (m_end && !m_paused);
    // During the countdown, a pause or a move begun by Home or retry the step is 0, so a lock
    // stands still.
    if (InGameAngry* angry = m_angry.Get()) angry->DoUpdate(lockRuns ? dt : 0.0f);
}

void InGameMain::OnApplicationPause(bool paused_) {
    // Kept even before play begins, because the countdown's end reads it to decide whether the
    // clock may start.
    m_paused = paused_;
    if (paused_)
        m_time.Stop();
    else if (m_playing)
        m_time.Start();  // only a round under way runs again: not the countdown, the end or a move
}

// With m_end set and m_playing cleared by eventRemove, neither the next Update nor a resume during
// the shutter can bring the end again or restart the clock.
void InGameMain::end() {
    m_end = true;
    m_time.Stop();
    if (auto bgm = sceneBGM()) bgm->Stop();
    playSE(AppSoundSE::INGAME_COMPLETE);
    eventRemove();
    if (ShutterMain* shutter = m_ui ? m_ui->Shutter() : nullptr)
        shutter->In([this] { onEnd(); });
    else
        onEnd();
}

// The move waits for the shutter's callback and then for this timer, which runs as a routine on
// this object.
void InGameMain::onEnd() {
    StartRoutine(Timer::Wait(1.0f, [this] { nextScene(); }));
}

void InGameMain::nextScene() {
    eventRemove();
    auto args = std::make_shared<SceneArgs>();
    args->Set(SceneArgs::LEVEL, m_level).Set(SceneArgs::SCORE_PARAMS, m_score.ScoreParam());
    next(AppScene::SceneType::InGameEnd, std::move(args));
}

// Sets m_leaving rather than m_end, so the line goes on stepping while the move is under way but
// the clock is no longer read.
void InGameMain::leave() {
    m_leaving = true;
    m_time.Stop();
    eventRemove();
}

void InGameMain::nextHome() {
    leave();
    next(AppScene::SceneType::Home);
}

// Stops the INGAME music itself, which nextHome does not do, and passes the same level on so that
// the new round repeats it.
void InGameMain::nextInGame() {
    if (AppSoundManager* sound = AppSoundManager::Instance())
        if (auto bgm = sound->GetBGM(AppSoundBGM::INGAME)) bgm->Stop();
    leave();
    next(AppScene::SceneType::InGame,
         std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, m_level)));
}

}  // namespace mirabelto::game
