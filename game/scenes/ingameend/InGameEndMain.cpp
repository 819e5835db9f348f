#include "game/scenes/ingameend/InGameEndMain.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/scene/FieldReader.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingame/Timer.h"
#include "game/scenes/ingameend/InGameEndCharacters.h"
#include "game/scenes/ingameend/InGameEndUIMain.h"
#include "game/services/AppSaveManager.h"

namespace mirabelto::game {

void InGameEndMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_charas", m_charas);
}

Routine InGameEndMain::Setup(AppGame::Level level_, InGameEndUIMain* ui_,
                             const std::vector<InGameCharacterParam>& params_) {
    m_level = level_;
    m_ui = ui_;
    if (InGameEndUIMain* ui = m_ui.Get()) ui->Setup([this] { btnEvent(); });
    if (InGameEndCharacters* charas = m_charas.Get()) {
        // The pile stands on the bottom banner rather than behind it.
        charas->SetFloor(m_banner.BottomSpace());
        charas->Setup(params_, [this] { end(); });
    }
    m_banner.Setup();
    m_ads.Setup();
    m_ads.SetOnFailed([this](std::int32_t code_) { onFailed(code_); })
        .SetOnLoaded([this] { onLoaded(); })
        .SetOnClose([this] { onClosed(); });
    // Saved before anything moves: a player who leaves during the drops keeps the round.
    m_scoreData = std::int32_t(params_.size());
    m_newBest = SaveScore(m_scoreData);
    co_await NextFrame();
}

bool InGameEndMain::SaveScore(std::int32_t score_) {
    AppSaveManager* save = AppSaveManager::Instance();
    if (!save) return false;
    AppSaveScore& score = save->Score();
    const bool changed = score.SetHigh(score_);
    // Written at once rather than at the end of the frame: this is the one moment a round's
    // result exists, and a player may quit at any time after it.
    if (score.SetTotal(score_) || changed) score.Save();
    return changed;
}

void InGameEndMain::OnStart() {
    StartRoutine(Timer::Wait(SHUTTER_WAIT, [this] {
        auto drop = [this] { m_update = Step::Drop; };
        if (InGameEndUIMain* ui = m_ui.Get())
            ui->ShutterOut(drop);
        else
            drop();
    }));
}

void InGameEndMain::Update() {
    switch (m_update) {
        case Step::None:
            break;
        case Step::Drop:
            doUpdate();
            break;
        case Step::Tilt:
            if (InGameEndCharacters* charas = m_charas.Get()) charas->DoUpdate();
            break;
    }
}

void InGameEndMain::doUpdate() {
    InGameEndCharacters* charas = m_charas.Get();
    if (!charas) {
        // No pile to drop: the round's characters cannot be shown, but the screen must lead on.
        end();
        return;
    }
    if (charas->Pop(Engine::Get().DeltaTime()))
        if (InGameEndUIMain* ui = m_ui.Get()) ui->ScoreAdd(1);
}

void InGameEndMain::end() {
    m_update = Step::None;
    StartRoutine(Timer::Wait(BUTTON_WAIT, [this] {
        InGameEndUIMain* ui = m_ui.Get();
        if (ui) ui->BtnActive();
        if (InGameEndCharacters* charas = m_charas.Get()) charas->Gravity(true);
        m_update = Step::Tilt;
        // Without the overlay there is no button to wait for.
        if (!ui) btnEvent();
    }));
}

void InGameEndMain::btnEvent() {
    m_update = Step::None;
    if (InGameEndCharacters* charas = m_charas.Get()) charas->Gravity(false);
    m_ads.Load();
}

void InGameEndMain::onLoaded() {
    m_ads.Show();
}

void InGameEndMain::onClosed() {
    nextScene();
}

void InGameEndMain::onFailed(std::int32_t code_) {
    // Whatever kept the ad away, the player goes on as after a closed one.
    (void)code_;
    nextScene();
}

void InGameEndMain::nextScene() {
    m_ads.Release();
    m_banner.Release();
    AppSceneManager* scenes = AppSceneManager::Instance();
    if (!scenes) return;
    auto args = std::make_shared<SceneArgs>();
    args->Set(SceneArgs::LEVEL, m_level).Set(SceneArgs::SCORE, m_scoreData);
    if (m_newBest) args->Set(SceneArgs::NEW_BEST, std::int32_t(1));
    scenes->Next(AppScene::SceneType::Result, std::move(args));
}

}  // namespace mirabelto::game
