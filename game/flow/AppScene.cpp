/*
 * Wraps the controllers' own lifecycle hooks in the shared work of hiding, showing and tracing a
 * scene, and finds objects inside loaded engine scenes by name. A lookup turns a type into a scene
 * name and walks that scene's root objects, so m_type must be set before onFrom, whose
 * canvasActive searches the controller's own scene. The canvas, screen and touch helpers build on
 * the same lookups.
 */
#include "game/flow/AppScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

// The names are indexed by enum value, so InGame = 6 gives NAMES[6]. A new type needs its name at
// the matching index and a higher bound; values outside the table give an empty string.
std::string SceneTypeExtensions::ToName(AppScene::SceneType value_) {
    static const char* const NAMES[] = {"None",       "Boot",   "Common",    "TitleLogo", "Home",
                                        "InGamePrev", "InGame", "InGameEnd", "Result",    "Info"};
    const int i = int(value_);
    return i >= 0 && i < 10 ? NAMES[i] : "";
}

const char* LayerName(AppScene::Layer layer_) {
    switch (layer_) {
        case AppScene::Layer::BG:
            return "BG";
        case AppScene::Layer::Main:
            return "Main";
        case AppScene::Layer::UI:
            return "UI";
        case AppScene::Layer::System:
            return "System";
    }
    return "";
}

void AppScene::onFrom(const SceneArgsPtr& args_) {
    OnFrom(args_);
    canvasActive(false);
}

void AppScene::onStart() {
    OnStart();
}

// result_ runs before the canvas is shown, so a completion callback must not count on a visible
// scene.
Routine AppScene::onLoad(std::function<void()> result_) {
    co_await OnLoad();
    if (result_) result_();
    canvasActive(true);
    if (Trace::Enabled()) Trace::Emit("scene.ready", {{"name", SceneTypeExtensions::ToName(m_type)}});
}

Routine AppScene::onUnLoad() {
    if (Trace::Enabled()) Trace::Emit("scene.leave", {{"name", SceneTypeExtensions::ToName(m_type)}});
    canvasActive(false);
    co_await OnUnLoad();
}

Routine AppScene::OnUnLoad() {
    co_await NextFrame();
}

std::string AppScene::getCanvasName(Layer type_) {
    return std::string(LayerName(type_)) + "Canvas";
}

// Roots are searched in the order the scene lists them and the first match wins, so a duplicate
// name further on is not reached. A scene that cannot be found gives nullptr.
GameObject* AppScene::getObject(const std::string& objName_, SceneType sceneType_) const {
    const SceneType type = sceneType_ == SceneType::None ? m_type : sceneType_;
    Scene* scene = Engine::Get().scenes().GetSceneByName(SceneTypeExtensions::ToName(type));
    if (!scene) return nullptr;
    for (GameObject* top : scene->GetRootGameObjects())
        if (GameObject* hit = SceneObjectExtensions::GetChildObject(top, objName_, false)) return hit;
    return nullptr;
}

GameObject* AppScene::getRootObj(const std::string& objName_, SceneType sceneType_) const {
    const SceneType type = sceneType_ == SceneType::None ? m_type : sceneType_;
    Scene* scene = Engine::Get().scenes().GetSceneByName(SceneTypeExtensions::ToName(type));
    if (!scene) return nullptr;
    for (GameObject* top : scene->GetRootGameObjects())
        if (top->name() == objName_) return top;
    return nullptr;
}

// Limits the search to the root named parentName_, which separates objects of the same name under
// different roots.
GameObject* AppScene::getObject(const std::string& objName_, const std::string& parentName_,
                                SceneType sceneType_) const {
    return SceneObjectExtensions::GetChildObject(getRootObj(parentName_, sceneType_), objName_, false);
}

GameObject* AppScene::GetCanvas(Layer type_, SceneType sceneType_) const {
    return getObject(getCanvasName(type_), sceneType_);
}

GameObject* AppScene::CreateScreen(const std::string& path_, Layer layer_) const {
    AppResourceManager* resources = AppResourceManager::Instance();
    return resources ? resources->CreatePrefab(path_, GetCanvas(layer_)) : nullptr;
}

void AppScene::Collision(Layer type_, bool enable_) const {
    GameObject* canvas = GetCanvas(type_);
    if (!canvas) return;
    if (GraphicRaycaster* raycaster = canvas->GetComponent<GraphicRaycaster>())
        raycaster->SetEnabled(enable_);
}

// Switches the whole root object above the BG canvas. Showing relies on the name search also
// finding inactive objects, since hiding came first.
void AppScene::canvasActive(bool active_) const {
    GameObject* bg = getObject(getCanvasName(Layer::BG));
    if (GameObject* root = SceneObjectExtensions::GetRootObject(bg)) root->SetActive(active_);
}

}  // namespace mirabelto::game
