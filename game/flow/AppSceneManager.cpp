/*
 * Runs a scene move as a chain of callbacks and routines: Next records the pair of entries and
 * shuts off input, fadeOut leads to sceneChange, and that ends in fadeIn and startApp, which
 * reopens input. m_prevScene and m_nextScene name the two sides throughout, and m_moving keeps
 * them from changing midway. Add and Remove reuse the same load and unload steps without touching
 * this state. Routines read a controller through its Ref again after waiting, since it may have
 * been destroyed meanwhile.
 */
#include "game/flow/AppSceneManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/ui/Canvas.h"
#include "game/app/App.h"
#include "game/flow/AppDisplay.h"
#include "game/flow/AppSceneCommonBase.h"

namespace mirabelto::game {
namespace {
std::string nameOf(AppScene::SceneType type_) {
    return SceneTypeExtensions::ToName(type_);
}

// Without a Common controller the request is dropped; AppBoot adds Common before its first Next.
void collisionAll(bool enable_) {
    if (AppSceneCommonBase* common = AppSceneCommonBase::Instance()) common->CollisionAll(enable_);
}
}  // namespace

AppSceneManager::AppSceneManager() {
    // The table, in the order the entries are added. No entry names a fade or shows the
    // loading indicator.
    for (SceneType t : {SceneType::Boot, SceneType::Common, SceneType::Home, SceneType::InGame,
                        SceneType::InGamePrev, SceneType::InGameEnd, SceneType::Result, SceneType::Info}) {
        auto move = std::make_unique<SceneMove>();
        move->sceneType = t;
        m_sceneDic[t] = std::move(move);
    }
}

AppSceneManager::~AppSceneManager() = default;

void AppSceneManager::OnAwake() {
    m_appFade = gameObject().AddComponent<AppFadeManager>();
    // Boot counts as the current scene from the start, so the first Next finds it as m_prevScene
    // and unloads it like another scene.
    m_nextScene = m_sceneDic[SceneType::Boot].get();
    SceneManager& scenes = Engine::Get().scenes();
    scenes.onSceneLoaded = [this](Scene& scene_) { OnSceneLoaded(scene_); };
    scenes.onActiveSceneChanged = [this](Scene* prev_, Scene* next_) { OnActiveSceneChanged(prev_, next_); };
    m_display = std::make_unique<AppDisplay>();
}

void AppSceneManager::OnDestroy() {
    // The handlers capture this manager, so they must be cleared before it goes; when the engine
    // no longer exists there is nothing to clear.
    if (!Engine::Exists()) return;
    SceneManager& scenes = Engine::Get().scenes();
    scenes.onSceneLoaded = nullptr;
    scenes.onActiveSceneChanged = nullptr;
}

const AppSceneManager::SceneMove* AppSceneManager::Entry(SceneType sceneType_) const {
    auto it = m_sceneDic.find(sceneType_);
    return it == m_sceneDic.end() ? nullptr : it->second.get();
}

// Unlike Entry, this logs a missing type: TitleLogo has no entry, so Next(TitleLogo) logs and
// changes nothing.
AppSceneManager::SceneMove* AppSceneManager::getScene(SceneType sceneType_) {
    auto it = m_sceneDic.find(sceneType_);
    if (it != m_sceneDic.end()) return it->second.get();
    App::Log("<color=#ff0000>" + nameOf(sceneType_) + " は定義されていません。</color>", "ff0000");
    return nullptr;
}

void AppSceneManager::Next(SceneType sceneType_, SceneArgsPtr args_) {
    SceneMove* entry = getScene(sceneType_);
    if (!entry) return;
    // Two moves over the same pair of entries would unload a scene twice; the round's clock can
    // end while its home or retry move is already under way.
    if (m_moving) {
        App::Log("Next " + nameOf(sceneType_) + " refused: a move to " + nameOf(m_nextScene->sceneType) +
                     " is under way",
                 "ffff00");
        return;
    }
    m_moving = true;
    collisionAll(false);
    // The last target becomes the scene to leave: with Home current, Next(InGame) sets m_prevScene
    // to Home and m_nextScene to InGame. Next on the current scene makes both the same entry,
    // which sceneChange handles separately.
    m_prevScene = m_nextScene;
    m_nextScene = entry;
    entry->args = std::move(args_);
    fadeOut([this] { next(); });
}

// The outgoing entry's table is keyed by the target's scene name; without a match the move goes on
// within the same call.
void AppSceneManager::fadeOut(std::function<void()> next_) {
    const std::string target = nameOf(m_nextScene->sceneType);
    if (m_prevScene && m_prevScene->to) {
        if (auto it = m_prevScene->to->find(target); it != m_prevScene->to->end()) {
            m_appFade->Call(it->second).Out(std::move(next_));
            return;
        }
    }
    if (next_) next_();
}

// Uses the incoming entry's table, keyed by the name of the scene left. Without a match the fade
// manager is disabled before start_ runs.
void AppSceneManager::fadeIn(std::function<void()> start_) {
    if (m_nextScene->from && m_prevScene) {
        if (auto it = m_nextScene->from->find(nameOf(m_prevScene->sceneType));
            it != m_nextScene->from->end()) {
            m_appFade->Call(it->second).In(std::move(start_));
            return;
        }
    }
    m_appFade->Disable();
    if (start_) start_();
}

void AppSceneManager::next() {
    StartRoutine(sceneChange());
}

namespace {
// Whether one of the scene's layer canvases holds a screen (an active object under it).
bool showsAScreen(const Scene& scene_) {
    for (GameObject* root : scene_.GetRootGameObjects())
        if (root->GetComponent<Canvas>() && root->activeInHierarchy())
            for (auto& child : root->children())
                if (child->activeSelf()) return true;
    return false;
}
}  // namespace

// Just before the drawing of the frame in which the new scene's screen first shows, the old scene's
// layer canvases stop drawing, so no frame shows two screens at once (and none shows neither); the
// old scene's objects and routines run on until it unloads.
void AppSceneManager::LateUpdate() {
    if (m_stopDrawing.empty()) return;
    SceneManager& scenes = Engine::Get().scenes();
    Scene* old = scenes.GetSceneByName(m_stopDrawing);
    Scene* shown = m_nextScene ? scenes.GetSceneByName(nameOf(m_nextScene->sceneType)) : nullptr;
    // If either scene cannot be found there is nothing to hand over, so the request is dropped
    // instead of lingering into a later move.
    if (!old || !shown) {
        m_stopDrawing.clear();
        return;
    }
    if (!showsAScreen(*shown)) return;
    for (GameObject* root : old->GetRootGameObjects())
        if (Canvas* canvas = root->GetComponent<Canvas>()) canvas->SetEnabled(false);
    m_stopDrawing.clear();
}

Routine AppSceneManager::sceneChange() {
    // Different scenes overlap: the new one loads before the old unloads. A reload, such as Result
    // to Result, must unload first, because scenes are looked up by name and two of one name could
    // not be told apart.
    if (nameOf(m_prevScene->sceneType) != nameOf(m_nextScene->sceneType)) {
        loadingPlay();
        co_await loadScene();
        // Set only once the new scene is loaded: LateUpdate clears the name when either scene
        // cannot be found, so setting it earlier would lose the request.
        m_stopDrawing = nameOf(m_prevScene->sceneType);
        bool loadEnd = false;
        // Started alongside, not awaited, so unloading the old scene can begin once onLoaded is
        // reported while loadApp finishes its last steps. loadEnd lives in this routine's frame,
        // which the wait below keeps alive until the callback has written it.
        StartRoutine(loadApp(m_nextScene, [this, &loadEnd] {
            loadingStop();
            loadEnd = true;
        }));
        co_await Until([&loadEnd] { return loadEnd; });
        co_await unloadApp(m_prevScene);
        co_await unloadScene(m_prevScene);
        co_await NextFrame();
        fadeIn([this] { startApp(); });
    } else {
        co_await unloadApp(m_prevScene);
        loadingPlay();
        co_await unloadScene(m_prevScene);
        co_await loadScene();
        co_await loadApp(m_nextScene, [this] { loadingStop(); });
        co_await NextFrame();
        fadeIn([this] { startApp(); });
    }
}

Routine AppSceneManager::loadScene() {
    co_await waitAsync(Engine::Get().scenes().LoadSceneAsync(nameOf(m_nextScene->sceneType)));
}

AppScene* AppSceneManager::createController(GameObject& obj_, SceneType sceneType_) {
    auto it = m_controllers.find(sceneType_);
    return it == m_controllers.end() || !it->second ? nullptr : it->second(obj_);
}

void AppSceneManager::SetControllers(std::map<SceneType, ControllerFactory> controllers_) {
    m_controllers = std::move(controllers_);
}

Routine AppSceneManager::loadApp(SceneMove* entry_, std::function<void()> onLoaded_) {
    SceneMove* entry = entry_ ? entry_ : m_nextScene;
    GameObject* obj = Engine::Get().CreateObject(nameOf(entry->sceneType));
    obj->SetParent(&gameObject(), /*worldPositionStays_=*/true);
    AppScene* controller = createController(*obj, entry->sceneType);
    // The Ref and the type must both be set before entry->onFrom: it reaches the controller
    // through the Ref, and hiding the canvas searches the scene of that type.
    entry->appScene = controller;
    if (controller)
        controller->SetType(entry->sceneType);
    else
        Engine::Get().Destroy(obj);  // Boot and Info have no controller; leave no empty object behind
    entry->onFrom();
    co_await NextFrame();
    if (AppScene* c = entry->appScene.Get()) {
        m_display->AdjustCanvas(*c);
        co_await c->onLoad(std::move(onLoaded_));
    } else if (onLoaded_) {
        // Boot and Info have no controller class; the move still completes.
        onLoaded_();
    }
    if (AppScene* c = entry->appScene.Get()) m_display->AdjustAnchor(*c);
    co_await NextFrame();
    SceneManager& scenes = Engine::Get().scenes();
    scenes.SetActiveScene(scenes.GetSceneByName(nameOf(entry->sceneType)));
    App::Log("=====LoadApp " + nameOf(entry->sceneType) + " END =====", "00ffff");
}

Routine AppSceneManager::unloadApp(SceneMove* entry_) {
    SceneMove* entry = entry_ ? entry_ : m_prevScene;
    if (!entry) co_return;
    AppScene* controller = entry->appScene.Get();
    if (!controller) co_return;
    co_await controller->onUnLoad();
    if (AppScene* c = entry->appScene.Get()) Engine::Get().Destroy(&c->gameObject());
    // Destroyed objects go at the end of the frame, so the Ref is cleared now to keep the entry
    // from naming a dying controller.
    entry->appScene.Reset();
}

Routine AppSceneManager::unloadScene(SceneMove* entry_) {
    SceneMove* entry = entry_ ? entry_ : m_prevScene;
    if (!entry) co_return;
    Engine& engine = Engine::Get();
    co_await waitAsync(engine.scenes().UnloadSceneAsync(nameOf(entry->sceneType)));
    // Releasing unreferenced assets completes in the next frame, as the engine's release does.
    AsyncOperation release;
    // The lambda completes its own copy of release while the wait below watches another, so this
    // relies on copies sharing one state.
    engine.AtEndOfFrame([release]() mutable {
        Engine::Get().assets().ReleaseUnused();
        release.Complete();
    });
    co_await waitAsync(release);
    // The full collection: nothing more to do here, since freed objects go at the end of the frame.
}

// Tests before waiting, so an operation already done costs no frame.
Routine AppSceneManager::waitAsync(AsyncOperation op_) {
    while (!op_.isDone()) co_await NextFrame();
}

void AppSceneManager::startApp() {
    // Clearing m_moving and restoring input before onStart lets a controller call Next from there:
    // the request is accepted, and its input lock is not undone afterwards.
    m_moving = false;
    collisionAll(true);
    if (AppScene* c = m_nextScene->appScene.Get()) {
        if (Trace::Enabled()) Trace::Emit("scene.start", {{"name", nameOf(m_nextScene->sceneType)}});
        c->onStart();
    }
}

void AppSceneManager::loadingPlay() {
    if (!m_nextScene->isLoading) return;
    if (AppSceneCommonBase* common = AppSceneCommonBase::Instance()) common->PlayLoading();
}

void AppSceneManager::loadingStop() {
    if (!m_nextScene->isLoading) return;
    if (AppSceneCommonBase* common = AppSceneCommonBase::Instance()) common->StopLoading();
}

// Loads a scene beside the others, leaving input and the current pair alone. result_ runs even for
// an undefined type, so a caller waiting on it is not left hanging.
void AppSceneManager::Add(SceneType sceneType_, std::function<void()> result_) {
    SceneMove* entry = getScene(sceneType_);
    if (!entry) {
        if (result_) result_();
        return;
    }
    StartRoutine(sceneAdd(entry, std::move(result_)));
}

Routine AppSceneManager::sceneAdd(SceneMove* entry_, std::function<void()> result_) {
    co_await waitAsync(Engine::Get().scenes().LoadSceneAsync(nameOf(entry_->sceneType)));
    co_await loadApp(entry_, nullptr);
    if (AppScene* c = entry_->appScene.Get()) {
        if (Trace::Enabled()) Trace::Emit("scene.start", {{"name", nameOf(entry_->sceneType)}});
        c->onStart();
    }
    // Comes after onStart, so when AppBoot's callback asks for Home, the Common scene's start step
    // has already run.
    if (result_) result_();
}

void AppSceneManager::Remove(SceneType sceneType_, std::function<void()> result_) {
    SceneMove* entry = getScene(sceneType_);
    if (!entry) {
        if (result_) result_();
        return;
    }
    StartRoutine(sceneRemove(entry, std::move(result_)));
}

Routine AppSceneManager::sceneRemove(SceneMove* entry_, std::function<void()> result_) {
    // The controller goes before its scene, so its onUnLoad can still reach the scene's objects.
    co_await unloadApp(entry_);
    co_await unloadScene(entry_);
    if (result_) result_();
}

void AppSceneManager::OnSceneLoaded(Scene& scene_) {
    App::Log("OnSceneLoaded [" + scene_.name() + "]");
}

void AppSceneManager::OnActiveSceneChanged(Scene* prevScene_, Scene* nextScene_) {
    App::Log("OnActiveSceneChanged [" + (prevScene_ ? prevScene_->name() : std::string()) + " => " +
             (nextScene_ ? nextScene_->name() : std::string()) + "]");
}

}  // namespace mirabelto::game
