#include "game/scenes/common/AppSceneCommon.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/CommonLoading.h"
#include "game/scenes/common/CommonMain.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

Routine AppSceneCommon::OnLoad() {
    // Only one touch is ever tracked: the UI runtime follows a single pointer for the whole run.
    if (GameObject* es = Engine::Get().Find("EventSystem")) m_uiEvent = es->GetComponent<EventSystem>();
    AppResourceManager* resources = AppResourceManager::Instance();
    if (resources) {
        if (GameObject* main = resources->CreatePrefab("Common/CommonMain", GetCanvas(Layer::BG)))
            m_main = main->GetComponent<CommonMain>();
        if (m_main) m_main->SetUp();
        resources->CreatePrefab("Common/CommonCover", GetCanvas(Layer::System));
        if (GameObject* loading = resources->CreatePrefab("Common/CommonLoading", GetCanvas(Layer::System)))
            m_loading = loading->GetComponent<CommonLoading>();
        if (m_loading) m_loading->SetUp();
    }
    co_await NextFrame();
}

void AppSceneCommon::CollisionAll(bool enable_) {
    // A lock or a dialog that ends inside a scene move must not open input to a scene half gone:
    // the move turns input back on itself when the new scene starts.
    if (enable_) {
        if (AppSceneManager* scenes = AppSceneManager::Instance(); scenes && scenes->Moving()) return;
    }
    if (EventSystem* es = m_uiEvent.Get()) es->gameObject().SetActive(enable_);
    if (Trace::Enabled()) Trace::Emit("input", {{"enabled", enable_}});
}

void AppSceneCommon::PlayLoading() {
    if (CommonLoading* loading = m_loading.Get()) loading->Play();
}

void AppSceneCommon::StopLoading() {
    if (CommonLoading* loading = m_loading.Get()) loading->Stop();
}

}  // namespace mirabelto::game
