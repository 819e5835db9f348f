#include "game/run/AppBoot.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/ads/AdsMob.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "game/services/AppFirebaseManager.h"
#include "game/services/AppLanguage.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppScreen.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void AppBoot::Awake() {
    Engine& engine = Engine::Get();
    // Each service registers itself and runs its own start step before the next is added, so a
    // service may only use those added before it.
    GameObject* statics = engine.CreateObject("Statics");
    statics->AddComponent<AppResourceManager>();
    statics->AddComponent<AppSaveManager>();
    // Before any screen: the first one built already speaks the player's language.
    AppLanguage::ApplyAtStart(CurrentGameOptions().language);
    statics->AddComponent<AppScreen>();
    statics->AddComponent<AppSceneManager>();
    statics->AddComponent<AppFirebaseManager>();
    GameObject* sound = engine.CreateObject("Sound");
    sound->AddComponent<AppSoundManager>();
    SceneObjectExtensions::SetParent(sound, statics);
    AdsMob::Init(CurrentGameOptions().adsFill);
}

void AppBoot::Start() {
    AppSceneManager::Instance()->Add(AppScene::SceneType::Common, [] {
        AppSceneManager::Instance()->Next(AppScene::SceneType::Home, nullptr);
    });
}

}  // namespace mirabelto::game
