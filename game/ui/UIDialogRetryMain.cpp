/*
 * Reads the two buttons and a starting level from the layout and makes each button a scene move.
 * Retry passes the level to the next scene in its SceneArgs; retire goes home with no arguments.
 */
#include "game/ui/UIDialogRetryMain.h"

#include "engine/scene/FieldReader.h"
#include "game/flow/AppSceneManager.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void UIDialogRetryMain::Deserialize(FieldReader& fields_) {
    UIDialogAds::Deserialize(fields_);
    fields_.Reference("m_btnRetry", m_btnRetry);
    fields_.Reference("m_btnRetire", m_btnRetire);
    int level = int(m_level);
    if (fields_.Read("m_level", level)) {
        // The number is checked before the cast, so m_level holds only a named level from the
        // layout; another number is reported and the earlier level stays.
        if (level == int(AppGame::Level::Easy) || level == int(AppGame::Level::Normal))
            m_level = AppGame::Level(level);
        else
            fields_.Error("m_level " + std::to_string(level) + " is no level; kept " +
                          std::to_string(int(m_level)));
    }
}

void UIDialogRetryMain::OnAwake() {
    Ref<UIDialogRetryMain> self(this);
    if (required(m_btnRetry, "m_btnRetry"))
        m_btnRetry->AddListener([self] {
            if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
            AppSceneManager* scenes = AppSceneManager::Instance();
            if (!self || !scenes) return;
            auto args = std::make_shared<SceneArgs>();
            // Read at the click, not at OnAwake, so a level set through Level() after the wiring
            // still counts.
            args->Set(SceneArgs::LEVEL, self->m_level);
            scenes->Next(AppScene::SceneType::InGame, args);
        });
    if (required(m_btnRetire, "m_btnRetire"))
        m_btnRetire->AddListener([] {
            if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
            if (AppSceneManager* scenes = AppSceneManager::Instance())
                scenes->Next(AppScene::SceneType::Home);
        });
}

}  // namespace mirabelto::game
